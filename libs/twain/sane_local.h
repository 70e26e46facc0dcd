#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "sane_device.h"

#include <sane/sane.h>

#include <optional>
#include <vector>

// The devices SANE finds now (local and network). SANE must be initialised in this process.
std::vector<SaneDeviceInfo> ListLocalSaneDevices();

// One SANE device opened in this process and the few options a simple scan needs (mode and
// resolution). Only the scanner session process uses it; the source talks to that process.
class SaneLocalDevice
{
public:
    SaneLocalDevice() = default;
    ~SaneLocalDevice();
    SaneLocalDevice(const SaneLocalDevice&) = delete;
    SaneLocalDevice& operator=(const SaneLocalDevice&) = delete;

    SANE_Status open(const QByteArray& name);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    SANE_Handle handle() const { return m_handle; }
    const QByteArray& name() const { return m_name; }

    // The scan modes the device offers ("Color", "Gray", "Lineart" ...) and the current one.
    QStringList modes() const;
    QString mode() const;
    bool setMode(const QString& mode);
    // The colour and grey modes among modes(), or empty when the device has none.
    QString colorMode() const;
    QString grayMode() const;

    // Resolutions in dots per inch that make sense to offer, and the current one (0 when unknown).
    std::vector<int> resolutions() const;
    int resolution() const;
    bool setResolution(int dpi);

    // True when the device feeds sheets (an automatic document feeder is the chosen source).
    bool feedsSheets() const;

private:
    int findOption(const char* name) const;
    const SANE_Option_Descriptor* descriptor(int option) const;
    std::optional<double> number(const char* name) const;
    bool setNumber(const char* name, double value);
    QString string(const char* name) const;
    bool setString(const char* name, const QString& value);

    SANE_Handle m_handle = nullptr;
    QByteArray m_name;
};
