#include "v4l2_source.h"

#include <QFile>
#include <QSet>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/dict.h>
}

#include <chrono>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>

namespace video {
namespace {

void registerDevices()
{
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

SourceState stateForOpenError(int err)
{
    switch (err) {
    case AVERROR(EBUSY):
        return SourceState::Busy;
    case AVERROR(ENOENT):
    case AVERROR(ENODEV):
    case AVERROR(ENXIO):
        return SourceState::NoCamera;
    default:
        return SourceState::Failed;
    }
}

// The descriptors of this process that are open on the device (the same character device).
QSet<int> descriptorsOf(const QString& device)
{
    QSet<int> fds;
    struct stat dev
    {
    };
    if (::stat(QFile::encodeName(device).constData(), &dev) != 0 || !S_ISCHR(dev.st_mode)) return fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return fds;
    while (const dirent* entry = ::readdir(dir)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        struct stat st
        {
        };
        if (ok && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == dev.st_rdev) fds.insert(fd);
    }
    ::closedir(dir);
    return fds;
}

} // namespace

V4l2Source::V4l2Source(QString device, int width, int height)
    : m_device(std::move(device)), m_width(width), m_height(height)
{}

bool V4l2Source::wantsReopenFor(int asked) const
{
    return chooseCameraMode(m_modes, m_width, m_height, asked).rate != m_choice.rate;
}

bool V4l2Source::open(int rate, SourceState* state, QString* why)
{
    close();
    registerDevices();
    if (!QFile::exists(m_device)) {
        *state = SourceState::NoCamera;
        *why = QStringLiteral("%1 does not exist").arg(m_device);
        return false;
    }
    if (auto info = probeCamera(m_device)) m_modes = info->modes;
    m_choice = chooseCameraMode(m_modes, m_width, m_height, rate);

    AVDictionary* options = nullptr;
    if (!m_choice.inputFormat.isEmpty())
        av_dict_set(&options, "input_format", m_choice.inputFormat.toLatin1().constData(), 0);
    if (m_choice.width > 0)
        av_dict_set(&options, "video_size",
                    QStringLiteral("%1x%2").arg(m_choice.width).arg(m_choice.height).toLatin1().constData(),
                    0);
    if (m_choice.rate > 0)
        av_dict_set(&options, "framerate", QByteArray::number(m_choice.rate).constData(), 0);

    const QSet<int> before = descriptorsOf(m_device);
    AVFormatContext* raw = avformat_alloc_context();
    // Non-blocking reads: a camera that stops sending must not hold the capture thread in an ioctl.
    raw->flags |= AVFMT_FLAG_NONBLOCK;
    const int err = avformat_open_input(&raw, QFile::encodeName(m_device).constData(),
                                        av_find_input_format("v4l2"), &options);
    av_dict_free(&options);
    if (err < 0) {
        *state = stateForOpenError(err);
        *why = QStringLiteral("%1: %2").arg(m_device, av::errorText(err));
        return false;
    }
    m_input.reset(raw);
    // The input's own descriptor on the device, to wait on between pictures; none found (an unusual
    // /proc) leaves the short sleep.
    const QSet<int> opened = descriptorsOf(m_device) - before;
    m_fd = opened.size() == 1 ? *opened.begin() : -1;
    m_stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_stream < 0) {
        close();
        *state = SourceState::Failed;
        *why = QStringLiteral("%1 gives no video").arg(m_device);
        return false;
    }
    // The driver may have given another rate than asked; remember what it runs at.
    const AVRational fr = raw->streams[m_stream]->r_frame_rate;
    if (fr.num > 0 && fr.den > 0)
        m_choice.rate = std::max(1, int(av_q2d(fr) + 0.5));
    else if (m_choice.rate <= 0)
        m_choice.rate = rate;
    return true;
}

void V4l2Source::close()
{
    m_input.reset();
    m_fd = -1;
    m_stream = -1;
}

const AVCodecParameters* V4l2Source::parameters() const
{
    return m_input && m_stream >= 0 ? m_input->streams[m_stream]->codecpar : nullptr;
}

FrameSource::Read V4l2Source::read(SourceFrame& out)
{
    if (!m_input) return Read::Lost;
    av::PacketPtr pkt(av_packet_alloc());
    for (;;) {
        const int err = av_read_frame(m_input.get(), pkt.get());
        if (err == AVERROR(EAGAIN)) {
            // The driver wakes the poll when a buffer is filled; the time-out only keeps a stop request
            // from waiting on a camera that has gone quiet.
            if (m_fd >= 0) {
                pollfd p{m_fd, POLLIN, 0};
                ::poll(&p, 1, 20);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return Read::Again;
        }
        if (err < 0) return Read::Lost; // ENODEV when unplugged, EIO when the device failed
        if (pkt->stream_index == m_stream) break;
        av_packet_unref(pkt.get());
    }
    // Camera drivers stamp each buffer with the monotonic clock when it was filled, which libavdevice
    // passes on in microseconds. That is the steady clock here, and better than the time of reading,
    // which comes late for pictures that waited in the driver's queue. Other clocks are not used.
    const qint64 now = steadyMicros();
    qint64 taken = now;
    if (pkt->pts != AV_NOPTS_VALUE) {
        const qint64 stamp =
            av_rescale_q(pkt->pts, m_input->streams[m_stream]->time_base, AVRational{1, 1000000});
        if (stamp <= now && stamp > now - 2000000) taken = stamp;
    }
    out.packet = std::move(pkt);
    out.picture.reset();
    out.timeUs = taken;
    return Read::Frame;
}

} // namespace video
