#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <optional>

// The scanner session process (cinefold-sane) and the messages both sides exchange over a socket
// on the process's descriptor 3: a 32-bit little-endian length, then that many bytes written with
// QDataStream. A request begins with its command; the answer follows the same order.
namespace sanewire {

enum Command : quint8 {
    List = 1,
    Open,
    Close,
    Modes,
    Mode,
    SetMode,
    ColorMode,
    GrayMode,
    Resolutions,
    Resolution,
    SetResolution,
    FeedsSheets,
    Start,
    Read,
    Cancel,
};

// The session process finds its socket here.
inline constexpr int kSocketFd = 3;
// No message is larger: the largest bitmap and its few words of header.
inline constexpr quint32 kMaxMessage = (quint32(1) << 30) + 4096;

// Sends one message; false when the other side has gone.
bool send(int fd, const QByteArray& message);
// Waits for one message until the deadline (a CLOCK_MONOTONIC time in milliseconds, or -1 for no
// limit). When abortAt is given and becomes nonzero, the deadline becomes that time instead.
std::optional<QByteArray> receive(int fd, qint64 deadlineMs, const std::atomic<qint64>* abortAt = nullptr);
qint64 nowMs();

} // namespace sanewire

// One running scanner session process. Not thread-safe except signalCancel().
class SaneSession
{
public:
    SaneSession() = default;
    ~SaneSession() { end(); }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    bool running() const { return m_pid > 0; }
    // Starts the process; on failure says why.
    bool start(QString* error);
    // Sends a request and waits for its answer. With no answer in timeoutMs (or within the grace
    // time after signalCancel()) the process is killed and nothing is returned.
    std::optional<QByteArray> call(const QByteArray& request, int timeoutMs);
    // Asks the running request to stop (SANE's cancel in the session process); from any thread.
    void signalCancel();
    // Ends the process: it closes its device and exits, or is killed when it does not at once.
    void end();

    // Where the session program is looked for: beside this library, beside the application,
    // then in $CINEFOLD_STAGE_DIR.
    static QString programPath();

    // How long a cancelled request may take to answer before its process is killed.
    static constexpr int kCancelGraceMs = 3000;

private:
    void kill();

    std::atomic<pid_t> m_pid = -1;
    int m_fd = -1;
    std::atomic<qint64> m_abortAt = 0;
};
