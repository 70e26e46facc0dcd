// The preferences dialog as the user meets it: the range checks when an edit is left and at OK, the
// settings stored by OK and not by Cancel, and the camera's controls.
#include "../support/test_files.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "capture_window.h"
#include "control_id.h"
#include "device_choice.h"
#include "message_box.h"
#include "preference_dlg.h"
#include "qvideo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Each test gets a fresh MessageBoxRecorder in init and an empty settings state, because init
// deletes the settings file. The capture window is built once for the whole case, after the fixed
// device choice is installed.
class PreferenceDlgTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    video::FixedDeviceChoice m_devices{QStringLiteral("test")};
    std::unique_ptr<CaptureWindow> m_camera;

    static QLineEdit* edit(QWidget* dlg, int id) { return qobject_cast<QLineEdit*>(FindControl(dlg, id)); }
    // "-" marks a key never written, which no stored number can equal.
    static QString stored(const char* key)
    {
        return SettingsProfile().GetProfileString("Preference", key, "-");
    }
    // Message wording as found in the copied language file; an empty default lets a missing entry
    // show up as an empty expected message.
    static QString text(const char* key) { return LangString("Preference db", key, ""); }

    // Types into an edit and leaves it with Tab, as the user does.
    static void typeAndLeave(QLineEdit* e, const QString& value)
    {
        // Selecting everything first makes the typed value replace the old one. Tab moves focus
        // away, which is what runs the leave check, and processEvents delivers the resulting
        // events before the caller looks.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, value);
        QTest::keyClick(e, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    // The dialog must be the active window for focus and Tab to work. validation() says whether
    // the dialog's range checks are armed; the tests expect true once it is shown and false after
    // reject or OK.
    void show(PreferenceDlg& dlg)
    {
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(PreferenceDlg::validation());
    }

private slots:
    // The staged language file is copied next to the module so text() returns the real messages;
    // CINEFOLD_STAGE_DIR has to name the folder holding it.
    void initTestCase()
    {
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        const QString stage = qEnvironmentVariable("CINEFOLD_STAGE_DIR");
        QVERIFY(QFile::copy(stage + QStringLiteral("/qCinefold.str.us"),
                            ModulePath(QStringLiteral("qCinefold.str.us"))));
        video::SetDeviceChoice(&m_devices);
        // The tests only need a capture window to exist; it has no parent and zero geometry.
        m_camera.reset(CreateCaptureWindow(nullptr, 0, 0, 0, 0, 0, nullptr, 0, nullptr));
        QVERIFY(m_camera);
    }
    void cleanupTestCase() { m_camera.reset(); }

    void init()
    {
        QFile::remove(SettingsFile());
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }
    void cleanup() { m_boxes.reset(); }

    // Each row gives the edit, the typed value, an optional maximum stored beforehand, the text
    // expected after leaving and the expected message. Refused rates fall back to 3 and a refused
    // image delay to 1. The same 45 fps is refused by default but kept once CaptureFrameRateMax is
    // 60.
    void leavingAnEditChecksItsRange_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("maxKey");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("45 fps to record")
            << int(PreferenceDlg::IDC_CaptureFrameRate) << QStringLiteral("45") << QString() << 0
            << QStringLiteral("3") << text("Bad capture frame rate");
        QTest::newRow("45 fps with a maximum of 60")
            << int(PreferenceDlg::IDC_CaptureFrameRate) << QStringLiteral("45")
            << QStringLiteral("CaptureFrameRateMax") << 60 << QStringLiteral("45") << QString();
        QTest::newRow("text as movie rate")
            << int(PreferenceDlg::IDC_OutputFrameRate) << QStringLiteral("fast") << QString() << 0
            << QStringLiteral("3") << text("Bad output frame rate");
        QTest::newRow("no seconds for a still")
            << int(PreferenceDlg::IDC_ImageDelayTime) << QStringLiteral("0") << QString() << 0
            << QStringLiteral("1") << text("Bad image display time");
    }
    void leavingAnEditChecksItsRange()
    {
        QFETCH(int, id);
        QFETCH(QString, typed);
        QFETCH(QString, maxKey);
        QFETCH(int, max);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        // The maximum is stored before the dialog exists, so the dialog can read it.
        if (!maxKey.isEmpty()) QVERIFY(SettingsProfile().WriteProfileInt("Preference", maxKey, max));
        PreferenceDlg dlg(nullptr, m_camera.get());
        show(dlg);
        QLineEdit* e = edit(&dlg, id);
        typeAndLeave(e, typed);
        QCOMPARE(e->text(), shown);
        QCOMPARE(m_boxes->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // After a refusal the corrected value is selected and focus goes back to the edit, ready
        // to be typed over.
        if (!message.isEmpty()) {
            QVERIFY(!message.isEmpty()); // the language file words each message
            QCOMPARE(e->selectedText(), shown);
            QVERIFY(e->hasFocus());
        }
        dlg.reject();
        QVERIFY(!PreferenceDlg::validation());
    }

    // setText does not leave the edit, so no leave check runs; only OK checks. It reports the bad
    // delay once, stores 1 in its place and stores 12 and 20 as typed. FormatExe is stored as
    // OutputFormat 1, and clearing the setup-mail box stores 0 and also sets
    // MailClient.NotShowAgain to 1.
    void okStoresOnlyNumbersInRange()
    {
        PreferenceDlg dlg(nullptr, m_camera.get());
        show(dlg);
        edit(&dlg, PreferenceDlg::IDC_ImageDelayTime)->setText(QStringLiteral("0"));
        edit(&dlg, PreferenceDlg::IDC_OutputFrameRate)->setText(QStringLiteral("12"));
        edit(&dlg, PreferenceDlg::IDC_CaptureFrameRate)->setText(QStringLiteral("20"));
        qobject_cast<QAbstractButton*>(FindControl(&dlg, PreferenceDlg::IDC_FormatExe))->click();
        qobject_cast<QCheckBox*>(FindControl(&dlg, PreferenceDlg::IDC_ShowSetupMail_db))->setChecked(false);
        qobject_cast<QPushButton*>(FindControl(&dlg, PreferenceDlg::IDOK))->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(m_boxes->texts(), QStringList{text("Bad image display time")});
        QCOMPARE(stored("ImageDelayTime"), QStringLiteral("1"));
        QCOMPARE(stored("OutputFrameRate"), QStringLiteral("12"));
        QCOMPARE(stored("CaptureFrameRate"), QStringLiteral("20"));
        QCOMPARE(stored("OutputFormat"), QStringLiteral("1"));
        QCOMPARE(stored("Show setup mail db"), QStringLiteral("0"));
        QCOMPARE(stored("MailClient.NotShowAgain"), QStringLiteral("1"));
        QVERIFY(!PreferenceDlg::validation());
    }

    // Cancel writes no key and does not even create the settings file.
    void cancelStoresNothing()
    {
        PreferenceDlg dlg(nullptr, m_camera.get());
        show(dlg);
        edit(&dlg, PreferenceDlg::IDC_OutputFrameRate)->setText(QStringLiteral("12"));
        qobject_cast<QPushButton*>(FindControl(&dlg, PreferenceDlg::IDCANCEL))->click();
        QCOMPARE(stored("OutputFrameRate"), QStringLiteral("-"));
        QVERIFY(!QFile::exists(SettingsFile()));
    }

    // Without a camera, the capture rate edit, its spin control and the video source button are
    // disabled, while the output rate stays usable; the failure message names the id.
    void withoutACameraItsControlsAreOff()
    {
        PreferenceDlg dlg(nullptr, nullptr);
        show(dlg);
        for (int id : {PreferenceDlg::IDC_CaptureFrameRate, PreferenceDlg::IDC_CaptureFrameRateSpin,
                       PreferenceDlg::IDC_VideoSourceButton})
            QVERIFY2(!FindControl(&dlg, id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(FindControl(&dlg, PreferenceDlg::IDC_OutputFrameRate)->isEnabled());
        dlg.reject();
    }
};

QTEST_MAIN(PreferenceDlgTest)
#include "preference_dlg_test.moc"
