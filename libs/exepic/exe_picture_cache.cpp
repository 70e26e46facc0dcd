#include "exe_picture_cache.h"

#include "exe_movie.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <list>
#include <mutex>

namespace {
// Thumbnails of 352 x 288 pictures are about 300 KB each before scaling: keep a pool page's worth.
constexpr int kMaxEntries = 64;

struct Entry
{
    qint64 size = -1;
    QDateTime changed;
    PackedDib picture;
};

std::mutex g_mutex;
QHash<QString, Entry> g_entries;
std::list<QString> g_order; // oldest first
int g_decodings = 0;
} // namespace

namespace ExePictureCache {

PackedDib firstFrame(const QString& exe)
{
    const QFileInfo info(exe);
    const QString key = info.absoluteFilePath();
    const qint64 size = info.size();
    const QDateTime changed = info.lastModified();
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_entries.constFind(key);
        if (it != g_entries.constEnd() && it->size == size && it->changed == changed) return it->picture;
    }
    // Decoded without the lock: another thread may decode the same file meanwhile, which costs time only.
    PackedDib picture = ExeFirstFrame(exe);
    std::lock_guard lock(g_mutex);
    ++g_decodings;
    if (!g_entries.contains(key)) {
        g_order.push_back(key);
        if (int(g_order.size()) > kMaxEntries) {
            g_entries.remove(g_order.front());
            g_order.pop_front();
        }
    }
    g_entries.insert(key, Entry{size, changed, picture});
    return picture;
}

int decodings()
{
    std::lock_guard lock(g_mutex);
    return g_decodings;
}

void clear()
{
    std::lock_guard lock(g_mutex);
    g_entries.clear();
    g_order.clear();
}

} // namespace ExePictureCache
