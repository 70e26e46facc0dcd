// cinefold-sane: the scanner session. The TWAIN source starts it and talks to it over descriptor 3;
// SANE and its backends run only here, so a backend that hangs takes only this process with it.
// SIGUSR1 cancels the running scan (SANE allows sane_cancel from a signal handler).
#include "sane_image.h"
#include "sane_local.h"
#include "sane_session.h"

#include <QDataStream>
#include <QIODevice>

#include <signal.h>

#include <atomic>
#include <cstring>

namespace {

// The handle of a sane_start or image read in progress, or nullptr. A SIGUSR1 that arrives between
// requests therefore does nothing.
std::atomic<SANE_Handle> g_scanning = nullptr;

void onCancel(int)
{
    // The handle is loaded once, so the handler acts on a single consistent value.
    if (SANE_Handle h = g_scanning.load()) sane_cancel(h);
}

// g_scanning is set only around the work, so a cancel signal reaches sane_cancel only while that
// work runs. Afterwards the handle is cleared again.
template <typename Work> auto whileScanning(SANE_Handle h, Work work)
{
    g_scanning = h;
    auto result = work();
    g_scanning = nullptr;
    return result;
}

} // namespace

int main()
{
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction cancel{};
    cancel.sa_handler = onCancel;
    sigemptyset(&cancel.sa_mask);
    // SA_RESTART lets system calls interrupted by the cancel signal resume; receive and send also
    // retry on EINTR.
    cancel.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &cancel, nullptr);

    SANE_Int version = 0;
    // A failed init does not end the process; every request then gets the failure status as its
    // answer.
    const SANE_Status init = sane_init(&version, nullptr);
    SaneLocalDevice device;
    const int fd = sanewire::kSocketFd;
    for (;;) {
        // There is no deadline. The loop ends when the parent closes its end or sends a bad frame.
        const std::optional<QByteArray> request = sanewire::receive(fd, -1);
        if (!request) break;
        QDataStream in(*request);
        quint8 command = 0;
        in >> command;
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        if (init != SANE_STATUS_GOOD) {
            // Every request is answered with why SANE cannot be used.
            out << qint32(init);
            // A List answer also carries a zero device count, so it has the same shape as a
            // successful one.
            if (command == sanewire::List) out << qint32(0);
            if (!sanewire::send(fd, answer)) break;
            continue;
        }
        switch (command) {
        case sanewire::List: {
            const std::vector<SaneDeviceInfo> devices = ListLocalSaneDevices();
            out << qint32(SANE_STATUS_GOOD) << qint32(devices.size());
            // Each device is written as four fields in this order, after the status and count.
            for (const SaneDeviceInfo& d : devices) out << d.name << d.vendor << d.model << d.type;
            break;
        }
        case sanewire::Open: {
            QByteArray name;
            in >> name;
            out << qint32(device.open(name));
            break;
        }
        case sanewire::Close:
            device.close();
            out << qint32(SANE_STATUS_GOOD);
            break;
        case sanewire::Modes: out << device.modes(); break;
        case sanewire::Mode: out << device.mode(); break;
        case sanewire::ColorMode: out << device.colorMode(); break;
        case sanewire::GrayMode: out << device.grayMode(); break;
        case sanewire::SetMode: {
            QString mode;
            in >> mode;
            out << device.setMode(mode);
            break;
        }
        case sanewire::Resolutions: {
            const std::vector<int> list = device.resolutions();
            out << QList<qint32>(list.begin(), list.end());
            break;
        }
        case sanewire::Resolution: out << qint32(device.resolution()); break;
        case sanewire::SetResolution: {
            qint32 dpi = 0;
            in >> dpi;
            out << device.setResolution(dpi);
            break;
        }
        case sanewire::FeedsSheets: out << device.feedsSheets(); break;
        case sanewire::Start: {
            SANE_Handle h = device.handle();
            // With no open device, SANE_STATUS_INVAL is answered without calling sane_start.
            out << qint32(h ? whileScanning(h, [h] { return sane_start(h); }) : SANE_STATUS_INVAL);
            break;
        }
        case sanewire::Read: {
            bool started = false;
            qint32 dpi = 0;
            in >> started >> dpi;
            SANE_Handle h = device.handle();
            if (!h) {
                out << qint32(SANE_STATUS_INVAL) << QStringLiteral("no scanner is open") << QByteArray();
                break;
            }
            // started tells the read whether sane_start already ran for this page. dpi comes from
            // the request.
            SaneImage image = whileScanning(h, [&] { return ReadSaneImage(h, started, dpi); });
            out << qint32(image.status) << image.detail
                << QByteArray::fromRawData(reinterpret_cast<const char*>(image.dib.get()), qsizetype(image.size));
            break;
        }
        case sanewire::Cancel:
            if (device.handle()) sane_cancel(device.handle());
            out << qint32(SANE_STATUS_GOOD);
            break;
        // Unknown commands still get an answer, so the caller's wait ends.
        default: out << qint32(SANE_STATUS_UNSUPPORTED); break;
        }
        if (!sanewire::send(fd, answer)) break;
    }
    // Reached once the socket closes or a send fails. sane_exit is called only when sane_init
    // succeeded.
    device.close();
    if (init == SANE_STATUS_GOOD) sane_exit();
    return 0;
}
