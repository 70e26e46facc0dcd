// cinefold-tool import FILE...: brings photos and movies into the program's pools, as a drop on its
// window does, and prints where each file went.
#include "tool_command.h"

#include "app_paths.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "error.h"
#include "file_deserializer.h"
#include "file_import.h"
#include "file_serializer.h"
#include "pool_page.h"
#include "pool_records.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <memory>
#include <vector>

namespace {
constexpr char kUsage[] = "import FILE...";

// Puts the clip in front of the pool file's clips, as the window puts a new clip at the top. The
// file's other records are kept as they are, also those the program would skip today; a file the
// program would not take (another place, another version, damaged) is left alone and refused.
bool PrependToPoolFile(int pageId, std::unique_ptr<ClipObj> clip, QString* why)
{
    const QString path = ModulePath(Pool_page::pool_file_name(pageId));
    std::vector<std::unique_ptr<ClipObj>> clips;
    clips.push_back(std::move(clip));
    try {
        if (QFileInfo::exists(path)) {
            FileDeSerializer in(path);
            if (in.GetString() != path.toUtf8()) {
                *why = QStringLiteral("%1 belongs to another installation; it was not changed").arg(path);
                return false;
            }
            if (in.GetLong() != kClipDatabaseVersion) {
                *why = QStringLiteral("%1 has another clip database version; it was not changed").arg(path);
                return false;
            }
            const qint32 count = in.GetLong();
            for (qint32 k = 0; k < count; ++k) {
                ClipRecord record = ReadClipRecord(in);
                if (!record.clip) {
                    *why = QStringLiteral("%1 is damaged; it was not changed").arg(path);
                    return false;
                }
                clips.push_back(std::move(record.clip));
            }
        }
        // The writer replaces the pool file only once every byte is on disk.
        FileSerializer out(path);
        out.PutString(path);
        out.PutLong(kClipDatabaseVersion);
        out.PutLong(qint32(clips.size()));
        for (const auto& c : clips)
            WriteClipRecord(out, *c);
        out.Close();
        return true;
    } catch (const Error& e) {
        Error::handled();
        *why = QStringLiteral("%1: %2; it was not changed").arg(path, e.text());
        return false;
    }
}

int run(const QStringList& args)
{
    if (args.isEmpty()) return tool::usage(kUsage);

    // The running program writes its pools when it ends and would drop what is added here meanwhile.
    QLockFile lock(SingleInstanceLockFile());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError)
        return tool::fail(QStringLiteral("Cinefold Studio is running on %1: drop the files on its window "
                                         "instead")
                              .arg(ModuleDir()));

    int status = 0;
    for (const QString& source : args) {
        ImportedFile r = ImportFile(source);
        if (r.ok()) {
            const bool picture = r.kind == MediaKind::Picture;
            std::unique_ptr<ClipObj> clip;
            if (picture)
                clip = std::make_unique<BmpObj>();
            else
                clip = std::make_unique<AviObj>();
            clip->SetFile(r.file);
            if (PrependToPoolFile(picture ? Pool_page::kImagePage : Pool_page::kVideoPage, std::move(clip),
                                  &r.error)) {
                tool::out(QStringLiteral("%1: %2 %3")
                              .arg(source,
                                   picture ? QStringLiteral("image pool") : QStringLiteral("video pool"),
                                   r.file));
                continue;
            }
            // The converted bitmap is of no use outside the pool.
            if (picture) QFile::remove(r.file);
        }
        tool::fail(QStringLiteral("%1: %2").arg(source, r.error));
        status = 1;
    }
    return status;
}

const ToolCommand command("import", kUsage, run);
} // namespace
