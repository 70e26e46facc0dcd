#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace video {

// One way a V4L2 camera can deliver pictures: a pixel format at a size with its frame rates.
struct CameraMode
{
    quint32 fourcc = 0; // V4L2 pixel format, e.g. 'MJPG', 'YUYV'
    int width = 0;
    int height = 0;
    QList<int> rates; // whole frames per second the camera offers at this size; empty when unknown
};

// A camera found on the system.
struct CameraInfo
{
    QString device; // "/dev/video0"
    QString name;   // the driver's card name, "USB Camera"
    QList<CameraMode> modes;
};

// What to ask libavdevice's v4l2 input for.
struct CameraChoice
{
    QString inputFormat; // "mjpeg", "yuyv422" or empty for the camera's default
    int width = 0;       // 0: leave the size to the camera
    int height = 0;
    int rate = 0; // 0: leave the rate to the camera
    bool mjpeg() const { return inputFormat == QLatin1String("mjpeg"); }
};

constexpr quint32 fourccOf(char a, char b, char c, char d)
{
    return quint32(quint8(a)) | quint32(quint8(b)) << 8 | quint32(quint8(c)) << 16 | quint32(quint8(d)) << 24;
}
constexpr quint32 kFourccMjpeg = fourccOf('M', 'J', 'P', 'G');
constexpr quint32 kFourccJpeg = fourccOf('J', 'P', 'E', 'G');
constexpr quint32 kFourccYuyv = fourccOf('Y', 'U', 'Y', 'V');

// Chooses the camera's mode for pictures of width x height at `rate`: MJPEG at that size when offered
// (it records without re-encoding), else YUYV at that size, else any format at that size, else the
// smallest larger size (MJPEG first), else the largest size there is. The rate is the smallest offered
// one at or above `rate`, else the highest offered.
CameraChoice chooseCameraMode(const QList<CameraMode>& modes, int width, int height, int rate);

// Asks the device what it is and what it offers; nothing when it is no video capture device.
std::optional<CameraInfo> probeCamera(const QString& device);

// The video capture devices under `devDir` ("video0", "video1" ... in number order), probed.
QList<CameraInfo> listCameras(const QString& devDir = QStringLiteral("/dev"));

} // namespace video
