/*
 * Supplies the camera and microphone choices from an override when one is set, and otherwise from
 * the capture section of the settings, defaulting to "auto". Choices are stored back into that
 * section.
 */
#include "settings_device_choice.h"

#include "app_profiles.h"
#include "camera_override.h"

QString SettingsDeviceChoice::camera() const
{
    const QString over = CameraOverride();
    return over.isEmpty() ? SettingString("capture", "device", "auto") : over;
}

QString SettingsDeviceChoice::microphone() const
{
    const QString over = MicrophoneOverride();
    return over.isEmpty() ? SettingString("capture", "audio", "auto") : over;
}

void SettingsDeviceChoice::keepCamera(const QString& device)
{
    SettingsProfile().WriteProfileString("capture", "device", device);
}

void SettingsDeviceChoice::keepMicrophone(const QString& device)
{
    SettingsProfile().WriteProfileString("capture", "audio", device);
}

void SettingsDeviceChoice::Use()
{
    // A single static instance lives for the whole program, so the pointer handed to
    // SetDeviceChoice stays valid.
    static SettingsDeviceChoice choice;
    video::SetDeviceChoice(&choice);
}
