/*
 * Lets the user pick the mail client and whether to be asked again. ChooseMailClient works out,
 * from the stored preference and which clients are present, the radio button that starts checked
 * and the ones that are enabled; OnInitDialog applies that on first show and OnOK stores the
 * choice, while Cancel stores nothing and SendMail then sends nothing.
 */
#include "setup_mail_db.h"

#include "app_profiles.h"
#include "dialog_units.h"
#include "mail_clients.h"
#include "qpostbox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr const char* kSection = "SetupMail db";
} // namespace

// Worked cases: stored 1 with the default client unavailable checks 0 and disables that button;
// stored 2 with both present checks 2; stored 7 checks 2 when FindAol finds the client and 0 when
// it does not. checked is always 0, 1 or 2, which OnInitDialog relies on to index its button
// array.
MailClientChoice ChooseMailClient(int stored, bool defaultAvailable, bool aolFound)
{
    MailClientChoice choice;
    choice.checked = stored == 0 ? 0 : stored == 1 ? 1 : 2;
    if (!aolFound) {
        choice.aolEnabled = false;
        choice.checked = 0;
    }
    if (!defaultAvailable) {
        choice.defaultEnabled = false;
        choice.checked = 0;
    }
    // The stored client wins once more where it can be used; a value that names no client keeps
    // what the checks above left.
    if (stored == 0) choice.checked = 0;
    if (stored == 1) choice.checked = defaultAvailable ? 1 : 0;
    if (stored == 2) choice.checked = aolFound ? 2 : 0;
    return choice;
}

Setup_mail_db::Setup_mail_db(QWidget* parent) : QDialog(parent)
{
    setFont(DialogFont(QStringLiteral("Arial")));
    setFixedSize(DialogRect(font(), 0, 0, 187, 113).size());
    m_frame = MakeDialogControl<QGroupBox>(this, IDC_Frame, 7, 7, 173, 62);
    m_plume = MakeDialogControl<QRadioButton>(this, IDC_UsePlume, 16, 21, 158, 12);
    m_default = MakeDialogControl<QRadioButton>(this, IDC_UseMAPI, 16, 36, 158, 12);
    m_aol = MakeDialogControl<QRadioButton>(this, IDC_UseAOL, 16, 51, 158, 12);
    // The group makes the three radio buttons exclusive; checked_client reads the buttons
    // directly, not the group's ids.
    auto* group = new QButtonGroup(this);
    group->addButton(m_plume, 0);
    group->addButton(m_default, 1);
    group->addButton(m_aol, 2);
    m_notShowAgain = MakeDialogControl<QCheckBox>(this, IDC_NotShowAgain, 7, 75, 173, 12);
    m_ok = MakeDialogControl<QPushButton>(this, IDOK, 33, 93, 55, 14);
    m_ok->setDefault(true);
    m_cancel = MakeDialogControl<QPushButton>(this, IDCANCEL, 99, 93, 55, 14);
    m_cancel->setText(QStringLiteral("Cancel"));
    connect(m_ok, &QPushButton::clicked, this, &Setup_mail_db::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Setup_mail_db::showEvent(QShowEvent* event)
{
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void Setup_mail_db::OnInitDialog()
{
    m_initialised = true;
    setWindowTitle(LangString(kSection, "Caption", "Setup Mail Client"));
    m_frame->setTitle(LangString(kSection, "IDC_Frame", "Setup your mail client"));
    m_plume->setText(LangString(kSection, "IDC_UsePlume", "Use &Arvenor Plume"));
    m_default->setText(LangString(kSection, "IDC_UseMAPI", "Use default &mail client"));
    m_aol->setText(LangString(kSection, "IDC_UseAOL", "Use &AOL mail client"));
    m_ok->setText(LangString(kSection, "IDOK", "OK"));
    m_notShowAgain->setText(LangString(kSection, "IDC_NotShowAgain", "&Do not show this message again."));

    const MailClientChoice choice = ChooseMailClient(SettingInt("Preference", "MailClient", 0),
                                                     SimpleMailAvailable(), !FindAol().isEmpty());
    m_default->setEnabled(choice.defaultEnabled);
    m_aol->setEnabled(choice.aolEnabled);
    QRadioButton* buttons[] = {m_plume, m_default, m_aol};
    // The array follows the same order as the stored values: 0, 1, 2.
    buttons[choice.checked]->setChecked(true);
    m_notShowAgain->setChecked(false);
}

int Setup_mail_db::checked_client() const
{
    // With no button checked the result is 0.
    if (m_default->isChecked()) return 1;
    if (m_aol->isChecked()) return 2;
    return 0;
}

void Setup_mail_db::OnOK()
{
    const Profile settings = SettingsProfile();
    const bool notAgain = m_notShowAgain->isChecked();
    // MailClient is what SendMail dispatches on; the other two keys are written as opposites, both
    // from the check box.
    settings.WriteProfileInt("Preference", "MailClient", checked_client());
    settings.WriteProfileInt("Preference", "MailClient.NotShowAgain", notAgain ? 1 : 0);
    settings.WriteProfileInt("Preference", "Show setup mail db", notAgain ? 0 : 1);
    accept();
}
