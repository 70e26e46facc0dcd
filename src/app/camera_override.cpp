/*
 * Keeps the command-line camera and microphone overrides in two strings behind one mutex; each
 * getter returns its string read under that lock.
 */
#include "camera_override.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex mutex;
QString device;
QString microphone;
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

QString MicrophoneOverride()
{
    QMutexLocker lock(&mutex);
    return microphone;
}

void SetMicrophoneOverride(const QString& source)
{
    QMutexLocker lock(&mutex);
    microphone = source;
}
