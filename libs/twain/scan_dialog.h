#pragma once

#include "sane_device.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The data source's own interface: the scanner, its resolution, colour or grey, Scan and Cancel.
// It never closes itself: Cancel and the window's close button ask the source, which asks the
// application to close it (and so this dialog).
class ScanDialog : public QDialog
{
public:
    struct Hooks
    {
        // The user chose another scanner; returns an error text, empty when it opened.
        std::function<QString(const SaneDeviceInfo&)> chooseDevice;
        std::function<void()> scan;
        std::function<void()> cancel;
    };

    ScanDialog(std::vector<SaneDeviceInfo> devices, SaneDevice& device, Hooks hooks);

    // The mode (a SANE mode name, empty to leave the device's) and resolution (0 likewise) chosen.
    QString chosenMode() const;
    int chosenResolution() const;

    // While scanning only Cancel works; the status line says what happens.
    void setBusy(bool busy, const QString& status);

protected:
    void reject() override;

private:
    void loadOptions();
    void deviceChosen(int index);

    std::vector<SaneDeviceInfo> m_devices;
    SaneDevice& m_device;
    Hooks m_hooks;
    QComboBox* m_deviceBox = nullptr;
    QComboBox* m_resolutionBox = nullptr;
    QComboBox* m_colorBox = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_scan = nullptr;
    QPushButton* m_cancel = nullptr;
};
