#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTextEdit;

// The note shown before the desktop's mail client opens: how to attach the movie if the client does
// not. The text is the help file named by the language entry "MailText db"/"rtf" in the module
// directory (rich text or HTML); a file that cannot be read leaves the box empty. Its check box turns
// the note off at once ("MailText db"/"Not show again" in the settings).
class CMailText : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 102;
    enum ControlId
    {
        IDC_Caption = 101,
        IDC_NotShowAgain = 103,
        IDC_List = 104,
        IDC_Text = 105,
        IDOK = 1,
    };

    explicit CMailText(QWidget* parent = nullptr);

    // Sets the texts, fills the hidden list from the settings section "MAILTEXT" and loads the help
    // text; runs once, when the dialog is first shown.
    void OnInitDialog();
    int DoModal() { return exec(); }

    // The help file: the module directory + "/" + the language entry "rtf".
    static QString HelpFile();
    QString help_html() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void not_show_again_clicked(bool checked);

    bool m_initialised = false;
    QLabel* m_caption;
    QListWidget* m_list;
    QTextEdit* m_text;
    QCheckBox* m_notShowAgain;
    QPushButton* m_ok;
};
