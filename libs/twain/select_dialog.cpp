/*
 * Shows the source manager's scanner list and lets the user pick one. The lister is called again
 * on each refresh, so "Search again" picks up scanners that appeared meanwhile. Row i of the list
 * stands for m_devices[i], except the disabled placeholder row added when nothing was found.
 * Accepting copies the current row's device into m_chosen, which chosen() returns.
 */
#include "select_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SelectDialog::SelectDialog(Lister lister, const QByteArray& preselect, QWidget* parent)
    : QDialog(parent), m_lister(std::move(lister))
{
    setObjectName(QStringLiteral("SelectSourceDialog"));
    setWindowTitle(QStringLiteral("Select Source"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Sources:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("sourceList"));
    m_list->setMinimumWidth(360);
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(this);
    m_select = buttons->addButton(QStringLiteral("Select"), QDialogButtonBox::AcceptRole);
    m_select->setObjectName(QStringLiteral("selectButton"));
    QPushButton* search = buttons->addButton(QStringLiteral("Search again"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &SelectDialog::acceptChoice);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Keeps the scanner the user had highlighted across the new search; with no valid row the
    // refresh falls back to the first scanner found.
    connect(search, &QPushButton::clicked, this, [this] {
        const int row = m_list->currentRow();
        refresh(row >= 0 && row < int(m_devices.size()) ? m_devices[std::size_t(row)].name : QByteArray());
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &SelectDialog::acceptChoice);
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_select->setEnabled(row >= 0); });
    refresh(preselect);
}

QString SelectDialog::describe(const SaneDeviceInfo& device)
{
    // Vendor and model joined and trimmed: an empty vendor and model "X" give " X", then "X", so
    // the entry reads "X (name)"; with both empty only the name is shown.
    const QString product = QStringLiteral("%1 %2")
                                .arg(QString::fromUtf8(device.vendor), QString::fromUtf8(device.model))
                                .trimmed();
    const QString name = QString::fromUtf8(device.name);
    return product.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(product, name);
}

void SelectDialog::refresh(const QByteArray& preselect)
{
    m_devices = m_lister();
    m_list->clear();
    // The first scanner is current unless the preselected name is found later in the loop; -1 when
    // the list is empty, which also keeps Select disabled.
    int current = m_devices.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        m_list->addItem(describe(m_devices[i]));
        if (m_devices[i].name == preselect) current = int(i);
    }
    if (m_devices.empty()) {
        auto* none = new QListWidgetItem(QStringLiteral("No scanner was found."), m_list);
        none->setFlags(Qt::NoItemFlags);
    }
    m_list->setCurrentRow(current);
    m_select->setEnabled(current >= 0);
}

void SelectDialog::acceptChoice()
{
    const int row = m_list->currentRow();
    // Rejects the placeholder row and an empty selection, so m_chosen only ever holds a listed
    // device.
    if (row < 0 || row >= int(m_devices.size())) return;
    m_chosen = m_devices[std::size_t(row)];
    accept();
}
