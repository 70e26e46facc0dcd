/*
 * Edits the preferences in the settings profile's "Preference" section: output frame rate and
 * format, image display time, capture frame rate and the setup-mail switch. Each number is an edit
 * paired with an arrows-only spin box, and both share the range read from the settings when a
 * dialog is built. Checking is on only from the end of the first show's setup until the dialog
 * closes. A number is checked when its edit loses focus within the dialog and again on OK. OK then
 * writes the numbers, the format and the mail switch.
 */
#include "preference_dlg.h"

#include "app_profiles.h"
#include "dialog_units.h"
#include "message_box.h"
#include "qvideo.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {
constexpr char kSection[] = "Preference db";

// The ranges, read when a dialog is made and kept for the whole program, and the validation switch.
struct Ranges
{
    // Defaults that hold until the first dialog reads the settings' ranges.
    int outputMin = 3, outputMax = 30;
    int captureMin = 3, captureMax = 30;
    int imageMin = 1, imageMax = 30;
};
// Shared by every dialog and by the fields' range pointers, so a later dialog's ranges replace
// earlier ones.
Ranges g_ranges;
// On only while a dialog is open and set up; check passes every value while it is off.
bool g_validation = false;

// The number an edit holds: its leading decimal digits (with a sign); text without any counts as 0.
int numberOf(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    // At most ten characters are read, sign included: "+7" gives 7, and ten digits too large for
    // an int fail to parse and give 0.
    while (i < t.size() && t[i].isDigit() && i < 10)
        ++i;
    bool ok = false;
    const int n = t.left(i).toInt(&ok);
    // A lone sign, or text with no digits, fails to parse and gives 0.
    return ok ? n : 0;
}

int setting(const char* key, int def)
{
    return SettingInt("Preference", key, def);
}
} // namespace

bool PreferenceDlg::validation()
{
    return g_validation;
}

// The fields hold pointers into the shared ranges, so the ranges read below reach them before any
// check.
PreferenceDlg::PreferenceDlg(QWidget* parent, CaptureWindow* camera)
    : QDialog(parent), m_camera(camera), m_output{nullptr,
                                                  nullptr,
                                                  "OutputFrameRate",
                                                  "Bad output frame rate",
                                                  &g_ranges.outputMin,
                                                  &g_ranges.outputMax},
      m_image{nullptr,           nullptr, "ImageDelayTime", "Bad image display time", &g_ranges.imageMin,
              &g_ranges.imageMax},
      m_capture{nullptr,
                nullptr,
                "CaptureFrameRate",
                "Bad capture frame rate",
                &g_ranges.captureMin,
                &g_ranges.captureMax}
{
    // Read again from the settings each time a dialog is built, with the built-in ranges as
    // defaults.
    g_ranges.outputMin = setting("OutputFrameRateMin", 3);
    g_ranges.outputMax = setting("OutputFrameRateMax", 30);
    g_ranges.captureMin = setting("CaptureFrameRateMin", 3);
    g_ranges.captureMax = setting("CaptureFrameRateMax", 30);
    g_ranges.imageMin = setting("ImageDelayTimeMin", 1);
    g_ranges.imageMax = setting("ImageDelayTimeMax", 30);

    setFont(DialogFont(QStringLiteral("Arial")));
    setFixedSize(DialogRect(font(), 0, 0, 219, 175).size());
    m_outputFrame = MakeDialogControl<QGroupBox>(this, IDC_OutputParamFrame, 7, 5, 205, 66);
    m_formatText = MakeDialogControl<QLabel>(this, IDC_OutputFormatText, 14, 18, 70, 10);
    m_avi = MakeDialogControl<QRadioButton>(this, IDC_FormatAvi, 96, 17, 40, 10);
    m_avi->setText(QStringLiteral("avi"));
    m_exe = MakeDialogControl<QRadioButton>(this, IDC_FormatExe, 140, 17, 40, 10);
    m_exe->setText(QStringLiteral("exe"));
    m_outputRateText = MakeDialogControl<QLabel>(this, IDC_OutputFrameRateText, 14, 35, 140, 10);
    m_output.edit = MakeDialogControl<QLineEdit>(this, IDC_OutputFrameRate, 158, 33, 30, 13);
    m_output.spin = MakeDialogControl<QSpinBox>(this, IDC_OutputFrameRateSpin, 189, 33, 16, 13);
    m_imageText = MakeDialogControl<QLabel>(this, IDC_ImageDelayTimeText, 14, 52, 140, 10);
    m_image.edit = MakeDialogControl<QLineEdit>(this, IDC_ImageDelayTime, 158, 50, 30, 13);
    m_image.spin = MakeDialogControl<QSpinBox>(this, IDC_ImageDelaySpin, 189, 50, 16, 13);

    m_videoFrame = MakeDialogControl<QGroupBox>(this, IDC_VideoSettingsText, 7, 76, 205, 46);
    m_captureText = MakeDialogControl<QLabel>(this, IDC_CaptureFrameRateText, 14, 89, 140, 10);
    m_capture.edit = MakeDialogControl<QLineEdit>(this, IDC_CaptureFrameRate, 158, 87, 30, 13);
    m_capture.spin = MakeDialogControl<QSpinBox>(this, IDC_CaptureFrameRateSpin, 189, 87, 16, 13);
    m_videoSource = MakeDialogControl<QPushButton>(this, IDC_VideoSourceButton, 14, 104, 80, 14);

    m_showSetupMail = MakeDialogControl<QCheckBox>(this, IDC_ShowSetupMail_db, 7, 128, 205, 12);
    // The mail program is chosen in its own dialog; these only show the choice and stay hidden.
    m_mailFrame = MakeDialogControl<QGroupBox>(this, IDC_MailClientText, 7, 128, 205, 14);
    m_mailClients[0] = MakeDialogControl<QRadioButton>(this, IDC_MailClientPlume, 14, 130, 60, 10);
    m_mailClients[1] = MakeDialogControl<QRadioButton>(this, IDC_MailClientMAPI, 80, 130, 60, 10);
    m_mailClients[2] = MakeDialogControl<QRadioButton>(this, IDC_MailClientAOL, 146, 130, 60, 10);
    m_mailFrame->hide();
    // Buttons with the same parent are otherwise mutually exclusive, so checking a mail client
    // would clear the avi or exe choice.
    for (QRadioButton* r : m_mailClients) {
        r->setAutoExclusive(false); // apart from the format's pair
        r->hide();
    }

    m_ok = MakeDialogControl<QPushButton>(this, IDOK, 52, 154, 50, 14);
    m_ok->setDefault(true);
    m_cancel = MakeDialogControl<QPushButton>(this, IDCANCEL, 117, 154, 50, 14);
    connect(m_ok, &QPushButton::clicked, this, &PreferenceDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PreferenceDlg::reject);
    connect(m_videoSource, &QPushButton::clicked, this, &PreferenceDlg::video_source);

    for (NumberField* f : {&m_output, &m_image, &m_capture}) {
        // The spin box's own text is hidden and it never takes focus, so numbers are typed only in
        // the edit and focus-out checks come only from the edit.
        f->spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        f->spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }")); // arrows only
        f->spin->setFocusPolicy(Qt::NoFocus);
        f->edit->installEventFilter(this);
        // The arrows step the number in the edit, within the range.
        connect(f->spin, &QSpinBox::valueChanged, this, [f](int v) { f->edit->setText(QString::number(v)); });
        // Typing moves the spin to the typed number, clamped to its range. The spin's signal is
        // blocked so the edit's text is not replaced while typing.
        connect(f->edit, &QLineEdit::textEdited, this, [f](const QString& text) {
            const QSignalBlocker block(f->spin);
            f->spin->setValue(numberOf(text));
        });
    }
}

void PreferenceDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void PreferenceDlg::add_number(NumberField& f, int def)
{
    // Signals are blocked so setting the spin does not rewrite the edit. The edit gets the stored
    // value unclamped, so a stored 50 with range 3-30 shows 50 while the spin holds 30.
    const QSignalBlocker block(f.spin);
    f.spin->setRange(*f.minimum, *f.maximum);
    const int value = setting(f.key, def);
    f.spin->setValue(value);
    f.edit->setText(QString::number(value));
}

void PreferenceDlg::OnInitDialog()
{
    m_initialised = true;
    // Off while the fields are filled, so nothing filled here is checked; on again at the end.
    g_validation = false;
    setWindowTitle(LangString(kSection, "Caption", "Preference"));
    m_outputFrame->setTitle(LangString(kSection, "IDC_OutputParamFrame", "Movie format"));
    m_formatText->setText(LangString(kSection, "IDC_OutputFormatText", "File type : "));
    m_outputRateText->setText(
        LangString(kSection, "IDC_OutputFrameRateText", "Frame rate (3-30 frames/sec) : "));
    m_imageText->setText(
        LangString(kSection, "IDC_ImageDelayTimeText", "Image display time in the movie (1-30 sec): "));
    m_videoFrame->setTitle(LangString(kSection, "IDC_VideoSettingsText", "Video settings"));
    m_captureText->setText(
        LangString(kSection, "IDC_CaptureFrameRateText", "Capture frame rate (3-30 frames/sec) : "));
    m_videoSource->setText(LangString(kSection, "IDC_VideoSourceButton", "Video Source"));
    m_showSetupMail->setText(LangString(kSection, "IDC_ShowSetupMail_db",
                                        "&Show Setup Mail Client dialog box before sending mail."));
    m_mailFrame->setTitle(LangString(kSection, "IDC_MailClientText", "Mail client"));
    m_mailClients[0]->setText(LangString(kSection, "IDC_MailClientPlume", "Arvenor mail "));
    m_mailClients[1]->setText(LangString(kSection, "IDC_MailClientMAPI", "MAPI"));
    m_mailClients[2]->setText(LangString(kSection, "IDC_MailClientAOL", "AOL"));
    m_ok->setText(LangString(kSection, "IDOK", "OK"));
    m_cancel->setText(LangString(kSection, "IDCANCEL", "Cancel"));

    // Each number's default is the minimum of its range.
    add_number(m_output, *m_output.minimum);
    (setting("OutputFormat", 0) == 0 ? m_avi : m_exe)->setChecked(true);
    // A stored client outside 0 to 2 leaves all three unchecked.
    const int client = setting("MailClient", 0);
    for (int i = 0; i < 3; ++i)
        m_mailClients[i]->setChecked(i == client);
    // Only a stored 1 checks the box; a missing key counts as 1.
    m_showSetupMail->setChecked(setting("Show setup mail db", 1) == 1);
    add_number(m_capture, *m_capture.minimum);
    // Without a camera, the capture rate and the source button cannot be used.
    if (!m_camera) {
        m_capture.edit->setEnabled(false);
        m_capture.spin->setEnabled(false);
        m_videoSource->setEnabled(false);
    }
    add_number(m_image, *m_image.minimum);
    g_validation = true;
}

PreferenceDlg::NumberField* PreferenceDlg::field(QObject* edit)
{
    // The field whose edit is the watched object; null for any other object.
    for (NumberField* f : {&m_output, &m_image, &m_capture})
        if (f->edit == edit) return f;
    return nullptr;
}

bool PreferenceDlg::check(NumberField& f)
{
    if (!g_validation) return true;
    const int value = numberOf(f.edit->text());
    // Bounds are inclusive: with 3-30, both 3 and 30 pass.
    if (value >= *f.minimum && value <= *f.maximum) return true;
    // An out-of-range number is replaced by the minimum, so 45 with range 3-30 becomes 3. The edit
    // is focused and selected before the field's message from the language section is shown.
    f.edit->setText(QString::number(*f.minimum));
    {
        const QSignalBlocker block(f.spin);
        // Blocked so the spin does not set the edit's text again.
        f.spin->setValue(*f.minimum);
    }
    f.edit->setFocus();
    f.edit->selectAll();
    ShowMessageBox(LangString(kSection, f.message, ""));
    return false;
}

bool PreferenceDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A check while the dialog is closing or losing the application's focus would only repeat itself.
    if (event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus because the window went inactive or a popup opened is not a move within the
        // dialog, so it starts no check.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // After the edit has handled its own focus loss (which drops its selection).
            if (NumberField* f = field(watched))
                QMetaObject::invokeMethod(
                    this, [this, f] { check(*f); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreferenceDlg::accept()
{
    // A failing check resets its edit to the minimum and shows its message; that minimum is then
    // what is written below.
    check(m_capture);
    check(m_image);
    check(m_output);
    const Profile settings = SettingsProfile();
    // The numbers are stored as the numbers read (an entry like "12 fps" is stored as 12).
    settings.WriteProfileString("Preference", "OutputFrameRate",
                                QString::number(numberOf(m_output.edit->text())));
    settings.WriteProfileString("Preference", "OutputFormat", m_avi->isChecked() ? "0" : "1");
    const bool show = m_showSetupMail->isChecked();
    settings.WriteProfileString("Preference", "Show setup mail db", show ? "1" : "0");
    // The not-show-again key is always the inverse of the show switch.
    settings.WriteProfileString("Preference", "MailClient.NotShowAgain", show ? "0" : "1");
    settings.WriteProfileString("Preference", "CaptureFrameRate",
                                QString::number(numberOf(m_capture.edit->text())));
    settings.WriteProfileString("Preference", "ImageDelayTime",
                                QString::number(numberOf(m_image.edit->text())));
    // Turned off before closing, so any check still queued from a focus loss passes once the
    // dialog has closed.
    g_validation = false;
    QDialog::accept();
}

void PreferenceDlg::reject()
{
    // The same on Cancel: queued checks pass and nothing is written.
    g_validation = false;
    QDialog::reject();
}

void PreferenceDlg::video_source()
{
    // Nothing happens without a camera, or when the camera has no source dialog.
    if (m_camera && HasSourceDialog(m_camera)) ShowSourceDialog(m_camera);
}
