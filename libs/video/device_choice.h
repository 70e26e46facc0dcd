#pragma once

#include <QString>

#include <utility>

namespace video {

// Where the camera and the microphone to open are kept. The program using the library keeps them (in
// its settings, or from its command line) and tells the library through one of these: the library reads
// them when a capture window is made, and keeps the choice made in its source dialog through it.
class DeviceChoice
{
public:
    virtual ~DeviceChoice() = default;
    // "auto" (or empty), "test", "none", a device path, a device number or a camera's name as listed.
    virtual QString camera() const = 0;
    // "auto" (or empty), "test", "none", "pulse:NAME", "alsa:DEVICE" or a PulseAudio source's name.
    virtual QString microphone() const = 0;
    virtual void keepCamera(const QString& device) = 0;
    virtual void keepMicrophone(const QString& device) = 0;
};

// Devices named once, and a dialog's choice kept only in memory: for tools, benchmarks and tests.
class FixedDeviceChoice : public DeviceChoice
{
public:
    explicit FixedDeviceChoice(QString camera, QString microphone = QStringLiteral("none"))
        : m_camera(std::move(camera)), m_microphone(std::move(microphone))
    {}
    QString camera() const override { return m_camera; }
    QString microphone() const override { return m_microphone; }
    void keepCamera(const QString& device) override { m_camera = device; }
    void keepMicrophone(const QString& device) override { m_microphone = device; }

private:
    QString m_camera, m_microphone;
};

// Tells the library where the choice is kept; not owned, and it must outlive every capture window.
// Without one (or after a null), both are "auto" and the source dialog's choice holds only for the
// window it was made in. Any thread.
void SetDeviceChoice(DeviceChoice* choice);

// The camera and microphone settings in force, "auto" when nobody keeps them.
QString ChosenCamera();
QString ChosenMicrophone();
void KeepChosenCamera(const QString& device);
void KeepChosenMicrophone(const QString& device);

} // namespace video
