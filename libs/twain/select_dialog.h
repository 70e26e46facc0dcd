#pragma once

#include "sane_device.h"

#include <QDialog>

#include <functional>
#include <vector>

class QListWidget;
class QPushButton;

// The source manager's "Select Source" dialog: the scanners SANE finds, one to choose.
class SelectDialog : public QDialog
{
public:
    using Lister = std::function<std::vector<SaneDeviceInfo>()>;

    SelectDialog(Lister lister, const QByteArray& preselect, QWidget* parent);

    // The chosen device, valid after the dialog was accepted.
    const SaneDeviceInfo& chosen() const { return m_chosen; }

    // What a scanner looks like in the list: "Vendor Model (name)".
    static QString describe(const SaneDeviceInfo& device);

private:
    void refresh(const QByteArray& preselect);
    void acceptChoice();

    Lister m_lister;
    std::vector<SaneDeviceInfo> m_devices;
    SaneDeviceInfo m_chosen;
    QListWidget* m_list = nullptr;
    QPushButton* m_select = nullptr;
};
