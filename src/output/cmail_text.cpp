/*
 * Builds the mail note from dialog-unit positions, then fills it the first time it is shown:
 * showEvent calls OnInitDialog once, which sets the language texts, loads the help file through
 * LoadHelpText into the read-only text box and fills a hidden list from the settings. The check
 * box writes its setting on each click, so turning the note off holds even when the dialog is
 * closed without pressing OK.
 */
#include "cmail_text.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "dialog_units.h"
#include "rich_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace {
// Both the language texts and the "Not show again" setting live under this name, which
// SendWithMapi reads back before showing the note.
constexpr const char* kSection = "MailText db";
// Far more entries than a list of mail programs needs; a larger "total" is a broken profile.
constexpr int kMaxEntries = 256;
} // namespace

CMailText::CMailText(QWidget* parent) : QDialog(parent)
{
    setFont(DialogFont(QStringLiteral("Arial")));
    setFixedSize(DialogRect(font(), 0, 0, 262, 144).size());
    // The caption and list share the top-left area with the text box and stay hidden; only the
    // text, the check box and OK are seen.
    m_caption = MakeDialogControl<QLabel>(this, IDC_Caption, 7, 7, 60, 8);
    m_caption->setText(QStringLiteral("Mail application"));
    m_caption->hide();
    m_list = MakeDialogControl<QListWidget>(this, IDC_List, 7, 17, 60, 40);
    m_list->hide();
    m_text = MakeDialogControl<QTextEdit>(this, IDC_Text, 7, 7, 248, 106);
    m_text->setReadOnly(true);
    m_notShowAgain = MakeDialogControl<QCheckBox>(this, IDC_NotShowAgain, 7, 122, 180, 12);
    m_ok = MakeDialogControl<QPushButton>(this, IDOK, 200, 120, 55, 14);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_notShowAgain, &QCheckBox::clicked, this, &CMailText::not_show_again_clicked);
}

void CMailText::showEvent(QShowEvent* event)
{
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

QString CMailText::HelpFile()
{
    return ModulePath(LangString(kSection, "rtf", "outlook express.rtf"));
}

void CMailText::OnInitDialog()
{
    m_initialised = true;
    // The stored total is clamped to 0..256 before the loop: 3 adds Sel_1 to Sel_3, -5 adds
    // nothing and 1000 stops at Sel_256.
    const int total = qBound(0, SettingInt("MAILTEXT", "total", 0), kMaxEntries);
    for (int i = 1; i <= total; ++i)
        m_list->addItem(SettingString("MAILTEXT", QStringLiteral("Sel_%1").arg(i), ""));
    if (m_list->count() > 0) m_list->setCurrentRow(0);

    setWindowTitle(LangString(kSection, "Caption", "About Mail Setting"));
    m_ok->setText(LangString(kSection, "OK button", "&OK"));
    m_notShowAgain->setText(LangString(kSection, "Not show again", "Don't show this message"));
    m_notShowAgain->setChecked(false);

    m_text->setHtml(LoadHelpText(HelpFile()));
    m_text->setReadOnly(true);
}

QString CMailText::help_html() const
{
    return m_text->toHtml();
}

void CMailText::not_show_again_clicked(bool checked)
{
    SettingsProfile().WriteProfileInt(kSection, "Not show again", checked ? 1 : 0);
}
