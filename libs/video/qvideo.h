#pragma once

#include "avi_recorder.h"
#include "v4l2_camera.h"

#include <QString>
#include <QtGlobal>

class CaptureWindow;
class QWidget;

// The capture library: one capture window per camera view, made and driven by these calls. Every call
// takes the capture window first and does nothing (returning 0) for a null window. Flags are 0 or 1.
// Call from the user-interface thread.

// Notices the capture window posts to its parent widget (WindowMessage, libs/winmsg/window_message.h).
// Recording ended carries wParam = frames written (0: nothing was recorded and no file is left),
// lParam = the reason (video::RecordEnd) and text = the file recorded into.
constexpr int kCapNoticeRecordBegan = 0x4028;
constexpr int kCapNoticeRecordEnded = 0x402A;
constexpr int kCapNoticeTakePicture = 0x402B;

// The window style bit that makes the window visible at once.
constexpr quint32 kCapStyleVisible = 0x10000000;

// A capture window for the camera the program keeps (video::SetDeviceChoice; "auto" when it keeps none),
// with the microphone it keeps, or null when that names no camera: "none", "auto" with no camera found, a device
// that is not there. The name and the five-word parameter block are accepted and not used.
CaptureWindow* CreateCaptureWindow(const char* name, quint32 style, int x, int y, int width, int height,
                                   QWidget* parent, int id, const quint32* params);
int DestroyCaptureWindow(CaptureWindow* window);
// 0 releases the camera (another program may take it), 1 takes it again.
int ConnectSource(CaptureWindow* window, int flag);
int HasSourceDialog(CaptureWindow* window);
// The modal dialog choosing the camera; the choice is kept in the settings ("capture"/"device").
int ShowSourceDialog(CaptureWindow* window);
// 1 draws the running recording's counts over the picture.
int SetDisplayFlag(CaptureWindow* window, int flag);
// 1 allows the next StartCapture.
int SetCaptureFlag(CaptureWindow* window, int flag);
// Writes the picture shown as a 24-bit BMP; 0 (and no file) when there is no picture yet.
int GrabFrameToFile(CaptureWindow* window, const QString& path);
int SetCaptureRate(CaptureWindow* window, int framesPerSecond);
int StopCapture(CaptureWindow* window);
// 1 freezes the picture (the last one stays; nothing is converted for display), 0 lets it run.
int FreezeDisplay(CaptureWindow* window, int flag);
// Only 352 x 288 is offered.
int SetCaptureSize(CaptureWindow* window, int width, int height);
// Records into the capture file at the rate, MJPEG in AVI at a constant frame rate. Notices: recording
// began once the first frame is written, recording ended once the file is closed (also when the
// camera goes away, the disk fills, or the start is refused).
int StartCapture(CaptureWindow* window, int framesPerSecond);

namespace video {

// The camera a setting names: "test"; a device path; "auto" (or empty) for the first camera found;
// a camera's name as listed; "none". Empty when it names no camera.
QString ResolveCaptureDevice(const QString& setting, const QList<CameraInfo>& cameras);

} // namespace video
