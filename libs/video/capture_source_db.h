#pragma once

#include "v4l2_camera.h"

#include <QDialog>

class QListWidget;

// The capture library's own camera dialog: the cameras found and the built-in test pattern, the
// current one selected. Accepting gives the chosen device.
class CaptureSource_db : public QDialog
{
    Q_OBJECT

public:
    CaptureSource_db(QWidget* parent, const QString& current, const QList<video::CameraInfo>& cameras);

    QString chosenDevice() const;

private:
    QListWidget* m_list;
};
