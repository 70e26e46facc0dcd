/*
 * Builds the source dialog as two lists, cameras above microphones, where each item keeps its
 * device string under Qt::UserRole and the item matching the current setting starts selected.
 * chosenDevice and chosenMicrophone read that string back from whichever item is selected when the
 * dialog closes.
 */
#include "capture_source_db.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CaptureSource_db::CaptureSource_db(QWidget* parent, const QString& current,
                                   const QList<video::CameraInfo>& cameras, const QString& currentMicrophone,
                                   const QList<video::MicrophoneInfo>& microphones)
    : QDialog(parent), m_list(new QListWidget(this)), m_microphones(new QListWidget(this))
{
    m_list->setObjectName(QStringLiteral("cameras"));
    m_microphones->setObjectName(QStringLiteral("microphones"));
    setWindowTitle(tr("Video Source"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(cameras.isEmpty() ? tr("No camera was found. Choose the test pattern, or "
                                                        "plug in a camera and open this dialog again.")
                                                   : tr("Choose the camera:"),
                                 this));
    // The camera match is exact and case-sensitive. If two items carry the same device, the later
    // one ends up selected.
    auto add = [this, &current](const QString& text, const QString& device) {
        auto* item = new QListWidgetItem(text, m_list);
        item->setData(Qt::UserRole, device);
        if (device == current) m_list->setCurrentItem(item);
    };
    for (const video::CameraInfo& c : cameras)
        add(QStringLiteral("%1 (%2)").arg(c.name.isEmpty() ? tr("Camera") : c.name, c.device), c.device);
    // The test pattern is always added last, so the list is never empty even when no camera was
    // found.
    add(tr("Test pattern (colour bars and a clock)"), QStringLiteral("test"));
    // With no match, the first row is selected: the first camera found, or the test pattern when
    // there is none.
    if (!m_list->currentItem()) m_list->setCurrentRow(0);
    layout->addWidget(m_list);

    layout->addWidget(new QLabel(tr("Record sound from:"), this));
    auto addMicrophone = [this, &currentMicrophone](const QString& text, const QString& device) {
        auto* item = new QListWidgetItem(text, m_microphones);
        item->setData(Qt::UserRole, device);
        // Unlike the camera match, this one ignores case and surrounding spaces, so a setting of "
        // AUTO " selects "Default microphone".
        if (device.compare(currentMicrophone.trimmed(), Qt::CaseInsensitive) == 0)
            m_microphones->setCurrentItem(item);
    };
    addMicrophone(tr("Default microphone"), QStringLiteral("auto"));
    for (const video::MicrophoneInfo& m : microphones)
        addMicrophone(m.name, m.device);
    addMicrophone(tr("No sound"), QStringLiteral("none"));
    // The extra entry keeps the setting exactly as given (untrimmed), so accepting the dialog
    // hands it back unchanged.
    if (!m_microphones->currentItem()) {
        // A microphone that is not here now stays chosen until the user picks another.
        addMicrophone(tr("%1 (not found)").arg(currentMicrophone), currentMicrophone);
    }
    layout->addWidget(m_microphones);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking accepts the dialog only in the camera list; the microphone list needs OK.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString CaptureSource_db::chosenDevice() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString CaptureSource_db::chosenMicrophone() const
{
    const QListWidgetItem* item = m_microphones->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QStringLiteral("auto");
}
