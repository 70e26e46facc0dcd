/*
 * Builds the scan window: device, resolution and colour combo boxes, a status line, a busy
 * indicator and Scan and Cancel buttons. Options are read from a SaneDevice the dialog only refers
 * to. User actions go out through Hooks, so opening, scanning and cancelling happen in the source.
 * The dialog reloads its options after a device change and shows busy states only when setBusy is
 * called.
 */
#include "scan_dialog.h"

#include "select_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ScanDialog::ScanDialog(std::vector<SaneDeviceInfo> devices, SaneDevice& device, Hooks hooks)
    : QDialog(nullptr), m_devices(std::move(devices)), m_device(device), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("ScanDialog"));
    setWindowTitle(QStringLiteral("Scan"));
    // The dialog is not deleted when closed; its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The device in use heads the list even when SANE did not list it (a name typed elsewhere).
    const bool listed = std::any_of(m_devices.begin(), m_devices.end(),
                                    [&](const SaneDeviceInfo& d) { return d.name == m_device.name(); });
    // The added entry has only a name, so its vendor, model and type are empty.
    if (!listed) m_devices.insert(m_devices.begin(), SaneDeviceInfo{m_device.name(), {}, {}, {}});

    m_deviceBox = new QComboBox(this);
    m_deviceBox->setObjectName(QStringLiteral("deviceBox"));
    for (const SaneDeviceInfo& d : m_devices) {
        m_deviceBox->addItem(SelectDialog::describe(d));
        // The box starts on the entry matching the device in use.
        if (d.name == m_device.name()) m_deviceBox->setCurrentIndex(m_deviceBox->count() - 1);
    }
    m_resolutionBox = new QComboBox(this);
    m_resolutionBox->setObjectName(QStringLiteral("resolutionBox"));
    m_colorBox = new QComboBox(this);
    m_colorBox->setObjectName(QStringLiteral("colorBox"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Scanner:"), m_deviceBox);
    form->addRow(QStringLiteral("Resolution:"), m_resolutionBox);
    form->addRow(QStringLiteral("Colours:"), m_colorBox);

    m_status = new QLabel(this);
    m_progress = new QProgressBar(this);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    m_progress->setRange(0, 0);
    m_progress->hide();

    m_scan = new QPushButton(QStringLiteral("Scan"), this);
    m_scan->setObjectName(QStringLiteral("scanButton"));
    m_scan->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_scan);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    connect(m_scan, &QPushButton::clicked, this, [this] {
        if (m_hooks.scan) m_hooks.scan();
    });
    connect(m_cancel, &QPushButton::clicked, this, &ScanDialog::reject);
    // activated fires only on a user's choice, not for setCurrentIndex during construction.
    connect(m_deviceBox, &QComboBox::activated, this, &ScanDialog::deviceChosen);
    loadOptions();
}

void ScanDialog::loadOptions()
{
    m_resolutionBox->clear();
    const int current = m_device.resolution();
    for (int dpi : m_device.resolutions()) {
        // Each entry stores its dpi as data, which chosenResolution returns: "300 dpi" carries
        // 300.
        m_resolutionBox->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
        if (dpi == current) m_resolutionBox->setCurrentIndex(m_resolutionBox->count() - 1);
    }
    m_resolutionBox->setEnabled(m_resolutionBox->count() > 0);

    m_colorBox->clear();
    const QString color = m_device.colorMode();
    const QString gray = m_device.grayMode();
    if (!color.isEmpty()) m_colorBox->addItem(QStringLiteral("Colour"), color);
    // Either mode may be missing; an empty box is disabled below.
    if (!gray.isEmpty()) m_colorBox->addItem(QStringLiteral("Grey"), gray);
    // Start from the device's own mode when it is one of the two, colour otherwise.
    const int index = m_colorBox->findData(m_device.mode());
    // When the device's mode matches neither entry, the first entry is used; it is colour when the
    // device offers it.
    m_colorBox->setCurrentIndex(index >= 0 ? index : 0);
    m_colorBox->setEnabled(m_colorBox->count() > 0);
    // Scanning is possible only while a device is open.
    m_scan->setEnabled(m_device.isOpen());
}

void ScanDialog::deviceChosen(int index)
{
    // Out-of-range indexes and reselecting the device in use do nothing.
    if (index < 0 || index >= int(m_devices.size()) || m_devices[std::size_t(index)].name == m_device.name())
        return;
    const QString error =
        m_hooks.chooseDevice ? m_hooks.chooseDevice(m_devices[std::size_t(index)]) : QString();
    // An empty error clears the status line. The reload shows whichever device ended up open,
    // which may be the previous one.
    m_status->setText(error);
    loadOptions();
}

QString ScanDialog::chosenMode() const
{
    return m_colorBox->currentData().toString();
}

int ScanDialog::chosenResolution() const
{
    // With no entries the data is invalid and toInt gives 0.
    return m_resolutionBox->currentData().toInt();
}

void ScanDialog::setBusy(bool busy, const QString& status)
{
    m_deviceBox->setEnabled(!busy);
    // When busy ends, a box is enabled again only if it has entries.
    m_resolutionBox->setEnabled(!busy && m_resolutionBox->count() > 0);
    m_colorBox->setEnabled(!busy && m_colorBox->count() > 0);
    m_scan->setEnabled(!busy && m_device.isOpen());
    m_progress->setVisible(busy);
    m_status->setText(status);
}

// This does not call QDialog::reject, so the dialog stays open until the source deletes it.
void ScanDialog::reject()
{
    // Escape, Cancel and the close button: the source decides (stop the scan, or ask to be closed).
    if (m_hooks.cancel) m_hooks.cancel();
}
