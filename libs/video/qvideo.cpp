/*
 * Implements the capture library's calls on top of CaptureWindow, plus the rule that turns a
 * camera setting into a device path. CreateCaptureWindow resolves the kept camera setting and
 * lists cameras only when the setting may need names. It makes no window for a device that
 * resolves to nothing or does not exist, and gives the window the resolved microphone. The other
 * calls return 0 for a null window, turn 0/1 flags into bool and forward to the window.
 * ShowSourceDialog stores the dialog's camera and microphone choices and applies them to the
 * window.
 */
#include "qvideo.h"

#include "capture_source_db.h"
#include "capture_window.h"
#include "device_choice.h"

#include <QFile>

namespace video {

// Keywords match case-insensitively and are checked first, so a camera literally named "auto",
// "none" or "test" cannot be chosen by name. A path starting with '/' is returned without checking
// that it exists. Camera names are compared exactly, with case.
QString ResolveCaptureDevice(const QString& setting, const QList<CameraInfo>& cameras)
{
    const QString s = setting.trimmed();
    if (s.isEmpty() || s.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return cameras.isEmpty() ? QString() : cameras.first().device;
    if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return {};
    if (s.compare(QLatin1String("test"), Qt::CaseInsensitive) == 0) return QStringLiteral("test");
    if (s.startsWith(QLatin1Char('/'))) return s;
    bool isNumber = false;
    const int number = s.toInt(&isNumber);
    // "2" gives "/dev/video2". "-1" parses as a number but fails the check, so it is looked up as
    // a camera name.
    if (isNumber && number >= 0) return QStringLiteral("/dev/video%1").arg(number);
    for (const CameraInfo& c : cameras) {
        if (c.name == s) return c.device;
    }
    return {};
}

} // namespace video

CaptureWindow* CreateCaptureWindow(const char*, quint32 style, int x, int y, int width, int height,
                                   QWidget* parent, int, const quint32*)
{
    const QString setting = video::ChosenCamera();
    // Listing probes every video node; "test" and "none" need no look.
    const bool needsList = setting.trimmed().compare(QLatin1String("test"), Qt::CaseInsensitive) != 0 &&
                           setting.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) != 0 &&
                           !setting.trimmed().startsWith(QLatin1Char('/'));
    const QString device =
        video::ResolveCaptureDevice(setting, needsList ? video::listCameras() : QList<video::CameraInfo>{});
    // "test" has no device node to check. Every other result, including a path given directly,
    // must exist on disk or no window is made.
    if (device.isEmpty() || (device != QLatin1String("test") && !QFile::exists(device))) return nullptr;
    auto* window = new CaptureWindow(parent, device);
    window->setSoundDevice(video::ResolveSoundDevice(video::ChosenMicrophone()));
    // A zero or negative size keeps the window's own size and only places it.
    if (width > 0 && height > 0)
        window->setGeometry(x, y, width, height);
    else
        window->move(x, y);
    if (style & kCapStyleVisible) window->show();
    return window;
}

int DestroyCaptureWindow(CaptureWindow* window)
{
    delete window;
    // Deleting null does nothing; only the pointer's value is tested afterwards, so null gives 0.
    return window ? 1 : 0;
}

int ConnectSource(CaptureWindow* window, int flag)
{
    if (!window) return 0;
    window->connectSource(flag != 0);
    return 1;
}

int HasSourceDialog(CaptureWindow* window)
{
    return window ? 1 : 0;
}

int ShowSourceDialog(CaptureWindow* window)
{
    if (!window) return 0;
    CaptureSource_db dialog(window, window->device(), video::listCameras(),
                            video::ChosenMicrophone(), video::ListMicrophones());
    if (dialog.exec() != QDialog::Accepted) return 0;
    const QString chosen = dialog.chosenDevice();
    video::KeepChosenCamera(chosen);
    // Accepting the dialog with the current camera leaves the window's device as it is. The
    // microphone is applied again either way.
    if (chosen != window->device()) window->setDevice(chosen);
    video::KeepChosenMicrophone(dialog.chosenMicrophone());
    window->setSoundDevice(video::ResolveSoundDevice(dialog.chosenMicrophone()));
    return 1;
}

int SetDisplayFlag(CaptureWindow* window, int flag)
{
    if (!window) return 0;
    window->setDisplayFlag(flag != 0);
    return 1;
}

int SetCaptureFlag(CaptureWindow* window, int flag)
{
    if (!window) return 0;
    window->setCaptureFlag(flag != 0);
    return 1;
}

int GrabFrameToFile(CaptureWindow* window, const QString& path)
{
    return window && window->grabFrameToFile(path) ? 1 : 0;
}

int SetCaptureRate(CaptureWindow* window, int framesPerSecond)
{
    // Zero and negative rates are refused before the window sees them.
    if (!window || framesPerSecond <= 0) return 0;
    window->setCaptureRate(framesPerSecond);
    return 1;
}

int StopCapture(CaptureWindow* window)
{
    if (!window) return 0;
    window->stopCapture();
    return 1;
}

int FreezeDisplay(CaptureWindow* window, int flag)
{
    if (!window) return 0;
    window->freezeDisplay(flag != 0);
    return 1;
}

int SetCaptureSize(CaptureWindow* window, int width, int height)
{
    return window && window->setCaptureSize(width, height) ? 1 : 0;
}

int StartCapture(CaptureWindow* window, int framesPerSecond)
{
    return window && window->startCapture(framesPerSecond) ? 1 : 0;
}
