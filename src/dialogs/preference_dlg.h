#pragma once

#include <QDialog>

class CaptureWindow;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The preferences: the movie's format and frame rate, how long a still is shown in a movie, the
// recording frame rate, and whether the mail program is asked for before each mail (section
// "Preference" of the settings). The allowed ranges are settings too, read when a dialog is made.
// A number outside its range is put back to the range's minimum, selected and reported, so it is never
// stored. The Video Source button opens the camera's own settings dialog.
class PreferenceDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 135;
    enum ControlId
    {
        IDC_ImageDelayTimeText = 1004,
        IDC_ImageDelayTime = 1005,
        IDC_ImageDelaySpin = 1007,
        IDC_OutputParamFrame = 1008,
        IDC_OutputFrameRateText = 1009,
        IDC_OutputFrameRate = 1010,
        IDC_OutputFrameRateSpin = 1011,
        IDC_OutputFormatText = 1012,
        IDC_FormatAvi = 1013,
        IDC_FormatExe = 1014,
        IDC_VideoSourceButton = 1015,
        IDC_MailClientText = 1016,
        IDC_MailClientPlume = 1017,
        IDC_MailClientMAPI = 1018,
        IDC_MailClientAOL = 1019,
        IDC_VideoSettingsText = 1020,
        IDC_CaptureFrameRateText = 1021,
        IDC_CaptureFrameRate = 1022,
        IDC_CaptureFrameRateSpin = 1023,
        IDC_ShowSetupMail_db = 1047,
        IDOK = 1,
        IDCANCEL = 2,
    };

    // `camera`: the clip view's capture window, null without a camera (its controls are then disabled).
    explicit PreferenceDlg(QWidget* parent = nullptr, CaptureWindow* camera = nullptr);

    // Sets the texts and fills the controls from the settings; runs once, when the dialog is first shown.
    void OnInitDialog();
    int DoModal() { return exec(); }

    // The range checks run only while this is on: between the end of the opening and OK or Cancel.
    static bool validation();

    void accept() override; // OK
    void reject() override; // Cancel

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct NumberField
    {
        QLineEdit* edit;
        QSpinBox* spin;
        const char* key;     // the setting
        const char* message; // its range message in "Preference db"
        int* minimum;
        int* maximum;
    };
    NumberField* field(QObject* edit);
    // The range check of one edit: true when its number lies in the range; otherwise the minimum is
    // put in, selected, and the range message shown.
    bool check(NumberField& f);
    void add_number(NumberField& f, int y);
    void video_source();

    CaptureWindow* m_camera;
    bool m_initialised = false;
    QGroupBox* m_outputFrame;
    QLabel* m_formatText;
    QRadioButton* m_avi;
    QRadioButton* m_exe;
    QLabel* m_outputRateText;
    QLabel* m_imageText;
    QGroupBox* m_videoFrame;
    QLabel* m_captureText;
    QPushButton* m_videoSource;
    QCheckBox* m_showSetupMail;
    QGroupBox* m_mailFrame;
    QRadioButton* m_mailClients[3];
    QPushButton* m_ok;
    QPushButton* m_cancel;
    NumberField m_output;
    NumberField m_image;
    NumberField m_capture;
};
