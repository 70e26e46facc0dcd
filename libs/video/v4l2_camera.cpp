/*
 * Finds V4L2 capture devices, lists what each offers, and picks the mode to ask libavdevice for.
 * listCameras scans a directory for videoN nodes in number order and probes each one. probeCamera
 * keeps a node only if it can capture and stream, and enumerateModes walks every pixel format,
 * then its frame sizes, then the frame rates at each size, all through the enumeration ioctls.
 * chooseCameraMode ranks the resulting modes by size first and format second, and turns the winner
 * into libavdevice option values.
 */
#include "v4l2_camera.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSize>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace video {
namespace {

// Repeats the ioctl while a signal interrupts it, so the enumeration loops below end only on a
// real error, such as EINVAL past the last index, and not on a stray signal.
int xioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// Both JPEG fourccs map to libavdevice's single mjpeg input format.
bool isMjpeg(quint32 fourcc)
{
    return fourcc == kFourccMjpeg || fourcc == kFourccJpeg;
}

// libavdevice's name for the V4L2 formats a camera commonly offers.
QString inputFormatName(quint32 fourcc)
{
    if (isMjpeg(fourcc)) return QStringLiteral("mjpeg");
    struct Name
    {
        quint32 fourcc;
        const char* name;
    };
    // A format missing from this table gets an empty name. chooseCameraMode passes that on as
    // "leave the format to the camera", and formatRank puts such a format last.
    static const Name names[] = {
        {kFourccYuyv, "yuyv422"},
        {fourccOf('U', 'Y', 'V', 'Y'), "uyvy422"},
        {fourccOf('N', 'V', '1', '2'), "nv12"},
        {fourccOf('Y', 'U', '1', '2'), "yuv420p"},
        {fourccOf('R', 'G', 'B', '3'), "rgb24"},
        {fourccOf('B', 'G', 'R', '3'), "bgr24"},
        {fourccOf('G', 'R', 'E', 'Y'), "gray"},
    };
    for (const Name& n : names) {
        if (n.fourcc == fourcc) return QString::fromLatin1(n.name);
    }
    return {};
}

// Lower is better: 0 for MJPEG, 1 for YUYV, 2 for any other format libavdevice can be told by
// name, and 3 for one it cannot.
int formatRank(quint32 fourcc)
{
    if (isMjpeg(fourcc)) return 0;
    if (fourcc == kFourccYuyv) return 1;
    return inputFormatName(fourcc).isEmpty() ? 3 : 2;
}

// A mode with no known rates passes the asked rate through. Example: with rates {5, 15, 30},
// asking for 20 finds 30 as the smallest at or above it; asking for 60 finds none, so the highest,
// 30, is used.
int pickRate(const CameraMode& m, int rate)
{
    if (m.rates.isEmpty()) return rate;
    int best = 0;
    for (int r : m.rates) {
        if (r >= rate && (best == 0 || r < best)) best = r;
    }
    return best ? best : *std::max_element(m.rates.begin(), m.rates.end());
}

QList<int> frameRates(int fd, quint32 fourcc, int width, int height)
{
    QList<int> rates;
    v4l2_frmivalenum iv{};
    iv.pixel_format = fourcc;
    iv.width = quint32(width);
    iv.height = quint32(height);
    // Each index yields one interval. A discrete interval is numerator/denominator seconds per
    // frame, so the rate is denominator / numerator in integer division: 1/30 gives 30, and
    // 1001/30000 gives 29.
    for (iv.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0; ++iv.index) {
        if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (iv.discrete.numerator) rates.append(int(iv.discrete.denominator / iv.discrete.numerator));
        } else {
            // A continuous or stepwise range: its slowest and fastest ends, and the common rates between.
            const auto& s = iv.stepwise;
            // In a range, the longest interval (max) is the slowest rate and the shortest (min) is
            // the fastest; a zero numerator falls back to 1 and 30. Example: 1/5 to 1/30 s yields
            // 5, 10, 15, 20, 25 and 30.
            const int slow = s.max.numerator ? int(s.max.denominator / s.max.numerator) : 1;
            const int fast = s.min.numerator ? int(s.min.denominator / s.min.numerator) : 30;
            for (int r : {slow, 5, 10, 15, 20, 25, 30, fast}) {
                if (r >= slow && r <= fast && !rates.contains(r)) rates.append(r);
            }
            // A range type is reported once, at index 0, so there is no further index to ask for.
            break;
        }
    }
    // An interval longer than a second rounds to rate 0 (2/1 gives 1/2 = 0), so such rates are
    // dropped. The list is then sorted and de-duplicated, so callers get ascending, unique rates.
    rates.removeAll(0);
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    return rates;
}

QList<CameraMode> enumerateModes(int fd)
{
    QList<CameraMode> modes;
    v4l2_fmtdesc fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Enumerates until the ioctl fails. Each format lists its sizes and each size lists its rates,
    // so every discrete size of every format becomes one mode.
    for (fmt.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &fmt) == 0; ++fmt.index) {
        v4l2_frmsizeenum fs{};
        fs.pixel_format = fmt.pixelformat;
        for (fs.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) == 0; ++fs.index) {
            QList<QSize> sizes;
            if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.append(QSize(int(fs.discrete.width), int(fs.discrete.height)));
            } else {
                // A range of sizes: the one we want when it lies inside, and the largest.
                const auto& s = fs.stepwise;
                if (352 >= int(s.min_width) && 352 <= int(s.max_width) && 288 >= int(s.min_height) &&
                    288 <= int(s.max_height))
                    sizes.append(QSize(352, 288));
                sizes.append(QSize(int(s.max_width), int(s.max_height)));
            }
            for (const QSize& size : sizes)
                modes.append({fmt.pixelformat, size.width(), size.height(),
                              frameRates(fd, fmt.pixelformat, size.width(), size.height())});
            // A stepwise or continuous size range is a single entry at index 0, so the size loop
            // stops after it.
            if (fs.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
        }
    }
    return modes;
}

} // namespace

CameraChoice chooseCameraMode(const QList<CameraMode>& modes, int width, int height, int rate)
{
    // With no modes (the probe failed or found none), the caller's size and rate are passed
    // through with an empty format, which leaves the format to the camera.
    if (modes.isEmpty()) return {QString(), width, height, rate};

    // Orders modes by area, smaller first, and at equal area by formatRank. It is used once to
    // find the smallest mode that is large enough, and once with its arguments swapped to find the
    // largest.
    auto better = [](const CameraMode& a, const CameraMode& b) {
        const qint64 areaA = qint64(a.width) * a.height, areaB = qint64(b.width) * b.height;
        if (areaA != areaB) return areaA < areaB;
        return formatRank(a.fourcc) < formatRank(b.fourcc);
    };
    const CameraMode* best = nullptr;
    // The size asked for, in the best format it comes in.
    for (const CameraMode& m : modes) {
        // Among exact-size matches, a later mode replaces the best one only if its rank is
        // strictly lower, so ties keep enumeration order.
        if (m.width == width && m.height == height &&
            (!best || formatRank(m.fourcc) < formatRank(best->fourcc)))
            best = &m;
    }
    // Else the smallest size that holds it, scaled down on our side.
    if (!best) {
        for (const CameraMode& m : modes) {
            // Example: 640x480 is asked for, and the camera offers 800x600 YUYV and 1280x720
            // MJPEG. Both hold the picture, and the smaller area wins, so 800x600 YUYV is chosen
            // even though MJPEG ranks higher.
            if (m.width >= width && m.height >= height && (!best || better(m, *best))) best = &m;
        }
    }
    // Else the largest the camera has.
    if (!best) {
        for (const CameraMode& m : modes) {
            // better(*best, m) holds when m has the larger area, or the same area in a better
            // format, so the largest size is kept in its best format.
            if (!best || better(*best, m)) best = &m;
        }
    }
    // best cannot be null here: modes is not empty, and the last loop takes any mode.
    return {inputFormatName(best->fourcc), best->width, best->height, pickRate(*best, rate)};
}

std::optional<CameraInfo> probeCamera(const QString& device)
{
    // Opened non-blocking so the probe cannot hang on the device; every path after a successful
    // open closes the descriptor before returning.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<CameraInfo> info;
    v4l2_capability cap{};
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
        // When the driver sets V4L2_CAP_DEVICE_CAPS, device_caps describes this node alone, while
        // capabilities covers the whole physical device.
        const quint32 caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        // Cameras also have metadata nodes, which have no capture capability.
        if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
            // The card name is a fixed-size byte array that need not end in a zero byte, hence the
            // bounded length.
            info = CameraInfo{
                device,
                QString::fromUtf8(reinterpret_cast<const char*>(cap.card),
                                  int(qstrnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card))),
                enumerateModes(fd)};
        }
    }
    ::close(fd);
    return info;
}

QList<CameraInfo> listCameras(const QString& devDir)
{
    // Only names that are exactly "video" followed by digits match. QDir::System is needed because
    // device nodes are not regular files.
    static const QRegularExpression videoNode(QStringLiteral("^video(\\d+)$"));
    QList<QPair<int, QString>> nodes;
    const QStringList names = QDir(devDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const auto m = videoNode.match(name);
        if (m.hasMatch()) nodes.append({m.captured(1).toInt(), devDir + QLatin1Char('/') + name});
    }
    // Pairs sort by the captured number first, so video2 comes before video10, which plain name
    // order would reverse.
    std::sort(nodes.begin(), nodes.end());
    QList<CameraInfo> cameras;
    for (const auto& node : nodes) {
        if (auto info = probeCamera(node.second)) cameras.append(*info);
    }
    return cameras;
}

} // namespace video
