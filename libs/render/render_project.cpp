/*
 * Turns the text of a project profile into a Project, refusing the whole file at the first fault.
 * readProject checks that the path is a readable regular file of bounded size, then parseProject
 * hands the contents to a one-use Reader. The Reader reads the output section first, then each
 * clip in turn; every check that fails goes through fail(), which records the clip number and
 * message that ProjectRead reports. Numbers pass through integer(), which adds the range check to
 * number()'s parsing.
 */
#include "render_project.h"

#include "profile_text.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>
#include <sys/stat.h>

namespace render {
namespace {
const QString kOutput = QStringLiteral("Output file");
const QString kInput = QStringLiteral("Input file");

// A whole decimal number with an optional sign and nothing else; nothing when the text is not one or
// leaves the 64-bit range.
std::optional<qint64> number(const QString& text)
{
    const QString t = text.trimmed();
    // Text longer than 20 characters is refused before conversion; a sign plus the 19 digits of
    // the largest 64-bit values fits within that.
    if (t.isEmpty() || t.size() > 20) return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok, 10);
    // toLongLong also reports failure on text that overflows 64 bits, so no overflowing value gets
    // through.
    if (!ok) return std::nullopt;
    return n;
}

class Reader
{
public:
    explicit Reader(const QByteArray& contents) : m_text(contents) {}

    ProjectRead read()
    {
        ProjectRead r;
        // Short-circuit order matters: the clips are not read when the output section fails, and
        // clip and error come from whichever fail() ran last.
        if (!readOutput(r.project.output) || !readInputs(r.project.items)) {
            r.clip = m_clip;
            r.error = m_error;
            return r;
        }
        // Only reached when both sections read; on failure the project may be partly filled, but
        // ok stays false.
        r.ok = true;
        return r;
    }

private:
    // Always returns false, so a check can end with "return fail(...)".
    bool fail(int clip, const QString& text)
    {
        m_clip = clip;
        m_error = text;
        return false;
    }

    std::optional<QString> text(const QString& section, const QString& key) const
    {
        return m_text.value(section, key);
    }

    // The key as a number within [lo, hi]; fails naming the clip otherwise.
    bool integer(const QString& section, const QString& key, qint64 lo, qint64 hi, qint64* out, int clip)
    {
        // A missing key, text that is not a number and a value out of range each get their own
        // message.
        const std::optional<QString> t = text(section, key);
        if (!t)
            return fail(clip,
                        QStringLiteral("the project has no \"%1\" in section \"%2\"").arg(key, section));
        const std::optional<qint64> n = number(*t);
        if (!n) return fail(clip, QStringLiteral("\"%1\" is not a number: \"%2\"").arg(key, t->left(40)));
        if (*n < lo || *n > hi)
            return fail(clip,
                        QStringLiteral("\"%1\" is %2, outside %3 ... %4").arg(key).arg(*n).arg(lo).arg(hi));
        *out = *n;
        return true;
    }

    bool readOutput(ProjectOutput& out)
    {
        if (!text(kOutput, QStringLiteral("name")))
            return fail(0, QStringLiteral("the project has no section \"Output file\" with a \"name\""));
        out.name = *text(kOutput, QStringLiteral("name"));
        if (out.name.isEmpty() || !QFileInfo(out.name).isAbsolute())
            return fail(0, QStringLiteral("the output name must be a full path, not \"%1\"").arg(out.name));
        // The temp dir is optional and reads as empty when absent.
        out.tempDir = text(kOutput, QStringLiteral("temp dir")).value_or(QString());
        qint64 v = 0;
        // v is only scratch here: the size is checked, not stored, since ProjectOutput already
        // holds 352 x 288. Any failure of either key, whether missing, not a number or another
        // value, has its message replaced by this one.
        if (!integer(kOutput, QStringLiteral("width"), 352, 352, &v, 0) ||
            !integer(kOutput, QStringLiteral("height"), 288, 288, &v, 0))
            return fail(0, QStringLiteral("this renderer makes 352 x 288 movies only"));
        if (!integer(kOutput, QStringLiteral("framerate"), 1, kMaxFrameRate, &v, 0)) return false;
        out.frameRate = int(v);
        // A missing type reads as empty and fails the comparison like any wrong value.
        const QString type = text(kOutput, QStringLiteral("type")).value_or(QString());
        if (type != QLatin1String("A/V"))
            return fail(0, QStringLiteral("the output type must be \"A/V\", not \"%1\"").arg(type.left(40)));
        out.format = text(kOutput, QStringLiteral("format")).value_or(QString());
        if (out.format != QLatin1String("avi") && out.format != QLatin1String("exe"))
            return fail(0, QStringLiteral("the output format must be \"avi\" or \"exe\", not \"%1\"")
                               .arg(out.format.left(40)));
        if (!integer(kOutput, QStringLiteral("quality"), 0, 100, &v, 0)) return false;
        out.quality = int(v);
        return true;
    }

    bool readInputs(std::vector<ProjectItem>& items)
    {
        if (!text(kInput, QStringLiteral("total")))
            return fail(0, QStringLiteral("the project has no section \"Input file\" with a \"total\""));
        qint64 total = 0;
        // The total must be 1 ... kMaxClips, so a project has at least one clip.
        if (!integer(kInput, QStringLiteral("total"), 1, kMaxClips, &total, 0)) return false;
        // Clips are keyed by their 1-based number as a suffix: clip 3 uses "type3", "file3",
        // "markin3" and so on.
        for (int k = 1; k <= int(total); ++k) {
            ProjectItem item;
            if (!readItem(k, item)) return false;
            items.push_back(item);
        }
        return true;
    }

    bool readItem(int k, ProjectItem& item)
    {
        const QString n = QString::number(k);
        const std::optional<QString> type = text(kInput, QStringLiteral("type") + n);
        const std::optional<QString> file = text(kInput, QStringLiteral("file") + n);
        if (!type || !file)
            return fail(k, QStringLiteral("clip %1 is missing from the project (no file or type)").arg(k));
        if (file->isEmpty()) return fail(k, QStringLiteral("clip %1 has an empty file name").arg(k));
        item.file = *file;
        if (*type == QLatin1String("avi")) {
            item.kind = ProjectItem::Kind::Video;
            // Mark-in may be at most one less than the largest mark-out, so mark-in < mark-out
            // stays possible at the top of the range.
            constexpr qint64 kMaxFrame = std::numeric_limits<qint32>::max();
            if (!integer(kInput, QStringLiteral("markin") + n, 0, kMaxFrame - 1, &item.markIn, k) ||
                !integer(kInput, QStringLiteral("markout") + n, 0, kMaxFrame, &item.markOut, k) ||
                !integer(kInput, QStringLiteral("framerate") + n, kMinTimingUs, kMaxTimingUs, &item.timing,
                         k))
                return false;
            if (item.markIn >= item.markOut)
                return fail(k, QStringLiteral("clip %1: mark-in %2 is not before mark-out %3")
                                   .arg(k)
                                   .arg(item.markIn)
                                   .arg(item.markOut));
            // Cannot overflow first: (2^31 - 1) frames times the 10,000,000 µs largest timing is
            // about 2.1e16, well inside 64 bits.
            if (item.durationUs() > kMaxClipUs)
                return fail(k, QStringLiteral("clip %1 is longer than a day").arg(k));
            return true;
        }
        if (*type == QLatin1String("bmp")) {
            item.kind = ProjectItem::Kind::Image;
            qint64 seconds = 0;
            if (!integer(kInput, QStringLiteral("duration") + n, 1, kMaxImageSeconds, &seconds, k))
                return false;
            item.seconds = int(seconds);
            // Music is optional; without it the image clip is silent.
            item.music = text(kInput, QStringLiteral("music") + n).value_or(QString());
            return true;
        }
        return fail(k, QStringLiteral("clip %1 has the unknown type \"%2\"").arg(k).arg(type->left(40)));
    }

    ProfileText m_text;
    int m_clip = 0;
    QString m_error;
};
} // namespace

qint64 ProjectItem::durationUs() const
{
    // Video example: mark-in 10, mark-out 40, timing 40,000 µs gives 30 x 40,000 = 1,200,000 µs.
    // An image of 5 seconds gives 5,000,000 µs.
    return kind == Kind::Video ? (markOut - markIn) * timing : qint64(seconds) * 1'000'000;
}

ProjectRead parseProject(const QByteArray& contents)
{
    return Reader(contents).read();
}

bool isRegularFile(const QString& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes; an empty path fails before
    // the call.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

ProjectRead readProject(const QString& path)
{
    ProjectRead r;
    QFile file(path);
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("cannot read the project file %1").arg(path);
        return r;
    }
    // The size is checked after opening, so an over-large file is refused without being read.
    if (file.size() > kMaxProjectBytes) {
        r.error = QStringLiteral("%1 is too large for a project file").arg(path);
        return r;
    }
    // At most kMaxProjectBytes are read, even if the file grew since the size check.
    return parseProject(file.read(kMaxProjectBytes));
}

} // namespace render
