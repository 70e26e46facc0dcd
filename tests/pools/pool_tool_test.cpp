// cinefold-tool pool list: the listing of a pool file, and the refusals of a file that cannot be read.
#include "pool_home.h"

#include <QProcess>
#include <QTest>

namespace {

// Outcome of one tool run: the exit code, or -1 when the process did not exit normally, and both
// output streams decoded as UTF-8.
struct Run
{
    // Stays -1 unless the process exits normally, so a crash never matches the 0, 1 or 2 the tests
    // expect.
    int status = -1;
    QString out;
    QString err;
};

// Runs cinefold-tool from the staged build folder named by CINEFOLD_STAGE_DIR and waits up to a
// minute for it. A crashed run reports status -1 instead of whatever exit code QProcess holds.
Run Tool(const QStringList& args)
{
    QProcess p;
    p.setProgram(qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/cinefold-tool"));
    p.setArguments(args);
    p.start();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class PoolToolTest : public QObject
{
    Q_OBJECT

private:
    // One module directory for the whole test case. Every test writes its pool file at the same
    // path inside it.
    std::unique_ptr<PoolHome> home;
    QString image;
    QString pool;

    // The pool's own path followed by the version number. The default of 512 is the version the
    // listing accepts. refusals_data passes 511 to get the version refusal.
    QByteArray header(qint32 version = 512) const { return Bytes().s(pool).l(version); }
    // One picture record as the listing reads it back: type BmpObj, the made picture, 57654 bytes,
    // display time 4 and sound /music.wav, matching the first clip line expected in
    // listsEveryRecord.
    QByteArray imageRecord() const
    {
        return Bytes().s(QByteArray("BmpObj")).s(image).l(57654).l(4).s(QByteArray("/music.wav"));
    }

private slots:
    // The picture is made once and is valid for every test. Only the pool file is rewritten per
    // test.
    void initTestCase()
    {
        home = std::make_unique<PoolHome>();
        QVERIFY(home->isValid());
        image = home->makeImage(QStringLiteral("0.bmp"), 0);
        pool = home->path(QStringLiteral("VideoPool.dat"));
    }

    void listsEveryRecord()
    {
        const QString gone = home->path(QStringLiteral("gone.avi"));
        // Three records are announced. The first is a valid picture. The second is a movie whose
        // file was never made, so it is listed as not valid and skipped. The third is a bare
        // MovObj, which the program cannot create and also skips.
        const QByteArray bytes = header() + Bytes().l(3) + imageRecord() +
                                 Bytes()
                                     .s(QByteArray("AviObj"))
                                     .s(gone)
                                     .l(5000)
                                     .l(2)
                                     .l(40)
                                     .l(33333)
                                     .s(QByteArray("MovObj"))
                                     .data();
        // A trailing value after the last record gives the closing "(more bytes follow the last
        // record...)" line of the listing.
        QVERIFY(WriteBytes(pool, bytes + Bytes().l(0)));
        // Here --home points the tool at the test's module directory. The other tests run it
        // without that option.
        const Run run = Tool(
            {QStringLiteral("--home"), home->dir(), QStringLiteral("pool"), QStringLiteral("list"), pool});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        // In order, %1 to %4 are the pool path, the picture, the missing movie and the system's
        // text for a missing file. Each skipped record adds an indented "skipped:" line under its
        // own line.
        const QString expected =
            QStringLiteral(
                "pool file    %1\n"
                "stored path  %1\n"
                "version      512\n"
                "clips        3\n"
                "1 BmpObj \"%2\" 57654 bytes, display time 4, sound \"/music.wav\": valid\n"
                "2 AviObj \"%3\" 5000 bytes, marks 2..40, timing 33333: not valid: Warning! %4\n"
                "  skipped: Warning! %4 - removed from the pool.\n"
                "3 MovObj\n"
                "  skipped: Warning! Cannot create clip object dynamically - removed from the pool.\n"
                "(more bytes follow the last record; the program ignores them)\n")
                .arg(pool, image, gone, QStringLiteral("No such file or directory"));
        QCOMPARE(run.out, expected);
    }

    void aFileForAnotherPlaceIsListedWithANote()
    {
        // The stored path names a different place. The listing still succeeds with status 0 and
        // notes the mismatch under the stored path.
        QVERIFY(WriteBytes(pool, Bytes().s(QByteArray("/elsewhere/VideoPool.dat")).l(512).l(0)));
        const Run run = Tool({QStringLiteral("pool"), QStringLiteral("list"), pool});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains(
            QStringLiteral("stored path  /elsewhere/VideoPool.dat\n             (not this file's path")));
    }

    // linesOut counts the lines written to standard output before the refusal. For example,
    // "another version" prints the pool file, stored path and version lines (3). "cut in a record"
    // prints those lines, the clip count and the first full record (5) before the second record
    // breaks off after 30 bytes. An absurd length where the path should be, or no file at all,
    // gives no output.
    void refusals_data()
    {
        // An empty bytes value makes refusals delete the pool file and write nothing, which gives
        // the "no file" case.
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("linesOut");
        QTest::newRow("another version")
            << QByteArray(header(511) + Bytes().l(0).data())
            << QStringLiteral("Clip database version is wrong, operation is ignored.") << 3;
        QTest::newRow("cut in a record")
            << QByteArray(header() + Bytes().l(2).data() + imageRecord() + imageRecord().left(30))
            << QStringLiteral("%1: Warning! FileDeSerializer::GetString()") << 5;
        QTest::newRow("cut in the header") << Bytes().s(QByteArray("/x")).data() + QByteArray("\x00\x02", 2)
                                           << QStringLiteral("%1: Warning! FileDeSerializer::GetLong()") << 3;
        QTest::newRow("absurd string length")
            << Bytes().l(1 << 30).data() << QStringLiteral("%1: Warning! FileDeSerializer::GetString()") << 0;
        QTest::newRow("no file") << QByteArray() << QStringLiteral("%1: Warning! FileDeSerializer()") << 0;
    }
    // Every refusal ends with status 1 and exactly one error line. That line starts with
    // "cinefold-tool: ", and %1 in the reason is the pool path.
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(int, linesOut);
        // The removal comes first, so the "no file" row really finds no file, whatever an earlier
        // test left there.
        QFile::remove(pool);
        if (!bytes.isEmpty()) QVERIFY(WriteBytes(pool, bytes));
        const Run run = Tool({QStringLiteral("pool"), QStringLiteral("list"), pool});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("cinefold-tool: ") + reason.arg(pool) + QLatin1Char('\n'));
        QCOMPARE(run.out.count(QLatin1Char('\n')), linesOut);
    }

    // A missing subcommand and an unknown one ("show") both give the usage status 2.
    void usage()
    {
        QCOMPARE(Tool({QStringLiteral("pool")}).status, 2);
        QCOMPARE(Tool({QStringLiteral("pool"), QStringLiteral("show"), pool}).status, 2);
    }
};

QTEST_MAIN(PoolToolTest)
#include "pool_tool_test.moc"
