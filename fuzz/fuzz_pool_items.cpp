// Arbitrary bytes as a pool's item list (the database version, the count, then each record: class name
// and the clip's fields), read as a pool reads it. Nothing may crash or allocate without bound, and what
// was read writes back and reads again to the same records.
#include "clip_obj.h"
#include "error.h"
#include "file_deserializer.h"
#include "file_serializer.h"
#include "pool_records.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
// The records a pool would take, with their bytes as written back.
std::vector<std::unique_ptr<ClipObj>> readItems(const QString& path)
{
    std::vector<std::unique_ptr<ClipObj>> clips;
    try {
        FileDeSerializer in(path);
        if (in.GetLong() != kClipDatabaseVersion) return clips;
        const qint32 n = in.GetLong();
        for (qint32 k = 0; k < n; ++k) {
            ClipRecord record = ReadClipRecord(in);
            // A record left out (unknown class, a file that fails its check) keeps its clip when it
            // could be read: the round trip below covers it too.
            if (record.clip) clips.push_back(std::move(record.clip));
        }
    } catch (const Error&) {
        Error::handled();
    }
    return clips;
}

QByteArray recordBytes(const std::vector<std::unique_ptr<ClipObj>>& clips, const QString& path)
{
    {
        FileSerializer out(path);
        out.PutLong(kClipDatabaseVersion);
        out.PutLong(qint32(clips.size()));
        for (const auto& clip : clips)
            WriteClipRecord(out, *clip);
        out.Close();
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir home;
    static const bool once = [] {
        qputenv("CINEFOLD_HOME", QFile::encodeName(home.path()));
        return true;
    }();
    (void)once;
    const QString path = home.filePath(QStringLiteral("VideoPool.items"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const auto clips = readItems(path);
    if (clips.empty()) return 0;
    try {
        const QString again = home.filePath(QStringLiteral("again.items"));
        const QByteArray written = recordBytes(clips, again);
        const auto reread = readItems(again);
        if (reread.size() != clips.size() || recordBytes(reread, again) != written) std::abort();
    } catch (const Error&) {
        Error::handled(); // a full disk in the fuzzer's folder is no fault of the reader
    }
    return 0;
}
