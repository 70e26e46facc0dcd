/*
 * Keeps up to 32 frame indexes in one process-wide list, most recently used first, guarded by one
 * mutex. An entry is matched by canonical path and checked against device, inode, size and
 * nanosecond modification time. find only looks up. getFromPackets builds outside the lock and
 * keeps the result only if the file did not change meanwhile. get also registers its build in a
 * shared list, so other threads wanting the same unchanged file wait on a condition variable for
 * that result instead of decoding it again.
 */
#include "frame_index_cache.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace FrameIndexCache {
namespace {
constexpr std::size_t kEntries = 32;

struct FileIdentity
{
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Returns false for a path that does not resolve or is not a regular file, so such paths are never
// cached or built.
bool identify(const QString& path, FileIdentity* id)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    struct stat st;
    if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    id->path = canonical;
    id->device = st.st_dev;
    id->inode = st.st_ino;
    id->size = st.st_size;
    // Seconds and nanoseconds are joined into one count, so a rewrite within the same second still
    // changes the identity.
    id->modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

struct Entry
{
    FileIdentity file;
    std::shared_ptr<const FrameIndex> index;
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::list<Entry>& entries() // most recently used first
{
    static std::list<Entry> list;
    return list;
}

// A frame index being built by one thread, which others wanting the same file wait for.
struct Build
{
    FileIdentity file;
    bool done = false;
    bool cancelled = false;
    std::shared_ptr<const FrameIndex> index;
    QString error;
};

std::list<std::shared_ptr<Build>>& builds()
{
    static std::list<std::shared_ptr<Build>> list;
    return list;
}

std::condition_variable& buildDone()
{
    static std::condition_variable cv;
    return cv;
}

// Caller holds lock(). A path match with a different identity is erased and reported as a miss; a
// full match is moved to the front.
std::shared_ptr<const FrameIndex> lookUpLocked(const FileIdentity& id)
{
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->file.path != id.path) continue;
        if (!(it->file == id)) {
            list.erase(it); // the file changed: its frames must be counted again
            return nullptr;
        }
        list.splice(list.begin(), list, it);
        return list.front().index;
    }
    return nullptr;
}
} // namespace

std::shared_ptr<const FrameIndex> find(const QString& path)
{
    FileIdentity id;
    if (!identify(path, &id)) return nullptr;
    std::lock_guard guard(lock());
    return lookUpLocked(id);
}

namespace {
// Caller holds lock(). Replaces any entry for the same path, puts the new one first and trims past
// kEntries; for example, a 33rd path evicts the least recently used entry.
void keep(const FileIdentity& id, const std::shared_ptr<const FrameIndex>& index)
{
    auto& list = entries();
    list.remove_if([&](const Entry& e) { return e.file.path == id.path; });
    list.push_front({id, index});
    if (list.size() > kEntries) list.pop_back();
}
} // namespace

std::shared_ptr<const FrameIndex> getFromPackets(const QString& path)
{
    FileIdentity id;
    if (!identify(path, &id)) return nullptr;
    {
        std::lock_guard guard(lock());
        if (auto cached = lookUpLocked(id)) return cached;
    }
    auto index = FrameIndex::buildFromPackets(path);
    FileIdentity after;
    if (!index || !identify(path, &after) || !(after == id)) return nullptr;
    std::lock_guard guard(lock());
    keep(id, index);
    return index;
}

std::shared_ptr<const FrameIndex> get(const QString& path, QString* error, const std::atomic_bool* cancel)
{
    FileIdentity id;
    if (!identify(path, &id)) {
        if (error)
            *error = QFileInfo::exists(path) ? QStringLiteral("not a plain file: %1").arg(path)
                                             : QStringLiteral("no such file: %1").arg(path);
        return nullptr;
    }
    std::unique_lock guard(lock());
    for (;;) {
        if (auto cached = lookUpLocked(id)) return cached;
        // Another thread is reading this file already: wait for its index instead of reading twice.
        auto other = std::find_if(builds().begin(), builds().end(),
                                  [&](const std::shared_ptr<Build>& b) { return b->file == id; });
        if (other == builds().end()) break;
        const std::shared_ptr<Build> build = *other;
        // Waits in 20 ms slices, not on the notification alone, so this caller's own cancel flag
        // is seen even while the other build runs on.
        while (!build->done) {
            if (cancel && cancel->load()) {
                if (error) *error = QStringLiteral("cancelled");
                return nullptr;
            }
            buildDone().wait_for(guard, std::chrono::milliseconds(20));
        }
        // A build that gave an index, or failed for a reason other than cancellation, is the
        // answer. Only a cancelled build loops back, so this thread builds the index itself.
        if (build->index || !build->cancelled) {
            if (!build->index && error) *error = build->error;
            return build->index;
        }
        // That reader gave up; read the file here.
    }

    auto build = std::make_shared<Build>();
    build->file = id;
    // Registered before the lock is released, so later callers for the same identity find it and
    // wait.
    builds().push_back(build);
    guard.unlock();
    // Built outside the lock: other files stay available meanwhile.
    QString buildError;
    auto index = FrameIndex::build(path, &buildError, cancel);
    FileIdentity after;
    // A file that changed while it was read (a recording still being written) is not kept.
    const bool keepIt = index && identify(path, &after) && after == id;
    guard.lock();
    build->index = index;
    build->error = buildError;
    // The build counts as cancelled only if it failed while the flag was set, which is what lets
    // waiters retry.
    build->cancelled = !index && cancel && cancel->load();
    build->done = true;
    builds().remove(build);
    if (keepIt) keep(id, index);
    guard.unlock();
    // Notified after unlocking, so woken waiters can take the lock at once.
    buildDone().notify_all();
    if (!index && error) *error = buildError;
    return index;
}

} // namespace FrameIndexCache
