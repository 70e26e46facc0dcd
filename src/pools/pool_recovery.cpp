#include "pool_recovery.h"

#include "app_paths.h"
#include "aviman.h"
#include "dib_file.h"
#include "exe_trailer.h"
#include "pool_page.h"
#include "wnd_serializer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

QByteArray Opening(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

struct Orphan
{
    QString path;
    QDateTime time;
    Pool_page* page;
};

// The pool a file would belong to by its name alone; 0 for none. Hidden files and unfinished writes
// (QSaveFile's and the tools' ".part" files) are nobody's clip.
int PoolByName(const QFileInfo& info)
{
    if (info.fileName().startsWith(QLatin1Char('.'))) return 0;
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("bmp")) return Pool_page::kImagePage;
    if (ext == QLatin1String("exe")) return Pool_page::kResultPage;
    if (ext == QLatin1String("avi"))
        return info.fileName().startsWith(QLatin1Char('M')) ? Pool_page::kResultPage : Pool_page::kVideoPage;
    return 0;
}

} // namespace

int PoolOfFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || PoolByName(info) == 0) return 0;
    const QString ext = info.suffix().toLower();
    const QByteArray head = Opening(path, 12);
    if (ext == QLatin1String("bmp")) {
        PackedDib dib;
        return head.startsWith("BM") && ReadDibFile(path, &dib) == 1 ? Pool_page::kImagePage : 0;
    }
    if (ext == QLatin1String("exe")) return ReadExeTrailer(path) ? Pool_page::kResultPage : 0;
    if (ext == QLatin1String("avi")) {
        if (!head.startsWith("RIFF") || head.mid(8, 4) != "AVI ") return 0;
        if (AviMan::GetFrameBitmap(path, 0).isNull()) return 0;
        return info.fileName().startsWith(QLatin1Char('M')) ? Pool_page::kResultPage : Pool_page::kVideoPage;
    }
    return 0;
}

int RecoverOrphanClips(const QList<Pool_page*>& pages)
{
    QSet<QString> listed;
    for (const Pool_page* page : pages) {
        for (const QString& p : page->clip_paths())
            listed.insert(QFileInfo(p).absoluteFilePath());
    }
    const QDir dir(ResultPoolDir());
    QList<Orphan> found;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        const QString path = info.absoluteFilePath();
        if (listed.contains(path)) continue;
        // A name the file system holds in another encoding cannot be opened by the decoded name.
        if (!QFileInfo::exists(path)) continue;
        const QDateTime time = info.lastModified();
        // The name tells the pool, and so which pool file's time to compare with; only a file that
        // passes that is opened (clips taken out of a pool but kept may be many).
        const int id = PoolByName(info);
        auto page =
            std::find_if(pages.begin(), pages.end(), [id](const Pool_page* p) { return p->id() == id; });
        if (id == 0 || page == pages.end()) continue;
        const QDateTime since = (*page)->loaded_file_time();
        if ((*page)->loaded_whole() && since.isValid() && time <= since) continue;
        if (PoolOfFile(path) != id) continue;
        found.append({path, time, *page});
    }
    std::sort(found.begin(), found.end(), [](const Orphan& a, const Orphan& b) { return a.time < b.time; });
    int taken = 0;
    for (const Orphan& o : found) {
        bool ok = false;
        switch (o.page->id()) {
        case Pool_page::kImagePage:
            ok = o.page->insert_image(o.path);
            break;
        case Pool_page::kResultPage:
            ok = o.path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? o.page->insert_exe(o.path)
                                                                             : o.page->insert_video(o.path);
            break;
        default:
            ok = o.page->insert_video(o.path);
            break;
        }
        if (ok) {
            ++taken;
            log_wnd() << "RecoverOrphanClips(), " << o.path << " taken back into its pool\r\n";
        }
    }
    return taken;
}
