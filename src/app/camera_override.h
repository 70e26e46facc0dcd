#pragma once

#include <QString>

// The camera named on the command line (--camera DEVICE: "test", "/dev/video0", "none" ...), which
// takes the place of the settings profile's "capture"/"device". Empty when none was given.
// Safe to call from any thread.
QString CameraOverride();
void SetCameraOverride(const QString& device);

// The microphone named on the command line (--microphone SOURCE: "test", "none", "pulse" ...), which
// takes the place of the settings profile's "capture"/"audio". Empty when none was given.
QString MicrophoneOverride();
void SetMicrophoneOverride(const QString& source);
