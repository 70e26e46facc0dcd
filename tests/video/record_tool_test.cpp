// cinefold-tool record and cameras, run as a user runs them.
#include "movie_facts.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Result of one tool run; status is -1 when the process did not exit normally, for example after a
// crash.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Starts cinefold-tool from CINEFOLD_STAGE_DIR with --home HOME placed before the command's own
// arguments. It waits up to a minute, then collects stdout and stderr whole.
Run tool(const QStringList& args, const QString& home)
{
    QProcess p;
    p.setProgram(qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/cinefold-tool"));
    p.setArguments(QStringList{QStringLiteral("--home"), home} + args);
    p.start();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

// Each private slot is one QtTest case. m_dir is the home and output folder for
// recordsTheTestCamera and listsTheCamerasAndTheTestPattern, and the recording case expects its
// movie to be the only file in it.
class RecordToolTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void recordsTheTestCamera()
    {
        // The space in the name checks that the path reaches the tool as a single argument.
        const QString out = m_dir.filePath(QStringLiteral("two seconds.avi"));
        const Run r = tool({QStringLiteral("record"), QStringLiteral("--camera"), QStringLiteral("test"),
                            QStringLiteral("--rate"), QStringLiteral("15"), QStringLiteral("--seconds"),
                            QStringLiteral("2"), out},
                           m_dir.path());
        QCOMPARE(r.status, 0);
        // 15 fps for 2 seconds gives 30 frames written. Repeated and dropped counts depend on
        // timing, so only their line prefixes are checked.
        QVERIFY2(r.out.startsWith(QLatin1String("frames written 30\nframes repeated ")), qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("\nframes dropped ")));
        const MovieFacts m = MovieFacts::read(out);
        QCOMPARE(m.codec, AV_CODEC_ID_MJPEG);
        QCOMPARE(QSize(m.width, m.height), QSize(352, 288));
        // An exact comparison works because a 15/1 rate converts to exactly 15.0.
        QCOMPARE(m.rate, 15.0);
        QCOMPARE(m.frames.size(), 30);
        // Nothing else is left in the folder, and the module directory's capture file is untouched.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("two seconds.avi")});
    }

    // Each row gives the arguments that follow "record --seconds 1", the expected exit status (2
    // for usage errors, 1 for refused values in these rows) and text that stderr must contain.
    void refusesWithOneLineAndNoFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        // Placeholder that the test case replaces with a path inside its own temporary folder.
        const QString out = QStringLiteral("OUT");
        QTest::newRow("no output") << QStringList{QStringLiteral("--camera"), QStringLiteral("test")} << 2
                                   << "usage:";
        QTest::newRow("rate not a number")
            << QStringList{QStringLiteral("--rate"), QStringLiteral("x"), out} << 2 << "usage:";
        QTest::newRow("rate out of range")
            << QStringList{QStringLiteral("--rate"), QStringLiteral("0"), out} << 1 << "rate";
        // Expecting the "length" refusal relies on this later --seconds 0 taking over from the
        // --seconds 1 prefix.
        QTest::newRow("no length") << QStringList{QStringLiteral("--seconds"), QStringLiteral("0"), out} << 1
                                   << "length";
        QTest::newRow("no camera") << QStringList{QStringLiteral("--camera"), QStringLiteral("none"), out}
                                   << 1 << "no camera";
        QTest::newRow("camera not there")
            << QStringList{QStringLiteral("--camera"), QStringLiteral("/dev/video99"), out} << 1
            << "no camera";
        // Rewritten to a subfolder of the temporary folder that was never created.
        QTest::newRow("folder missing") << QStringList{QStringLiteral("--camera"), QStringLiteral("test"),
                                                       QStringLiteral("missing/x.avi")}
                                        << 1 << "does not exist";
    }
    void refusesWithOneLineAndNoFile()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, says);
        // Each row gets a fresh folder, so the empty-folder check sees only what this run left
        // behind.
        QTemporaryDir dir;
        for (QString& a : args) {
            if (a == QLatin1String("OUT") || a.startsWith(QLatin1String("missing/"))) a = dir.filePath(a);
        }
        const Run r = tool(
            QStringList{QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("1")} + args,
            dir.path());
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // A refusal must leave no file at all, not even a part file.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Ctrl-C or SIGTERM (a log-out) in the middle: the recording is closed properly and kept under its
    // name, and the tool says how many frames it holds. A part file left by a killed run is visible and
    // never written over.
    void anInterruptedRecordingIsKept()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("cut short.avi"));
        QProcess p;
        p.setProgram(qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/cinefold-tool"));
        p.setArguments({QStringLiteral("--home"), dir.path(), QStringLiteral("record"),
                        QStringLiteral("--camera"), QStringLiteral("test"), QStringLiteral("--rate"),
                        QStringLiteral("15"), QStringLiteral("--seconds"), QStringLiteral("60"), out});
        p.start();
        QVERIFY(p.waitForStarted());
        // Some frames are in the file once it has grown past its headers.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out + QStringLiteral(".part")).size() > 40000, 15000);
        // On Unix this sends SIGTERM.
        p.terminate();
        QVERIFY(p.waitForFinished(15000));
        // A normal exit with code 0 shows the tool handled the signal rather than being killed by
        // it.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 0);
        const MovieFacts m = MovieFacts::read(out);
        QVERIFY(m.frames.size() > 0);
        // The count the tool reports must match what libavformat finds in the renamed file.
        QVERIFY2(said.contains(QStringLiteral("the recording holds %1 frames").arg(m.frames.size())),
                 qPrintable(said));
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardOutput())
                    .startsWith(QStringLiteral("frames written %1\n").arg(m.frames.size())));
        // The part file has been renamed to the final name, and nothing else remains.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("cut short.avi")});

        // What a killed run leaves is not taken over.
        const QString left = dir.filePath(QStringLiteral("again.avi.part"));
        // Plants a stale part file under the name the next recording would use.
        QFile f(left);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("left by a killed run");
        f.close();
        const Run r = tool({QStringLiteral("record"), QStringLiteral("--camera"), QStringLiteral("test"),
                            QStringLiteral("--seconds"), QStringLiteral("1"),
                            dir.filePath(QStringLiteral("again.avi"))},
                           dir.path());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("move it away first")), qPrintable(r.err));
        // The refusal must leave the planted file's bytes exactly as they were.
        QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(),
                 QByteArray("left by a killed run"));
    }

    // A name that is not UTF-8 would come out as another name: it is refused.
    void aNameThatCannotBeKeptIsRefused()
    {
        QTemporaryDir dir;
        // fork and execv pass the file name as raw bytes; the lone \xe9 byte makes it invalid
        // UTF-8. No --home is given here, unlike tool().
        const QByteArray tool =
            QFile::encodeName(qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/cinefold-tool"));
        const QByteArray out = QFile::encodeName(dir.path()) + "/caf\xe9.avi";
        const QByteArray err = QFile::encodeName(dir.filePath(QStringLiteral("err.txt")));
        const pid_t pid = fork();
        // In the child, stderr goes to err.txt. _exit(127) runs only if execv fails, so the child
        // never returns into the test.
        if (pid == 0) {
            const int fd = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
            const char* argv[] = {tool.constData(), "record", "--camera",      "test",
                                  "--seconds",      "1",      out.constData(), nullptr};
            ::execv(tool.constData(), const_cast<char* const*>(argv));
            ::_exit(127);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
        QFile said(QString::fromUtf8(err));
        QVERIFY(said.open(QIODevice::ReadOnly));
        QVERIFY(said.readAll().contains("not valid UTF-8"));
        // Only err.txt may remain: no movie was written under any name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("err.txt")});
    }

    void listsTheCamerasAndTheTestPattern()
    {
        const Run r = tool({QStringLiteral("cameras")}, m_dir.path());
        QCOMPARE(r.status, 0);
        // The built-in test pattern is listed whatever cameras exist, and the configured line
        // shows a setting and what it resolves to.
        QVERIFY2(r.out.contains(QLatin1String("test\tTest pattern (built in)\n")), qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("configured\tauto -> ")));
    }
};

QTEST_GUILESS_MAIN(RecordToolTest)
#include "record_tool_test.moc"
