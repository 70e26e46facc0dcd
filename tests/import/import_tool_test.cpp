// cinefold-tool import: files into the pool files of a module directory, where each went, and the
// refusals, also while the program runs on that directory.
#include "app_paths.h"
#include "movie_writer.h"

#include <QBuffer>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one tool run. The status keeps its -1 unless the process exits normally, so a crash
// or timeout never passes as success (0) or refusal (1).
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run Tool(const QStringList& args)
{
    QProcess p;
    // The tool is looked up in the directory named by CINEFOLD_STAGE_DIR. If that variable is
    // unset, the path becomes "/cinefold-tool" at the root.
    p.setProgram(qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/cinefold-tool"));
    p.setArguments(args);
    p.start();
    // Waits at most 60 seconds; whatever output exists by then is read below.
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A 40x30 picture of a single color gives the tests a readable PNG without shipping data files.
bool writePng(const QString& path, QColor color)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(color);
    return img.save(path, "png");
}

} // namespace

class ImportToolTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString file(const char* name) const { return m_home.filePath(QLatin1String(name)); }
    // Each call passes --home with the temporary directory, so the tool works on the same module
    // directory the test checks.
    Run import(const QStringList& files)
    {
        return Tool(QStringList{QStringLiteral("--home"), m_home.path(), QStringLiteral("import")} + files);
    }
    // Runs the tool's "pool list" on a pool file and keeps only its standard output.
    QString listing(const char* pool)
    {
        return Tool({QStringLiteral("--home"), m_home.path(), QStringLiteral("pool"), QStringLiteral("list"),
                     file(pool)})
            .out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The tool and this test agree on the module directory, and so on the program's lock.
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
    }

    void filesGoToTheirPoolsAndTheRefusedAreNamed()
    {
        QVERIFY(writePng(file("beach.png"), Qt::yellow));
        QVERIFY(writePng(file("sea.png"), Qt::blue));
        MovieWriter::Settings s;
        s.size = QSize(64, 48);
        QString why;
        QVERIFY2(MovieWriter::writeStamped(file("phone.mov"), s, 5, &why), qPrintable(why));
        QFile notes(file("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("buy sun cream\n") > 0);
        notes.close();

        // One refused file makes the status 1, yet the other two are still imported. The picture
        // becomes the first bitmap of the result pool, while the movie's line names the movie file
        // itself as its place.
        Run r = import({file("beach.png"), file("notes.txt"), file("phone.mov")});
        QCOMPARE(r.status, 1);
        const QString bitmap = ResultPoolDir() + QStringLiteral("/I00001.bmp");
        QCOMPARE(r.out, QStringLiteral("%1: image pool %2\n%3: video pool %3\n")
                            .arg(file("beach.png"), bitmap, file("phone.mov")));
        QCOMPARE(r.err, QStringLiteral("cinefold-tool: %1: not a picture or a movie this program can read\n")
                            .arg(file("notes.txt")));

        // A single readable file exits 0, and its bitmap is numbered I00002.
        r = import({file("sea.png")});
        QCOMPARE(r.status, 0);
        // The newest picture comes first, as in the window.
        const QString images = listing("ImagePool.dat");
        QVERIFY2(images.contains(QStringLiteral("clips        2")), qPrintable(images));
        QVERIFY(images.indexOf(QStringLiteral("I00002.bmp")) < images.indexOf(QStringLiteral("I00001.bmp")));
        const QString videos = listing("VideoPool.dat");
        QVERIFY2(videos.contains(QStringLiteral("1 AviObj \"%1\"").arg(file("phone.mov"))),
                 qPrintable(videos));
        QVERIFY2(videos.contains(QStringLiteral("marks 0..5")), qPrintable(videos));
    }

    // Relies on the pool file and the two bitmaps left by the test above; QtTest runs these slots
    // in the order declared.
    void refusedWhileTheProgramRuns()
    {
        // Pool contents before the attempt, empty if the file is missing, to show the refused
        // import wrote nothing.
        const QByteArray before = [&] {
            QFile f(file("ImagePool.dat"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // QLockFile does not create missing folders, so the lock's folder is made first.
        QVERIFY(QDir().mkpath(QFileInfo(SingleInstanceLockFile()).absolutePath()));
        QLockFile program(SingleInstanceLockFile());
        // Holding the lock stands for the running program. A timeout of 0 returns at once instead
        // of waiting.
        QVERIFY(program.tryLock(0));
        const Run r = import({file("beach.png")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("is running")), qPrintable(r.err));
        QFile f(file("ImagePool.dat"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Only the two bitmaps of the earlier imports are there; none was added.
        QCOMPARE(QDir(ResultPoolDir()).entryList(QDir::Files).size(), 2);
    }

    // Status 2 is kept for usage errors, apart from 1 for refused files.
    void noFilesIsAUsageError() { QCOMPARE(import({}).status, 2); }
};

QTEST_MAIN(ImportToolTest)
#include "import_tool_test.moc"
