#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sane/sane.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct SaneImage;
class SaneSession;

// A scanner as SANE lists it.
struct SaneDeviceInfo
{
    QByteArray name; // what sane_open takes, e.g. "test:0"
    QByteArray vendor;
    QByteArray model;
    QByteArray type;
};

// The devices SANE finds now (local and network). SANE runs in a scanner session process of its
// own, so a backend that hangs cannot take the caller with it; the call blocks until the answer, a
// failure or its time limit (an empty list then).
std::vector<SaneDeviceInfo> ListSaneDevices();

// A short readable text for a SANE status.
QString SaneStatusText(SANE_Status status);

// One open SANE device and the few options a simple scan needs (mode and resolution).
// The device lives in a scanner session process (cinefold-sane beside this library). A session that
// stops answering is ended; the next call starts a fresh one and opens the device again with the
// mode and resolution chosen so far. A session is also ended after every cancel, because some
// backends leave their state broken by a cancelled read.
class SaneDevice
{
public:
    SaneDevice();
    ~SaneDevice();
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;

    SANE_Status open(const QByteArray& name);
    void close();
    bool isOpen() const { return !m_name.isEmpty(); }
    const QByteArray& name() const { return m_name; }

    // The scan modes the device offers ("Color", "Gray", "Lineart" ...) and the current one.
    QStringList modes() const;
    QString mode() const;
    bool setMode(const QString& mode);
    // The colour and grey modes among modes(), or empty when the device has none.
    QString colorMode() const;
    QString grayMode() const;

    // Resolutions in dots per inch that make sense to offer, and the current one (0 when unknown).
    std::vector<int> resolutions() const;
    int resolution() const;
    bool setResolution(int dpi);

    // True when the device feeds sheets (an automatic document feeder is the chosen source).
    bool feedsSheets() const;

    // Starts the next page. Blocks while the scanner works; may run on a worker thread.
    SANE_Status start();
    // Reads one image (starting it first unless already started) into a packed 24-bit bitmap.
    // Blocks while the scanner works; may run on a worker thread while cancel() is called.
    SaneImage readImage(bool started, int dotsPerInch);
    // Ends the running scan or the scanner's batch. Safe from any thread while start() or
    // readImage() runs; they then return SANE_STATUS_CANCELLED soon.
    void cancel();

private:
    QByteArray call(const QByteArray& request, int timeoutMs, bool cancellable = false) const;
    bool ensureSession() const;

    std::unique_ptr<SaneSession> m_session;
    QByteArray m_name;
    QString m_mode;   // chosen by setMode, applied again in a fresh session
    int m_dpi = 0;    // chosen by setResolution, likewise
    mutable std::mutex m_flight;
    mutable bool m_inFlight = false;
    mutable std::atomic<bool> m_cancelRequested = false;
};
