// cinefold-tool pool list FILE: a pool file as a readable listing, record by record, with what the
// program makes of each record.
#include "tool_command.h"

#include "app_profiles.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "clip_obj.h"
#include "error.h"
#include "file_deserializer.h"
#include "pool_records.h"

#include <QFileInfo>

namespace {
constexpr char kUsage[] = "pool list FILE";

QString Quoted(const QString& text)
{
    // Quotes make empty paths and paths with spaces visible in the listing.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The record's fields as stored: path and size, then the kind's own.
QString Fields(const ClipObj& clip)
{
    QString text = QStringLiteral("%1 %2 bytes").arg(Quoted(clip.path())).arg(clip.size());
    // Only AviObj and BmpObj get fields beyond path and size; any other ClipObj kind shows those
    // two alone.
    if (const auto* avi = dynamic_cast<const AviObj*>(&clip))
        text += QStringLiteral(", marks %1..%2, timing %3")
                    .arg(avi->markIn())
                    .arg(avi->markOut())
                    .arg(avi->timing());
    else if (const auto* bmp = dynamic_cast<const BmpObj*>(&clip))
        text += QStringLiteral(", display time %1, sound %2")
                    .arg(bmp->displayTime())
                    .arg(Quoted(bmp->soundPath()));
    return text;
}

int list(const QString& file)
{
    // The absolute path is used only for the comparison with the stored path; the file itself is
    // opened as given.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    try {
        FileDeSerializer in(file);
        const QString stored = QString::fromUtf8(in.GetString());
        tool::out(QStringLiteral("pool file    %1").arg(absolute));
        tool::out(QStringLiteral("stored path  %1").arg(stored));
        // A mismatch is only reported and the listing goes on, whereas PrependToPoolFile refuses
        // to change such a file.
        if (stored != absolute)
            tool::out(
                QStringLiteral("             (not this file's path: the program refuses the file here)"));
        const qint32 version = in.GetLong();
        // A value cut short by the end of the file reads as zeros; only the next read would say so.
        if (in.ranPastEnd())
            return tool::fail(
                QStringLiteral("%1: %2").arg(file, Error("FileDeSerializer::GetLong()").text()));
        tool::out(QStringLiteral("version      %1").arg(version));
        // The version line is printed before this check, so a wrong version is shown before the
        // listing ends with a failure.
        if (version != kClipDatabaseVersion)
            return tool::fail(LangString("Common", "Bad database",
                                         "Clip database version is wrong, operation is ignored."));
        const qint32 count = in.GetLong();
        tool::out(QStringLiteral("clips        %1").arg(count));
        for (qint32 k = 0; k < count; ++k) {
            const ClipRecord record = ReadClipRecord(in);
            // Each line starts with the record's 1-based number and its stored class name. Fields
            // and validity follow only when a clip object could be built.
            QString line = QStringLiteral("%1 %2").arg(k + 1).arg(QString::fromUtf8(record.className));
            if (record.clip) {
                line += QLatin1Char(' ') + Fields(*record.clip);
                line += record.error ? QStringLiteral(": not valid: ") + record.error->text()
                                     : QStringLiteral(": valid");
            }
            tool::out(line);
            // A record with an error also gets a "skipped:" line from SkippedClipReport.
            if (record.error) tool::out(QStringLiteral("  skipped: ") + SkippedClipReport(*record.error));
        }
        // Trailing bytes are only noted; the exit status stays 0.
        if (!in.atEnd())
            tool::out(QStringLiteral("(more bytes follow the last record; the program ignores them)"));
        return 0;
    } catch (const Error& e) {
        // Error::handled() is called before the error is turned into the "FILE: text" failure.
        Error::handled();
        return tool::fail(QStringLiteral("%1: %2").arg(file, e.text()));
    }
}

int run(const QStringList& args)
{
    if (args.size() != 2 || args[0] != QLatin1String("list")) return tool::usage(kUsage);
    return list(args[1]);
}

const ToolCommand command("pool", kUsage, run);
} // namespace
