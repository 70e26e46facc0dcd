/*
 * Forwards every scanner query to a SaneSession as a small message: a command byte written by
 * request(), optionally followed by one QDataStream-encoded argument, with answers decoded by
 * answerValue() or read field by field. call() is the single path to the session, and through
 * ensureSession() it restarts a session that has stopped, reopens the device and replays the mode
 * and resolution recorded by setMode() and setResolution(). start() and readImage() are sent as
 * cancellable requests that mark m_inFlight under m_flight, so cancel() on another thread can
 * signal the running session instead of queuing a Cancel behind it.
 */
#include "sane_device.h"

#include "sane_image.h"
#include "sane_session.h"

#include <QDataStream>
#include <QIODevice>

#include <cstdlib>
#include <cstring>

namespace {

// Time limits for answers: quick questions, listing (network backends look around), and scanning,
// which waits for lamps and paper; a cancelled scan gets SaneSession::kCancelGraceMs.
constexpr int kAskMs = 15000;
constexpr int kListMs = 25000;
constexpr int kScanMs = 10 * 60 * 1000;

// The command is written as a single quint8, so every message begins with exactly one byte naming
// what is asked.
QByteArray request(sanewire::Command command)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint8(command);
    return bytes;
}

template <typename T> QByteArray request(sanewire::Command command, const T& argument)
{
    QByteArray bytes = request(command);
    // Append mode puts the argument after the command byte instead of overwriting it, so the
    // receiver must read it back with QDataStream in the same order.
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    out << argument;
    return bytes;
}

// Reads one value from an answer; the default when there is none.
template <typename T> T answerValue(const QByteArray& answer, T fallback = T())
{
    // An empty answer is what call() returns when no session could be started or no answer came in
    // time, so a failed call reads as the fallback; open() uses this to turn silence into
    // SANE_STATUS_IO_ERROR.
    if (answer.isEmpty()) return fallback;
    QDataStream in(answer);
    T value{};
    in >> value;
    // A truncated answer leaves the stream in a non-Ok state, which also yields the fallback
    // rather than a partly read value.
    return in.status() == QDataStream::Ok ? value : fallback;
}

} // namespace

std::vector<SaneDeviceInfo> ListSaneDevices()
{
    std::vector<SaneDeviceInfo> devices;
    // A session of its own, independent of any SaneDevice, so listing works while no device is
    // open.
    SaneSession session;
    if (!session.start(nullptr)) return devices;
    const std::optional<QByteArray> answer = session.call(request(sanewire::List), kListMs);
    if (!answer) return devices;
    QDataStream in(*answer);
    // The answer carries a status and a count, then four byte arrays (name, vendor, model, type)
    // per device.
    qint32 status = 0, count = 0;
    in >> status >> count;
    // A status other than SANE_STATUS_GOOD gives an empty list; a decoding error stops the loop
    // and keeps the devices read before it.
    for (qint32 i = 0; status == SANE_STATUS_GOOD && i < count && in.status() == QDataStream::Ok; ++i) {
        SaneDeviceInfo d;
        in >> d.name >> d.vendor >> d.model >> d.type;
        // Entries without a name are dropped, since open() needs the name.
        if (in.status() == QDataStream::Ok && !d.name.isEmpty()) devices.push_back(std::move(d));
    }
    return devices;
}

QString SaneStatusText(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

SaneDevice::SaneDevice() : m_session(std::make_unique<SaneSession>()) {}

SaneDevice::~SaneDevice()
{
    close();
}

bool SaneDevice::ensureSession() const
{
    // A running session is used as is; only a stopped one is rebuilt.
    if (m_session->running()) return true;
    if (!m_session->start(nullptr)) return false;
    // With no device recorded (before open() succeeds, or after close()) a bare session is enough;
    // open() relies on this to send its own Open.
    if (m_name.isEmpty()) return true;
    // A fresh session: the device is opened again as it was left.
    const std::optional<QByteArray> opened = m_session->call(request(sanewire::Open, m_name), kAskMs);
    // A missing answer counts as SANE_STATUS_IO_ERROR; the session is ended so the next call
    // starts over instead of using a session without the device.
    if (!opened || answerValue<qint32>(*opened, SANE_STATUS_IO_ERROR) != SANE_STATUS_GOOD) {
        m_session->end();
        return false;
    }
    // The replay's answers are not checked; only whether the session is still running decides the
    // result. m_mode and m_dpi only hold values the session accepted earlier.
    if (!m_mode.isEmpty()) m_session->call(request(sanewire::SetMode, m_mode), kAskMs);
    if (m_dpi > 0) m_session->call(request(sanewire::SetResolution, qint32(m_dpi)), kAskMs);
    return m_session->running();
}

QByteArray SaneDevice::call(const QByteArray& message, int timeoutMs, bool cancellable) const
{
    // Ordinary requests skip the in-flight bookkeeping, so cancel() never sees them as running and
    // takes its batch-ending path instead.
    if (!cancellable) {
        if (!ensureSession()) return {};
        return m_session->call(message, timeoutMs).value_or(QByteArray());
    }
    {
        std::lock_guard lock(m_flight);
        // Setting m_inFlight and clearing an old cancel flag under the mutex cancel() locks means
        // a cancel lands either before this point, where it is handled as a batch end, or after
        // it, where it stops this request.
        m_inFlight = true;
        m_cancelRequested = false;
    }
    std::optional<QByteArray> answer;
    // A cancel that comes while the session is being made stops the request before it is sent.
    if (ensureSession() && !m_cancelRequested) answer = m_session->call(message, timeoutMs);
    {
        std::lock_guard lock(m_flight);
        m_inFlight = false;
    }
    // Empty when the session could not be started, the request was cancelled before sending, or no
    // answer came.
    return answer.value_or(QByteArray());
}

SANE_Status SaneDevice::open(const QByteArray& name)
{
    // close() ends the session, and clearing the recorded mode and resolution keeps a previous
    // device's settings from being replayed on this one; with m_name empty, call() then starts a
    // bare session and this Open is sent by itself.
    close();
    m_mode.clear();
    m_dpi = 0;
    const QByteArray answer = call(request(sanewire::Open, name), kAskMs);
    const auto status = SANE_Status(answerValue<qint32>(answer, SANE_STATUS_IO_ERROR));
    // The name is kept only on success, so ensureSession() reopens only a device that did open.
    if (status == SANE_STATUS_GOOD) m_name = name;
    return status;
}

void SaneDevice::close()
{
    // With no device open the session is left running.
    if (m_name.isEmpty()) return;
    m_name.clear();
    // Ending the session closes the device with it.
    m_session->end();
}

QStringList SaneDevice::modes() const
{
    return answerValue<QStringList>(call(request(sanewire::Modes), kAskMs));
}

QString SaneDevice::mode() const
{
    return answerValue<QString>(call(request(sanewire::Mode), kAskMs));
}

bool SaneDevice::setMode(const QString& mode)
{
    // The mode is recorded only when the session confirms it, so a later session replays only
    // accepted values; a missing answer reads as false.
    const bool done = answerValue<bool>(call(request(sanewire::SetMode, mode), kAskMs));
    if (done) m_mode = mode;
    return done;
}

QString SaneDevice::colorMode() const
{
    return answerValue<QString>(call(request(sanewire::ColorMode), kAskMs));
}

QString SaneDevice::grayMode() const
{
    return answerValue<QString>(call(request(sanewire::GrayMode), kAskMs));
}

std::vector<int> SaneDevice::resolutions() const
{
    const QList<qint32> list = answerValue<QList<qint32>>(call(request(sanewire::Resolutions), kAskMs));
    return std::vector<int>(list.begin(), list.end());
}

int SaneDevice::resolution() const
{
    return answerValue<qint32>(call(request(sanewire::Resolution), kAskMs));
}

bool SaneDevice::setResolution(int dpi)
{
    const bool done = answerValue<bool>(call(request(sanewire::SetResolution, qint32(dpi)), kAskMs));
    // Same replay rule as setMode(): only a confirmed resolution is recorded.
    if (done) m_dpi = dpi;
    return done;
}

bool SaneDevice::feedsSheets() const
{
    return answerValue<bool>(call(request(sanewire::FeedsSheets), kAskMs));
}

SANE_Status SaneDevice::start()
{
    const QByteArray answer = call(request(sanewire::Start), kScanMs, true);
    // After a cancel the answer is ignored and the session ended, so the caller sees
    // SANE_STATUS_CANCELLED whatever the backend reported.
    if (m_cancelRequested) {
        m_session->end();
        return SANE_STATUS_CANCELLED;
    }
    return SANE_Status(answerValue<qint32>(answer, SANE_STATUS_IO_ERROR));
}

SaneImage SaneDevice::readImage(bool started, int dotsPerInch)
{
    // The message is the Read command byte followed by the started flag and the resolution as
    // qint32, appended below.
    QByteArray message = request(sanewire::Read);
    {
        QDataStream out(&message, QIODevice::WriteOnly | QIODevice::Append);
        out << started << qint32(dotsPerInch);
    }
    const QByteArray answer = call(message, kScanMs, true);
    SaneImage image;
    if (m_cancelRequested) {
        // A cancelled read can leave the backend broken: the next scan gets a fresh session.
        m_session->end();
        image.status = SANE_STATUS_CANCELLED;
        return image;
    }
    // When not cancelled, an empty answer means the session could not be started or did not answer
    // in time.
    if (answer.isEmpty()) {
        image.status = SANE_STATUS_IO_ERROR;
        image.detail = QStringLiteral("the scanner stopped answering");
        return image;
    }
    QDataStream in(answer);
    qint32 status = SANE_STATUS_IO_ERROR;
    QByteArray dib;
    in >> status >> image.detail >> dib;
    if (in.status() != QDataStream::Ok) {
        image.status = SANE_STATUS_IO_ERROR;
        image.detail = QStringLiteral("the scanner helper sent a damaged answer");
        return image;
    }
    image.status = SANE_Status(status);
    if (image.status == SANE_STATUS_GOOD) {
        // At least one byte is requested so an empty bitmap still gets a non-null block, told
        // apart from a failed allocation; MallocBlock later frees it with std::free.
        image.dib.reset(static_cast<std::uint8_t*>(std::malloc(std::size_t(std::max<qsizetype>(dib.size(), 1)))));
        if (!image.dib) {
            image.status = SANE_STATUS_NO_MEM;
            image.detail = QStringLiteral("the picture is too large");
            return image;
        }
        std::memcpy(image.dib.get(), dib.constData(), std::size_t(dib.size()));
        image.size = std::size_t(dib.size());
    }
    return image;
}

void SaneDevice::cancel()
{
    {
        std::lock_guard lock(m_flight);
        // While start() or readImage() waits, only the flag is set and the session signalled, and
        // cancel() returns without waiting; the waiting call returns once the session answers or
        // ends, then sees the flag and ends the session.
        if (m_inFlight) {
            m_cancelRequested = true;
            m_session->signalCancel();
            return;
        }
    }
    // No scan runs: the batch ends. Some backends leave their state broken by a cancel, so the
    // session is ended too; the next call opens the device afresh.
    if (m_session->running()) {
        // Cancel gets only the short grace time, since the session is ended right after whatever
        // the answer.
        m_session->call(request(sanewire::Cancel), SaneSession::kCancelGraceMs);
        m_session->end();
    }
}
