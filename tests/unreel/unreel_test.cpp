// The self-playing movie's player: what it needs on the recipient's machine, what it says about a file
// without a movie, and a packed movie played to the end on a real X server.
#include "exe_trailer.h"
#include "movie_writer.h"
#include "qdscvt.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Gives the staged player's path from the environment variable; if that variable is unset, only
// "/_Unreel.exe" is left, and initTestCase then fails with that path in its message.
QString player()
{
    return qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/_Unreel.exe");
}

// Holds the outcome of one child run. exitCode stays -1 after a timeout or an abnormal exit, and
// error stays empty after a timeout.
struct Run
{
    int exitCode = -1;
    QString error;
};

// Starts the program with no arguments under env and waits for it. On a timeout it kills the
// child, waits for it to go away and returns the default Run, so callers see -1.
Run run(const QString& program, const QProcessEnvironment& env, int timeoutMs = 20000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {});
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash gives -1 here, because QProcess reports no usable exit code after an abnormal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.error = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Writes every byte and marks the file owner-executable so it can be started; a short write or any
// failed step gives false.
bool writeExecutable(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
           f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

class UnreelTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Holds the player's own bytes, read once in initTestCase. Each broken file is these bytes
    // with a tail appended.
    QByteArray m_player;

    // Copies the test's environment without DISPLAY, so the child gets no X display from the test.
    QProcessEnvironment withoutDisplay() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

private slots:
    void initTestCase()
    {
        QFile f(player());
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(player()));
        m_player = f.readAll();
    }

    // A recipient has no Qt, no FFmpeg and maybe no sound: only the C and C++ runtimes and the X client
    // libraries may be needed at start.
    void needsOnlyWhatEveryDesktopHas()
    {
        const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
        if (readelf.isEmpty()) QSKIP("readelf is not installed");
        QProcess p;
        p.start(readelf, {QStringLiteral("-d"), QStringLiteral("-W"), player()});
        QVERIFY(p.waitForFinished());
        const QString dynamic = QString::fromLocal8Bit(p.readAllStandardOutput());
        // Captures the library name between the brackets of each NEEDED line in the output of
        // readelf -d.
        const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
        // Matches whole names only. The libxcb pattern covers the core library and its extensions;
        // any other library fails with "<name> is needed".
        const QRegularExpression allowed(QStringLiteral(
            "^(libc\\.so\\.6|libm\\.so\\.6|libpthread\\.so\\.0|libdl\\.so\\.2|ld-linux-x86-64\\.so\\.2|"
            "libstdc\\+\\+\\.so\\.6|libgcc_s\\.so\\.1|libX11\\.so\\.6|libxcb[-a-z0-9]*\\.so\\.[0-9]+|"
            "libXau\\.so\\.6|libXdmcp\\.so\\.6)$"));
        QStringList libraries;
        for (auto it = needed.globalMatch(dynamic); it.hasNext();)
            libraries << it.next().captured(1);
        // An empty list would pass the allowed check with nothing in it, so libX11 must be found
        // first; this also shows that the pattern matched readelf's lines.
        QVERIFY2(libraries.contains(QStringLiteral("libX11.so.6")), qPrintable(libraries.join(u' ')));
        for (const QString& library : libraries)
            QVERIFY2(allowed.match(library).hasMatch(), qPrintable(library + QStringLiteral(" is needed")));
    }

    // Each row gives a tail appended to the player and text expected somewhere in its standard
    // error.
    void refusesAFileWithoutItsMovie_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no movie") << QByteArray() << "carries no movie";
        // The last two rows put 100 'm' bytes before a trailer from EncodeExeTrailer; they differ
        // only in the pair passed to it.
        QTest::newRow("cut short") << QByteArray(100, 'm') + EncodeExeTrailer({0, 200}) << "damaged";
        QTest::newRow("not an AVI") << QByteArray(100, 'm') + EncodeExeTrailer({qint64(m_player.size()), 100})
                                    << "not an AVI";
    }

    void refusesAFileWithoutItsMovie()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QString, reason);
        const QString exe = m_dir.filePath(QStringLiteral("broken.exe"));
        QVERIFY(writeExecutable(exe, m_player + tail));
        // The player runs with no display, so each refusal must come before any window is needed.
        const Run r = run(exe, withoutDisplay());
        // Expects exit code 1 from a normal exit; a timeout or a crash would give -1 instead.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.error.contains(reason), qPrintable(r.error));
    }

    void playsAPackedMovieToTheEnd()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) QSKIP("Xvfb is not installed");
        // Names the player that ConvertAviToExe packs the movie into.
        SetPlayerProgram(player());
        const QString movie = m_dir.filePath(QStringLiteral("m.avi"));
        MovieWriter::Settings s;
        s.size = QSize(160, 128);
        // Fifteen stamped frames at 160x128 keep both the packed file and its playback short.
        QVERIFY(MovieWriter::writeStamped(movie, s, 15, nullptr));
        const QString exe = m_dir.filePath(QStringLiteral("m.exe"));
        QString why;
        // The test expects 1; why receives the converter's explanation.
        QCOMPARE(ConvertAviToExe(nullptr, movie, exe, 70, &why), 1);

        // A server of its own: -displayfd writes the display number it took.
        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("800x600x24")});
        // With -displayfd 1, the server writes its display number to standard output once it is
        // ready, so the first line read is that number.
        QVERIFY(server.waitForReadyRead(10000));
        const QString display = QString::fromLatin1(server.readLine()).trimmed();
        QVERIFY(!display.isEmpty());
        QProcessEnvironment env = withoutDisplay();
        // The child sees only this private server, not the display the test itself runs under.
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        const Run r = run(exe, env);
        // Stops the server before the verdict, so a failed check does not leave Xvfb running.
        server.terminate();
        server.waitForFinished();
        QVERIFY2(r.exitCode == 0, qPrintable(r.error));
    }
};

QTEST_MAIN(UnreelTest)
#include "unreel_test.moc"
