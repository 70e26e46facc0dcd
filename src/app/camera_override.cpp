#include "camera_override.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex mutex;
QString device;
} // namespace

QString CameraOverride()
{
    QMutexLocker lock(&mutex);
    return device;
}

void SetCameraOverride(const QString& d)
{
    QMutexLocker lock(&mutex);
    device = d;
}
