/*
 * Runs the scanner helper as a child process and trades length-prefixed messages with it over a
 * Unix socket pair. The sanewire functions frame each message with a 4-byte little-endian length,
 * and read it back against a monotonic-clock deadline that an atomic abort time can shorten.
 * SaneSession::start finds the helper, spawns it with its socket end on descriptor 3 and keeps the
 * other end. call sends one request and waits for one answer, killing the process on any failure.
 * signalCancel may run on another thread; it sets m_abortAt and sends SIGUSR1. end closes the
 * socket and waits up to a second before killing.
 */
#include "sane_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

extern char** environ;

namespace sanewire {

qint64 nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds become milliseconds: 5 s and 250000000 ns give 5250.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

static bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer fail with EPIPE instead of raising SIGPIPE in this
        // process. A partial write advances the pointer and the loop continues.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 also counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool send(int fd, const QByteArray& message)
{
    // Oversized messages are refused before any byte is written, so the peer never sees a length
    // it would reject.
    if (quint32(message.size()) > kMaxMessage) return false;
    const quint32 n = quint32(message.size());
    // The length goes out low byte first: 300 (0x12C) is sent as 0x2C, 0x01, 0x00, 0x00.
    const unsigned char length[4] = {uchar(n), uchar(n >> 8), uchar(n >> 16), uchar(n >> 24)};
    return sendAll(fd, reinterpret_cast<const char*>(length), 4) && sendAll(fd, message.constData(), n);
}

// Reads exactly size bytes, waiting at most until the deadline.
static bool receiveAll(int fd, char* data, std::size_t size, qint64 deadlineMs, const std::atomic<qint64>* abortAt)
{
    while (size > 0) {
        qint64 deadline = deadlineMs;
        if (abortAt) {
            // The effective deadline is the earlier of the two, and any nonzero abort time
            // replaces "no limit" (-1). With a deadline of 10000 and abortAt 8000, reading stops
            // at 8000.
            if (const qint64 a = abortAt->load(); a != 0 && (deadline < 0 || a < deadline)) deadline = a;
        }
        int wait = -1;
        if (deadline >= 0) {
            const qint64 left = deadline - nowMs();
            if (left <= 0) return false;
            // Each poll lasts at most 100 ms, so an abort time set later by another thread is
            // noticed within about that long.
            wait = int(std::min<qint64>(left, 100));
        } else if (abortAt) {
            wait = 100; // look at abortAt now and then
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR) return false;
        // A timeout or EINTR only loops, so the deadline and abort time are checked again.
        if (ready <= 0) continue;
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // recv returning 0 means the peer closed the socket. Short reads accumulate until size
        // bytes have arrived.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

std::optional<QByteArray> receive(int fd, qint64 deadlineMs, const std::atomic<qint64>* abortAt)
{
    unsigned char length[4];
    if (!receiveAll(fd, reinterpret_cast<char*>(length), 4, deadlineMs, abortAt)) return std::nullopt;
    const quint32 n = quint32(length[0]) | quint32(length[1]) << 8 | quint32(length[2]) << 16 |
                      quint32(length[3]) << 24;
    // The bound is checked before allocating, so a bad length cannot cause a huge allocation. A
    // length of 0 yields an empty message, because receiveAll with size 0 succeeds at once.
    if (n > kMaxMessage) return std::nullopt;
    QByteArray message;
    message.resize(qsizetype(n));
    if (!receiveAll(fd, message.data(), n, deadlineMs, abortAt)) return std::nullopt;
    return message;
}

} // namespace sanewire

QString SaneSession::programPath()
{
    const QString name = QStringLiteral("cinefold-sane");
    QStringList dirs;
    Dl_info info{};
    // dladdr on a function of this code yields the path of the binary or shared library that
    // contains it. That path is the first directory searched.
    if (dladdr(reinterpret_cast<void*>(&SaneSession::programPath), &info) && info.dli_fname)
        dirs << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    if (QCoreApplication::instance()) dirs << QCoreApplication::applicationDirPath();
    if (const QByteArray stage = qgetenv("CINEFOLD_STAGE_DIR"); !stage.isEmpty())
        dirs << QString::fromLocal8Bit(stage);
    for (const QString& dir : dirs) {
        const QFileInfo candidate(QDir(dir).filePath(name));
        // The first directory holding an executable regular file of that name wins.
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return {};
}

bool SaneSession::start(QString* error)
{
    // Any earlier process is ended first, so one object never owns two children.
    end();
    const QString program = programPath();
    if (program.isEmpty()) {
        if (error) *error = QStringLiteral("the scanner helper cinefold-sane is missing beside the program");
        return false;
    }
    int sv[2];
    // SOCK_CLOEXEC keeps both ends out of other children. In the spawned child, the dup2 onto
    // descriptor 3 yields a copy without close-on-exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The child's end is moved to descriptor 3; keep it off 0 to 3 so the moves cannot collide.
    int childEnd = sv[1];
    // If the child's end were already 3, dup2(3, 3) would leave close-on-exec set and the socket
    // would close at exec. Descriptors 0 and 1 are overwritten by the other actions.
    if (childEnd <= sanewire::kSocketFd) {
        childEnd = ::fcntl(sv[1], F_DUPFD_CLOEXEC, 10);
        ::close(sv[1]);
    }
    const QByteArray path = QFile::encodeName(program);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1); // backends that print do not disturb our output
    posix_spawn_file_actions_adddup2(&actions, childEnd, sanewire::kSocketFd);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number directly rather than setting errno.
    const int rc = childEnd < 0 ? EMFILE : posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copy of the child's end, so the child's exit shows up as end-of-file on
    // sv[0].
    if (childEnd >= 0) ::close(childEnd);
    if (rc != 0) {
        ::close(sv[0]);
        if (error) *error = QStringLiteral("the scanner helper did not start: %1").arg(QString::fromLocal8Bit(std::strerror(rc)));
        return false;
    }
    // State is stored only after a successful spawn; the abort time is cleared for the new
    // process.
    m_fd = sv[0];
    m_abortAt = 0;
    m_pid = pid;
    return true;
}

std::optional<QByteArray> SaneSession::call(const QByteArray& request, int timeoutMs)
{
    // With no process, nothing is sent and no answer is returned.
    if (!running()) return std::nullopt;
    std::optional<QByteArray> answer;
    if (sanewire::send(m_fd, request))
        answer = sanewire::receive(m_fd, timeoutMs < 0 ? -1 : sanewire::nowMs() + timeoutMs, &m_abortAt);
    // kill sets m_pid to -1, so running() is false and later calls return nothing until start runs
    // again.
    if (!answer) kill(); // it stopped answering or went away: it is not trusted again
    return answer;
}

void SaneSession::signalCancel()
{
    // Sets the time at which the pending receive gives up: at nowMs 20000 it is 23000.
    m_abortAt = sanewire::nowMs() + kCancelGraceMs;
    // m_pid is read once, so a concurrent kill() cannot change the value between the check and the
    // signal.
    if (const pid_t pid = m_pid; pid > 0) ::kill(pid, SIGUSR1);
}

void SaneSession::kill()
{
    // exchange clears the pid atomically: signalCancel then sees -1, and a second kill neither
    // signals nor reaps again.
    const pid_t pid = m_pid.exchange(-1);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        // waitpid reaps the child so it leaves no zombie, retrying when interrupted.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void SaneSession::end()
{
    const pid_t pid = m_pid;
    // Without a process nothing is closed or waited for.
    if (pid <= 0) return;
    // Closing the socket tells the process to close its device and exit; a hung one is killed.
    ::close(m_fd);
    m_fd = -1;
    // The child gets 1000 ms, checked every 5 ms, to exit on its own.
    const qint64 deadline = sanewire::nowMs() + 1000;
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        // An error other than EINTR, such as no such child, is treated as the process being gone.
        if (done == pid || (done < 0 && errno != EINTR)) {
            m_pid = -1;
            return;
        }
        if (sanewire::nowMs() >= deadline) break;
        ::usleep(5000);
    }
    // m_fd is already -1 here, so kill only signals and reaps.
    kill();
}
