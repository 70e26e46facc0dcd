#pragma once

#include "device_choice.h"

// The camera and microphone as the program keeps them: the command line's --camera and --microphone
// when given, else the settings profile's "capture" section ("device", "audio"; "auto" when missing).
// A choice made in the source dialog is written to the settings.
class SettingsDeviceChoice : public video::DeviceChoice
{
public:
    QString camera() const override;
    QString microphone() const override;
    void keepCamera(const QString& device) override;
    void keepMicrophone(const QString& device) override;

    // Tells the capture library to keep its devices here; the program's one store, made at the first call.
    static void Use();
};
