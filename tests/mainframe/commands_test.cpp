// The main window's commands as a user reaches them with the mouse: progress in the indicator and the
// busy flag, the insert image dialog, TWAIN without a source manager, playing a movie of the result
// pool, the mail hand-over, returning to the companion program, and the ways to quit.
#include "app_paths.h"
#include "app_profiles.h"
#include "bmp_obj.h"
#include "cbmp_button.h"
#include "clip_indicator.h"
#include "clip_obj.h"
#include "clip_view.h"
#include "cmainframe.h"
#include "control_id.h"
#include "copen_image_dlg.h"
#include "error.h"
#include "frame_home.h"
#include "main_buttons.h"
#include "main_messages.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "preview_actions.h"
#include "profile.h"
#include "storyboard.h"
#include "window_message.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

bool Enabled(CMainFrame& frame, int id)
{
    frame.idle_update();
    return frame.button(id)->State() != CButtonCtrl::Disabled;
}

// Runs `act` on the next modal dialog of type T as soon as it shows.
template <class T> void WhenModal(QObject* context, std::function<void(T*)> act)
{
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, act] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start(10);
}

void WriteScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n" + body);
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}

} // namespace

class CommandsTest : public QObject
{
    Q_OBJECT

    FrameHome m_home;
    std::unique_ptr<MessageBoxRecorder> m_boxes;

    std::unique_ptr<CMainFrame> build()
    {
        try {
            auto frame = std::make_unique<CMainFrame>();
            frame->show();
            return frame;
        } catch (const Error& e) {
            Error::handled();
            qWarning("%s", qPrintable(e.text()));
        }
        return nullptr;
    }

    void click(CMainFrame& frame, int id)
    {
        QTest::mouseClick(frame.button(id), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents(); // the click only queues its command
    }

    QString indicator(CMainFrame& frame) { return frame.preview()->clip_indicator()->text(); }

    QString boxes() const { return m_boxes->texts().join(QLatin1Char('|')); }

private slots:
    void initTestCase() { m_home.setUp(); }

    void init()
    {
        m_boxes = std::make_unique<MessageBoxRecorder>();
        for (const char* name : {"VideoPool.dat", "ImagePool.dat", "ResultPool.dat", "Cinefold.avi"})
            QFile::remove(ModulePath(QLatin1String(name)));
        // Clips of earlier tests would come back into the pools at the next start. The folder itself
        // goes too: the render makes it again when it is missing.
        QDir(ResultPoolDir()).removeRecursively();
    }

    void cleanup() { m_boxes.reset(); }

    void renderProgressMakesTheWindowBusy()
    {
        auto frame = build();
        QVERIFY(frame);
        using namespace MainMessage;
        QVERIFY(Enabled(*frame, MainButtonId::Exit));
        PostWindowMessage(frame.get(), RenderBegin, 0, 40);
        QCoreApplication::processEvents();
        QVERIFY(frame->busy());
        QCOMPARE(indicator(*frame), LangString("String format", "Begin render", "?"));
        PostWindowMessage(frame.get(), RenderProgress, 10);
        QCoreApplication::processEvents();
        QCOMPARE(indicator(*frame), LangFormat("String format", "Rendering", QStringLiteral("?"), {25}));

        // Busy: the buttons that start work are off, and the window system's close is ignored.
        for (int id : {MainButtonId::Exit, MainButtonId::InsertImage, MainButtonId::SelectDevice})
            QVERIFY(!Enabled(*frame, id));
        QVERIFY(!frame->system_close());
        QVERIFY(frame->isVisible());
        QVERIFY(m_boxes->texts().isEmpty());

        PostWindowMessage(frame.get(), RenderEnd);
        QCoreApplication::processEvents();
        QVERIFY(!frame->busy());
        QCOMPARE(indicator(*frame), LangString("Common", "Stand by", "?"));
        QVERIFY(Enabled(*frame, MainButtonId::Exit));
    }

    void quittingWhileRecordingIsRefused()
    {
        auto frame = build();
        QVERIFY(frame);
        QWidget* record = FindControl(frame->preview(), PreviewActions::kRecordId);
        QVERIFY(record);
        QTest::mouseClick(record, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(frame->preview()->recording_pending(), 5000);
        QVERIFY(!Enabled(*frame, MainButtonId::Exit));
        QVERIFY(!frame->system_close());
        QVERIFY(frame->isVisible());
        QVERIFY(m_boxes->texts().isEmpty()); // not even the question
        QTest::qWait(800);                   // a few frames
        frame->preview()->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!frame->preview()->recording_pending(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(frame->video_page()->count(), 1, 5000);
        QVERIFY(Enabled(*frame, MainButtonId::Exit));
    }

    void insertImageThroughTheDialog()
    {
        auto frame = build();
        QVERIFY(frame);
        QString title, name;
        WhenModal<COpenImageDlg>(this, [&](COpenImageDlg* dialog) {
            title = dialog->windowTitle();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name = edit->text();
            edit->setText(m_home.picture);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        click(*frame, MainButtonId::InsertImage);
        QCOMPARE(title, LangString("Insert image dialog", "title", "?"));
        QCOMPARE(name, QStringLiteral("*.bmp"));
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(frame->image_page()->count(), 1);
        QCOMPARE(frame->current_page(), frame->image_page());
        // The picture is taken as a new bitmap of the program's own; the chosen file stays as it was.
        const QString taken = frame->image_page()->current_item()->path();
        QCOMPARE(QFileInfo(taken).absolutePath(), QFileInfo(ResultPoolDir()).absoluteFilePath());
        QVERIFY(taken != m_home.picture && QFileInfo::exists(m_home.picture));

        // A file that is no picture is named, not silently dropped.
        const QString text = m_home.filePath(QStringLiteral("notes.txt"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        WhenModal<COpenImageDlg>(this, [&](COpenImageDlg* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        click(*frame, MainButtonId::InsertImage);
        QCOMPARE(m_boxes->texts(),
                 QStringList{QStringLiteral("This file was not added:\n\nnotes.txt: the file is empty")});
        QCOMPARE(frame->image_page()->count(), 1);

        // A full pool says so before any dialog opens.
        m_boxes->clear();
        QVERIFY(SettingsProfile().WriteProfileString("Pool param", "Image.max", QStringLiteral("1")));
        click(*frame, MainButtonId::InsertImage);
        QVERIFY(SettingsProfile().WriteProfileString("Pool param", "Image.max", QStringLiteral("64")));
        QCOMPARE(m_boxes->texts(),
                 QStringList{LangFormat("String format", "Image pool size limit", QStringLiteral("?"), {1})});
    }

    void selectDeviceWithoutSourceManager()
    {
        auto frame = build();
        QVERIFY(frame);
        QVERIFY(!QFile::exists(CTwain::ManagerPath()));
        click(*frame, MainButtonId::SelectDevice);
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY2(m_boxes->texts()[0].startsWith(CTwain::ManagerPath()), qPrintable(boxes()));
        QVERIFY(m_boxes->texts()[0].endsWith(LangString("String format", "NO TWAIN_32.DLL", "?")));
        QVERIFY(!frame->twain_chosen());
        QVERIFY(!Enabled(*frame, MainButtonId::AcquireImage));
    }

    void previewResultPlaysTheMovieToItsEnd()
    {
        auto frame = build();
        QVERIFY(frame);
        frame->add_new_file(MainMessage::NewMovie, m_home.movie);
        QCOMPARE(frame->current_page(), frame->result_page());
        QVERIFY(Enabled(*frame, MainButtonId::PreviewResult));
        click(*frame, MainButtonId::PreviewResult);

        ClipView* view = frame->preview()->clip_view();
        QVERIFY(view->has_session());
        QCOMPARE(view->video_path(), m_home.movie);
        QVERIFY(view->is_playing());
        QVERIFY(view->close_when_finished());
        // While it plays, the pools and the storyboard wait.
        QVERIFY(!Enabled(*frame, MainButtonId::DeleteObject));
        QVERIFY(!Enabled(*frame, MainButtonId::Exit));
        // At its end the movie closes and the live picture comes back.
        QTRY_VERIFY_WITH_TIMEOUT(!view->has_session(), 5000);
        QVERIFY(!view->close_when_finished());
        QVERIFY(Enabled(*frame, MainButtonId::Exit));
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(boxes()));
        // The pool's clip was never touched.
        QCOMPARE(frame->result_page()->count(), 1);
    }

    void previewResultOfAVanishedMovie()
    {
        auto frame = build();
        QVERIFY(frame);
        const QString copy = m_home.filePath(QStringLiteral("vanishing.avi"));
        QVERIFY(QFile::copy(m_home.movie, copy));
        frame->add_new_file(MainMessage::NewMovie, copy);
        QVERIFY(QFile::remove(copy));
        // The delete dialog follows the message: the user keeps the clip.
        WhenModal<QDialog>(this, [](QDialog* dialog) { dialog->reject(); });
        click(*frame, MainButtonId::PreviewResult);
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY2(m_boxes->texts()[0].startsWith(LangFormat("String format", "Remove item from MyMovie",
                                                           QStringLiteral("%s"), {QString()})),
                 qPrintable(boxes()));
        QVERIFY(!frame->preview()->clip_view()->has_session());
        QCOMPARE(indicator(*frame), LangString("Common", "Stand by", "?"));
    }

    void previewResultStartsASelfPlayingMovie()
    {
        // A self-playing movie is a program of its own; this one notes how it was started.
        const QString marker = m_home.filePath(QStringLiteral("movie-started"));
        const QString movie = m_home.filePath(QStringLiteral("party movie.exe"));
        WriteScript(movie, "echo \"$#\" > '" + QFile::encodeName(marker) + "'\n");
        const QString broken = m_home.filePath(QStringLiteral("not a program.exe"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MZ");
        f.close();

        auto frame = build();
        QVERIFY(frame);
        frame->add_new_file(MainMessage::NewMovie, movie);
        click(*frame, MainButtonId::PreviewResult);
        // No arguments, no shell.
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(marker).trimmed(), QStringLiteral("0"), 3000);
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(boxes()));
        QVERIFY(!frame->preview()->clip_view()->has_session());

        frame->add_new_file(MainMessage::NewMovie, broken);
        click(*frame, MainButtonId::PreviewResult);
        QCOMPARE(m_boxes->texts(), QStringList{LangFormat("String format", "Cannot run EXE obj",
                                                          QStringLiteral("?"), {broken})});
        QCOMPARE(indicator(*frame), LangString("Common", "Stand by", "?"));
    }

    void returnToTheCompanionProgram()
    {
        // A companion panel that notes its start and its arguments.
        const QString marker = m_home.filePath(QStringLiteral("panel-started"));
        WriteScript(ModulePath(QStringLiteral("qvpanel.exe")),
                    "echo \"$#\" > '" + QFile::encodeName(marker) + "'\n");
        auto frame = build();
        QVERIFY(frame);
        frame->add_new_file(MainMessage::NewSnapshot, m_home.picture);
        click(*frame, MainButtonId::Bluecast);
        QVERIFY(frame->leaving());
        QVERIFY(frame->isVisible()); // the panel gets its second first
        QTRY_VERIFY_WITH_TIMEOUT(!frame->isVisible(), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(marker).trimmed(), QStringLiteral("0"), 3000);
        QVERIFY(m_boxes->texts().isEmpty()); // leaving asks nothing more
        QFile::remove(ModulePath(QStringLiteral("qvpanel.exe")));

        // Without the panel the program leaves all the same, quietly.
        auto again = build();
        QVERIFY(again);
        click(*again, MainButtonId::Bluecast);
        QTRY_VERIFY_WITH_TIMEOUT(!again->isVisible(), 3000);
        QVERIFY(m_boxes->texts().isEmpty());
    }

    void aFileToMailReachesTheDesktopsMailClient()
    {
        // The desktop's client, chosen once and for all; a fake xdg-email notes its arguments.
        QVERIFY(SettingsProfile().WriteProfileString("Preference", "MailClient", QStringLiteral("1")));
        QVERIFY(SettingsProfile().WriteProfileString("Preference", "MailClient.NotShowAgain",
                                                     QStringLiteral("1")));
        QVERIFY(SettingsProfile().WriteProfileString("MailText db", "Not show again", QStringLiteral("1")));
        const QString bin = m_home.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString args = m_home.filePath(QStringLiteral("xdg-email.args"));
        WriteScript(bin + QStringLiteral("/xdg-email"),
                    "for a in \"$@\"; do echo \"$a\"; done > '" + QFile::encodeName(args) + "'\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ":" + path);

        auto frame = build();
        QVERIFY(frame);
        // What the pool's clip menu sends.
        PostWindowMessage(frame.get(), MainMessage::SendMailFile, 0, 0, m_home.picture);
        QCoreApplication::processEvents();
        qputenv("PATH", path);

        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(boxes()));
        const QString copy = TempDir() + QStringLiteral("/CF_picture.bmp");
        QCOMPARE(ReadAll(args).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("--attach"), copy}));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(frame->last_mailed(), m_home.picture);
        QCOMPARE(indicator(*frame), LangString("Common", "Stand by", "?"));
    }

    void quittingWithAnUnrenderedStory_data()
    {
        QTest::addColumn<bool>("systemClose"); // else the exit button
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("movies"); // in the result pool afterwards
        QTest::newRow("exit, Cancel keeps it all") << false << int(MsgResult::Cancel) << false << 0;
        QTest::newRow("exit, No leaves without a movie") << false << int(MsgResult::No) << true << 0;
        QTest::newRow("exit, Yes renders, then leaves") << false << int(MsgResult::Yes) << true << 1;
        // With clips on the storyboard the window system's close asks only the render question.
        QTest::newRow("system close, Cancel") << true << int(MsgResult::Cancel) << false << 0;
        QTest::newRow("system close, No") << true << int(MsgResult::No) << true << 0;
    }

    void quittingWithAnUnrenderedStory()
    {
        QFETCH(bool, systemClose);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, movies);
        auto frame = build();
        QVERIFY(frame);
        Storyboard* story = frame->storyboard();
        QVERIFY(story);
        auto picture = std::make_unique<BmpObj>();
        picture->SetFile(m_home.picture);
        story->append_item(std::move(picture));
        QVERIFY(!story->rendered());

        m_boxes->answer(MsgResult(answer));
        if (systemClose)
            frame->system_close();
        else
            click(*frame, MainButtonId::Exit);
        QTRY_VERIFY_WITH_TIMEOUT(!frame->busy(), 30000);
        QCOMPARE(m_boxes->texts().value(0), LangString("Message", "alert_render_prj", "?"));
        QCOMPARE(frame->isVisible(), !closes);
        QCOMPARE(story->count(), closes ? 0 : 1);
        QCOMPARE(frame->result_page()->count(), movies);
    }

    void theSessionsEndIsNeverRefused()
    {
        auto frame = build();
        QVERIFY(frame);
        frame->add_new_file(MainMessage::NewSnapshot, m_home.picture);
        const QString leftOver = TempDir() + QStringLiteral("/left-over.tmp");
        QFile f(leftOver);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        frame->session_ending();
        // Nothing asked; the pools are on disk and the temporary files gone before the session ends.
        QVERIFY(m_boxes->texts().isEmpty());
        QVERIFY(QFile::exists(ModulePath(QStringLiteral("ImagePool.dat"))));
        QVERIFY(!QFile::exists(leftOver));
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
