// cinefold-tool record and cameras, run as a user runs them.
#include "movie_facts.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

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

class RecordToolTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void recordsTheTestCamera()
    {
        const QString out = m_dir.filePath(QStringLiteral("two seconds.avi"));
        const Run r = tool({QStringLiteral("record"), QStringLiteral("--camera"), QStringLiteral("test"),
                            QStringLiteral("--rate"), QStringLiteral("15"), QStringLiteral("--seconds"),
                            QStringLiteral("2"), out},
                           m_dir.path());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(QLatin1String("frames written 30\nframes repeated ")), qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("\nframes dropped ")));
        const MovieFacts m = MovieFacts::read(out);
        QCOMPARE(m.codec, AV_CODEC_ID_MJPEG);
        QCOMPARE(QSize(m.width, m.height), QSize(352, 288));
        QCOMPARE(m.rate, 15.0);
        QCOMPARE(m.frames.size(), 30);
        // Nothing else is left in the folder, and the module directory's capture file is untouched.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("two seconds.avi")});
    }

    void refusesWithOneLineAndNoFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        const QString out = QStringLiteral("OUT");
        QTest::newRow("no output") << QStringList{QStringLiteral("--camera"), QStringLiteral("test")} << 2
                                   << "usage:";
        QTest::newRow("rate not a number")
            << QStringList{QStringLiteral("--rate"), QStringLiteral("x"), out} << 2 << "usage:";
        QTest::newRow("rate out of range")
            << QStringList{QStringLiteral("--rate"), QStringLiteral("0"), out} << 1 << "rate";
        QTest::newRow("no length") << QStringList{QStringLiteral("--seconds"), QStringLiteral("0"), out} << 1
                                   << "length";
        QTest::newRow("no camera") << QStringList{QStringLiteral("--camera"), QStringLiteral("none"), out}
                                   << 1 << "no camera";
        QTest::newRow("camera not there")
            << QStringList{QStringLiteral("--camera"), QStringLiteral("/dev/video99"), out} << 1
            << "no camera";
        QTest::newRow("folder missing") << QStringList{QStringLiteral("--camera"), QStringLiteral("test"),
                                                       QStringLiteral("missing/x.avi")}
                                        << 1 << "does not exist";
    }
    void refusesWithOneLineAndNoFile()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, says);
        QTemporaryDir dir;
        for (QString& a : args) {
            if (a == QLatin1String("OUT") || a.startsWith(QLatin1String("missing/"))) a = dir.filePath(a);
        }
        const Run r = tool(
            QStringList{QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("1")} + args,
            dir.path());
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void listsTheCamerasAndTheTestPattern()
    {
        const Run r = tool({QStringLiteral("cameras")}, m_dir.path());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QLatin1String("test\tTest pattern (built in)\n")), qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("configured\tauto -> ")));
    }
};

QTEST_GUILESS_MAIN(RecordToolTest)
#include "record_tool_test.moc"
