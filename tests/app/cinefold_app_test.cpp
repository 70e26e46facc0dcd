// The application object: language file, working directories, single instance, idle time, exit line;
// and the cinefold program itself started twice.
#include "app_paths.h"
#include "app_profiles.h"
#include "cinefold_app.h"
#include "error.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// QVERIFY in a void helper returns only from the helper. The failure is still recorded for the
// running test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as "<missing>", so a comparison fails visibly instead of
// matching empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class CinefoldAppTest : public QObject
{
    Q_OBJECT
private:
    // One home and one tmp serve the whole test object. Between tests only qCinefold.ini is
    // removed, so the log files and other files persist.
    QTemporaryDir m_home;
    QTemporaryDir m_tmp;
    QString home(const char* name) const { return m_home.filePath(QString::fromUtf8(name)); }

private slots:
    void initTestCase()
    {
        // The sinks bind on first use, for the process: both files exist before anything runs.
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        writeAll(home("Cinefold.log.txt"), {});
        writeAll(home("Cinefold.error.txt"), {});
    }

    // Removing the settings file means each test reads only the ini it writes itself, or no ini at
    // all.
    void cleanup() { QFile::remove(home("qCinefold.ini")); }

    // Each row gives the ini content, whether fr.str is created, and the language file name
    // expected under home.
    void languageFile_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no key: the default file")
            << QByteArray() << false << QStringLiteral("qCinefold.str.us");
        QTest::newRow("a readable file beside the program")
            << QByteArray("[Language param]\nstring=fr.str\n") << true << QStringLiteral("fr.str");
        QTest::newRow("a file that is not there: the default")
            << QByteArray("[Language param]\nstring=fr.str\n") << false << QStringLiteral("qCinefold.str.us");
    }
    void languageFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, fileExists);
        QFETCH(QString, expected);
        writeAll(home("qCinefold.ini"), settings);
        // The home folder is shared across rows, so fr.str from the previous row is removed first;
        // otherwise the last row would find it.
        QFile::remove(home("fr.str"));
        if (fileExists) writeAll(home("fr.str"), "[Common]\nStand by=Prêt\n");
        CCinefoldApp app;
        QVERIFY(app.InitInstance());
        QCOMPARE(LanguageProfile().path(), m_home.path() + QLatin1Char('/') + expected);
        QCOMPARE(SettingsProfile().path(), home("qCinefold.ini"));
        // Each app is ended inside its own test, so its single-instance lock is gone before the
        // next app starts.
        app.ExitInstance(0);
    }

    void dropFiles_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("accepts");
        // Only the exact lowercase "enable" turns drops on. Profiles keep trailing blanks, so
        // "enable " does not match.
        QTest::newRow("enable") << QByteArray("enable") << true;
        QTest::newRow("other case") << QByteArray("Enable") << false;
        QTest::newRow("trailing blank") << QByteArray("enable ") << false;
        QTest::newRow("disable") << QByteArray("disable") << false;
    }
    void dropFiles()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, accepts);
        writeAll(home("qCinefold.ini"), "[debug]\ndrop files=" + value + "\n");
        CCinefoldApp app;
        QVERIFY(app.InitInstance());
        QCOMPARE(app.mainWindow()->acceptDrops(), accepts);
        app.ExitInstance(0);
    }

    void startupShowsTheWindowAndEmptiesTheTemporaryDirectory()
    {
        QVERIFY(MakeTempDir());
        // The file is left over from a previous run, and start-up must delete it.
        writeAll(TempDir() + QStringLiteral("/left from last run.bmp"), "x");
        CCinefoldApp app;
        QVERIFY(app.InitInstance());
        QWidget* w = app.mainWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Cinefold Studio"));
        QCOMPARE(w->objectName(), QStringLiteral("qCinefold"));
        QVERIFY(QDir(ResultPoolDir()).exists());
        QCOMPARE(QDir(TempDir()).entryList(QDir::Files | QDir::System), QStringList());
        // The lock file exists only while the app runs; ExitInstance removes it.
        QVERIFY(QFile::exists(SingleInstanceLockFile()));
        app.ExitInstance(0);
        QVERIFY(!QFile::exists(SingleInstanceLockFile()));
    }

    void exitWritesTheErrorCountToTheLog()
    {
        CCinefoldApp app;
        QVERIFY(app.InitInstance());
        // The expected line is built before ExitInstance from the current count and ends in CRLF.
        const QByteArray line = "Error::count == " + QByteArray::number(int(Error::count)) + "\r\n";
        // ExitInstance returns the code it is given and afterwards leaves no main window.
        QCOMPARE(app.ExitInstance(3), 3);
        QVERIFY(readAll(home("Cinefold.log.txt")).endsWith(line));
        QVERIFY(app.mainWindow() == nullptr);
    }

    void secondCopyBringsTheFirstForwardAndEnds()
    {
        CCinefoldApp first;
        QVERIFY(first.InitInstance());
        QWidget* w = first.mainWindow();
        // The first copy is minimized and has a modal dialog open. The second start must restore
        // the window and give the focus back to the dialog.
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
        auto* dialog = new QDialog(w); // the main window owns it
        dialog->setModal(true);
        dialog->show();
        QApplication::setActiveWindow(w); // something else has the focus: the dialog must come back

        CCinefoldApp second;
        // The second InitInstance fails, reports anotherCopyRuns, and builds no window.
        QVERIFY(!second.InitInstance());
        QVERIFY(second.anotherCopyRuns());
        QVERIFY(second.mainWindow() == nullptr);
        // The restore arrives through the event loop, so it is polled with QTRY.
        QTRY_VERIFY(!w->isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        second.ExitInstance(0);
        first.ExitInstance(0);
    }

    void failingMainWindowEndsStartupWithAnErrorLine()
    {
        // The window factory throws. The failure shows as InitInstance returning false, the count
        // being back where it was, and one CRLF line in the error file.
        CCinefoldApp app([]() -> std::unique_ptr<QWidget> { Raise(Error("CMainFrame()")); });
        const int before = Error::count;
        QVERIFY(!app.InitInstance());
        QCOMPARE(int(Error::count), before);
        QVERIFY(readAll(home("Cinefold.error.txt"))
                    .endsWith("CMainFrame::InitInstance(), Warning! CMainFrame()\r\n"));
        app.ExitInstance(1);
        // The lock is released: the next start is not taken for a second copy.
        CCinefoldApp next;
        QVERIFY(next.InitInstance());
        next.ExitInstance(0);
    }

    void idleUpdateRunsWhenTheQueueIsEmptyWithoutPolling()
    {
        int idlePasses = 0;
        // The idle hook is handed the main window on every pass.
        CCinefoldApp app({}, [&](QWidget* w) {
            QVERIFY(w != nullptr);
            ++idlePasses;
        });
        QVERIFY(app.InitInstance());
        // aboutToBlock only fires in a real event loop, never inside processEvents().
        QEventLoop loop;
        // The event posted at 50 ms makes the loop wake and block again, so the hook runs at least
        // once before the event and once after it.
        QTimer::singleShot(50, &loop,
                           [&] { QCoreApplication::postEvent(app.mainWindow(), new QEvent(QEvent::User)); });
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(idlePasses >= 2);
        // An idle hook that polled would have run thousands of times in 400 ms.
        QVERIFY2(idlePasses < 100, qPrintable(QString::number(idlePasses)));
        app.ExitInstance(0);
    }

    void theProgramStartedTwiceEndsTheSecondCopy()
    {
        // If CINEFOLD_STAGE_DIR is unset, the path is "/cinefold", which is normally absent, and
        // the test is skipped.
        const QString program = qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/cinefold");
        if (!QFile::exists(program)) QSKIP("the cinefold program is not built");
        QTemporaryDir home;
        QTemporaryDir tmp;
        // A program folder of its own: the profiles copied (the program may write them), the skin shared.
        const QDir stage(qEnvironmentVariable("CINEFOLD_STAGE_DIR"));
        // Folders are linked, and only .ini and ".str." files are copied; other files of the stage
        // are left out.
        for (const QFileInfo& entry : stage.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.isDir())
                QFile::link(entry.filePath(), home.filePath(entry.fileName()));
            else if (entry.suffix() == QLatin1String("ini") ||
                     entry.fileName().contains(QLatin1String(".str.")))
                QFile::copy(entry.filePath(), home.filePath(entry.fileName()));
        }
        // The log starts empty, so the exit line found later can only come from this run.
        writeAll(home.filePath(QStringLiteral("Cinefold.log.txt")), {});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CINEFOLD_HOME"), home.path());
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The socket of the copy on that program folder (the same for every $TMPDIR).
        const QByteArray ownHome = qgetenv("CINEFOLD_HOME");
        qputenv("CINEFOLD_HOME", QFile::encodeName(home.path()));
        const QString socket = SingleInstanceSocket();
        qputenv("CINEFOLD_HOME", ownHome);

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program, {QStringLiteral("--camera"), QStringLiteral("test")});
        QVERIFY(first.waitForStarted());
        // The socket file appearing marks the first copy as ready; the wait lasts up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);

        // A second copy on the same program folder with another $TMPDIR is still a second copy.
        QTemporaryDir otherTmp;
        QProcess second;
        env.insert(QStringLiteral("TMPDIR"), otherTmp.path());
        second.setProcessEnvironment(env);
        // With no arguments and another TMPDIR, the second copy must exit normally with code 0
        // while the first keeps running.
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // The first copy ends the normal way on SIGTERM (even in a message box of a start-up without its
        // skin) and writes its exit line.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QVERIFY(readAll(home.filePath(QStringLiteral("Cinefold.log.txt"))).contains("Error::count == 0\r\n"));
        // A normal end also removes the socket file.
        QVERIFY(!QFile::exists(socket));
    }

    void unknownArgumentIsAUsageError()
    {
        const QString program = qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/cinefold");
        if (!QFile::exists(program)) QSKIP("the cinefold program is not built");
        QProcess p;
        p.start(program, {QStringLiteral("--bogus")});
        QVERIFY(p.waitForFinished(10000));
        // An unknown argument ends the program with code 2 and names the argument on standard
        // error.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("unknown argument \"--bogus\""));
    }
};

QTEST_MAIN(CinefoldAppTest)
#include "cinefold_app_test.moc"
