#pragma once

#include "smtp_settings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Plume's server settings: host, port, security, login and the sender's address. OK saves them to
// the settings file (mode 0600); a file that cannot be written is said in the dialog, which stays.
class ServerDialog : public QDialog
{
    Q_OBJECT

public:
    ServerDialog(const QString& file, QWidget* parent = nullptr);

    SmtpSettings settings() const;

private:
    void load(const SmtpSettings& s);
    void securityChanged(int index);
    void save();

    QString m_file;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QComboBox* m_security;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_from;
    QLabel* m_error;
    QString m_caFile;
};
