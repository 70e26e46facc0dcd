/*
 * Shows the SMTP settings read from a file and writes them back on OK. load fills the widgets from
 * SmtpSettings::Load, and settings reads the widgets back into an SmtpSettings. save checks the
 * sender's address and the host before calling SmtpSettings::Save, and accepts the dialog only
 * when the save succeeded.
 */
#include "server_dialog.h"

#include "mail_message.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct SecurityChoice
{
    SmtpSecurity security;
    const char* label;
    int port; // the usual port of that kind
};
// The order here is the combo box's order: item i means kChoices[i] in load, securityChanged and
// settings alike.
constexpr SecurityChoice kChoices[] = {
    {SmtpSecurity::StartTls, "STARTTLS (port 587)", 587},
    {SmtpSecurity::Tls, "SSL/TLS (port 465)", 465},
    {SmtpSecurity::None, "None (port 25, not encrypted)", 25},
};

} // namespace

ServerDialog::ServerDialog(const QString& file, QWidget* parent) : QDialog(parent), m_file(file)
{
    setWindowTitle(QStringLiteral("Plume - Mail server"));
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("host"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("port"));
    m_port->setRange(1, 65535);
    m_security = new QComboBox(this);
    m_security->setObjectName(QStringLiteral("security"));
    for (const SecurityChoice& c : kChoices)
        m_security->addItem(QString::fromLatin1(c.label));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("user"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("from"));
    m_from->setPlaceholderText(QStringLiteral("you@example.org"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_error->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Your address:"), m_from);
    form->addRow(QStringLiteral("Outgoing server (SMTP):"), m_host);
    form->addRow(QStringLiteral("Encryption:"), m_security);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("User name:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Leave the user name empty if the server needs no login. "
                                                "The password is kept in a file only you can read."),
                                 this));
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ServerDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Loaded before securityChanged is connected, so selecting the saved security does not
    // overwrite the saved port.
    load(SmtpSettings::Load(m_file));
    connect(m_security, &QComboBox::currentIndexChanged, this, &ServerDialog::securityChanged);
}

void ServerDialog::load(const SmtpSettings& s)
{
    m_host->setText(s.host);
    m_port->setValue(s.port);
    // A stored security that matches no choice leaves the combo box on its first item.
    for (int i = 0; i < int(std::size(kChoices)); ++i) {
        if (kChoices[i].security == s.security) m_security->setCurrentIndex(i);
    }
    m_user->setText(s.user);
    m_password->setText(s.password);
    m_from->setText(s.from);
    m_caFile = s.caFile;
}

void ServerDialog::securityChanged(int index)
{
    // Follow the usual port of the kind unless the user typed another one.
    for (const SecurityChoice& c : kChoices) {
        // Switching the kind changes the port only while the port holds one of the usual ports.
        // For example, 587 becomes 465 when SSL/TLS is chosen, while 2525 stays as typed.
        if (m_port->value() == c.port && index >= 0 && index < int(std::size(kChoices))) {
            m_port->setValue(kChoices[index].port);
            return;
        }
    }
}

SmtpSettings ServerDialog::settings() const
{
    SmtpSettings s;
    s.host = m_host->text().trimmed();
    s.port = m_port->value();
    const int i = m_security->currentIndex();
    // With no item chosen, STARTTLS is used.
    s.security = i >= 0 && i < int(std::size(kChoices)) ? kChoices[i].security : SmtpSecurity::StartTls;
    s.user = m_user->text();
    s.password = m_password->text();
    s.from = m_from->text().trimmed();
    // The CA file has no widget of its own; it is carried unchanged from load to here, so saving
    // keeps it.
    s.caFile = m_caFile;
    return s;
}

void ServerDialog::save()
{
    const SmtpSettings s = settings();
    // The checks run in this order, and each failure shows its reason and leaves the dialog open.
    // An empty user name and password are accepted.
    if (!IsPlainAddress(s.from)) {
        m_error->setText(QStringLiteral("Please enter your own mail address."));
        return;
    }
    if (s.host.isEmpty()) {
        m_error->setText(QStringLiteral("Please enter the name of your outgoing mail server."));
        return;
    }
    QString why;
    if (!s.Save(m_file, &why)) {
        m_error->setText(QStringLiteral("The settings could not be saved: %1").arg(why));
        return;
    }
    accept();
}
