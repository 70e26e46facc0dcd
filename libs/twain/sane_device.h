#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sane/sane.h>

#include <optional>
#include <vector>

// A scanner as SANE lists it.
struct SaneDeviceInfo
{
    QByteArray name; // what sane_open takes, e.g. "test:0"
    QByteArray vendor;
    QByteArray model;
    QByteArray type;
};

// The devices SANE finds now (local and network). SANE must be initialised.
std::vector<SaneDeviceInfo> ListSaneDevices();

// A short readable text for a SANE status.
QString SaneStatusText(SANE_Status status);

// One open SANE device and the few options a simple scan needs (mode and resolution).
class SaneDevice
{
public:
    SaneDevice() = default;
    ~SaneDevice();
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;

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
