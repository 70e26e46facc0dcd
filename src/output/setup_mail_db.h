#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// Which mail client the dialog offers: the one checked and whether the default client and the AOL
// client can be chosen at all. Clients: 0 Plume, 1 the desktop's default client, 2 AOL.
struct MailClientChoice
{
    int checked = 0;
    bool defaultEnabled = true;
    bool aolEnabled = true;

    bool operator==(const MailClientChoice&) const = default;
};
// The stored client is checked when it can be used, otherwise Plume, which is always there.
MailClientChoice ChooseMailClient(int stored, bool defaultAvailable, bool aolFound);

// Asks which mail client sends the file, before every send until the user says not to ask again.
// OK stores the choice in the settings ("Preference": "MailClient", "MailClient.NotShowAgain" and
// its opposite "Show setup mail db"); Cancel stores nothing. Texts come from the language section
// "SetupMail db".
class Setup_mail_db : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 141;
    enum ControlId
    {
        IDC_Frame = 1041,
        IDC_UsePlume = 1042,
        IDC_UseMAPI = 1043,
        IDC_UseAOL = 1044,
        IDC_NotShowAgain = 1046,
        IDOK = 1,
        IDCANCEL = 1045,
    };

    explicit Setup_mail_db(QWidget* parent = nullptr);

    // Sets the texts and the client buttons; runs once, when the dialog is first shown.
    void OnInitDialog();
    int DoModal() { return exec(); }
    // The client of the checked button: 0, 1 or 2.
    int checked_client() const;

public slots:
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_initialised = false;
    QGroupBox* m_frame;
    QRadioButton* m_plume;
    QRadioButton* m_default;
    QRadioButton* m_aol;
    QCheckBox* m_notShowAgain;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
