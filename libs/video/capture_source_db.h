#pragma once

#include "sound_source.h"
#include "v4l2_camera.h"

#include <QDialog>

class QListWidget;

// The capture library's own device dialog: the cameras found and the built-in test pattern, and below
// them the microphones found ("Default microphone", each one found, the test beeps, "No sound"), the
// current ones selected. Accepting gives the chosen camera and microphone.
class CaptureSource_db : public QDialog
{
    Q_OBJECT

public:
    CaptureSource_db(QWidget* parent, const QString& current, const QList<video::CameraInfo>& cameras,
                     const QString& currentMicrophone = QStringLiteral("auto"),
                     const QList<video::MicrophoneInfo>& microphones = {});

    QString chosenDevice() const;
    // The microphone setting chosen: "auto", "none", "test", "pulse:NAME" ...
    QString chosenMicrophone() const;

private:
    QListWidget* m_list;
    QListWidget* m_microphones;
};
