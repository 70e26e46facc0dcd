// cinefold-tool scan: one image from SANE's test backend through the staged program folder's own
// source manager, written as a BMP; and the refusals, each with its exit status and one line of why.
#include "sane_test_setup.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

// Runs the staged cinefold-tool as a separate process and checks its exit status, both output
// streams and the file at the output path.
class ScanToolTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scanWritesTheReportedSize();
    void refusals_data();
    void refusals();

private:
    struct Run
    {
        // Stays -1 when the process does not finish within the time limit.
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run tool(const QString& home, const QStringList& args);

    std::unique_ptr<SaneTestConfig> m_sane;
    std::unique_ptr<TwainModuleDir> m_module;
    QTemporaryDir m_work;
};

void ScanToolTest::initTestCase()
{
    m_sane = std::make_unique<SaneTestConfig>();
    m_module = std::make_unique<TwainModuleDir>();
    QVERIFY(QFile::exists(m_module->managerPath()));
}

// --home comes before the scan subcommand, so the given folder decides which source manager the
// tool finds; the tool gets up to 60 seconds.
ScanToolTest::Run ScanToolTest::tool(const QString& home, const QStringList& args)
{
    QProcess p;
    p.start(QDir(qEnvironmentVariable("CINEFOLD_STAGE_DIR")).filePath(QStringLiteral("cinefold-tool")),
            QStringList{QStringLiteral("--home"), home, QStringLiteral("scan")} + args);
    Run run;
    if (!p.waitForFinished(60000)) return run;
    // A crash also gives -1, so it can never match an expected status.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

void ScanToolTest::scanWritesTheReportedSize()
{
    m_sane->setOptions({QStringLiteral("mode Color"), QStringLiteral("resolution 100"),
                        QStringLiteral("test-picture \"Color pattern\"")});
    SANE_Parameters reported{};
    // The parameters are read after the options are set, so they are the size the BMP must have.
    QVERIFY(SaneReportedParameters("test:1", &reported));

    // The space checks that the output path reaches the tool as one argument.
    const QString out = m_work.filePath(QStringLiteral("scan with space.bmp"));
    const Run run = tool(m_module->path(), {QStringLiteral("--device"), QStringLiteral("test:1"), out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QImage image(out, "BMP");
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), reported.pixels_per_line);
    QCOMPARE(image.height(), reported.lines);
    // Either the centre or the bottom-right pixel must differ from the top-left one, so a uniform
    // image fails.
    QVERIFY(image.pixel(image.width() / 2, image.height() / 2) != image.pixel(0, 0) ||
            image.pixel(image.width() - 1, image.height() - 1) != image.pixel(0, 0));
    // Standard output is a single line with the path and the size, for example "x.bmp: 40 x 30
    // pixels".
    QCOMPARE(run.out.trimmed(),
             QStringLiteral("%1: %2 x %3 pixels").arg(out).arg(image.width()).arg(image.height()));
}

void ScanToolTest::refusals_data()
{
    QTest::addColumn<bool>("withManager");
    QTest::addColumn<QStringList>("saneOptions");
    QTest::addColumn<QStringList>("args"); // OUT stands for the output path
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("why");

    const QString out = QStringLiteral("OUT");
    // Usage errors exit with 2; failures after the arguments were accepted exit with 1.
    QTest::newRow("no device") << true << QStringList() << QStringList{out} << 2 << QStringLiteral("usage:");
    QTest::newRow("no output") << true << QStringList()
                               << QStringList{QStringLiteral("--device"), QStringLiteral("test:0")} << 2
                               << QStringLiteral("usage:");
    QTest::newRow("unknown scanner") << true << QStringList()
                                     << QStringList{QStringLiteral("--device"), QStringLiteral("nothing:9"),
                                                    out}
                                     << 1
                                     << QStringLiteral("the scanner nothing:9 cannot be opened: control / "
                                                       "identity / open source: failure (no such source)");
    QTest::newRow("no source manager")
        << false << QStringList() << QStringList{QStringLiteral("--device"), QStringLiteral("test:0"), out}
        << 1 << QStringLiteral("there is no TWAIN source manager");
    QTest::newRow("paper jam")
        << true << QStringList{QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")}
        << QStringList{QStringLiteral("--device"), QStringLiteral("test:0"), out} << 1
        << QStringLiteral("no image came from test:0: image / native transfer / get: failure (paper jam)");
}

void ScanToolTest::refusals()
{
    QFETCH(bool, withManager);
    QFETCH(QStringList, saneOptions);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, why);
    m_sane->setOptions(saneOptions);
    // Made for every row; its path is the home without a source manager that the "no source
    // manager" row uses.
    TwainModuleDir empty(false);

    // A file already at the output path stays as it was.
    const QString out = m_work.filePath(QStringLiteral("kept.bmp"));
    QFile existing(out);
    QVERIFY(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
    existing.write("earlier");
    existing.close();
    // Swaps the placeholder in the row's arguments for the path of the pre-filled file.
    args.replaceInStrings(QStringLiteral("OUT"), out);

    const Run run = tool(withManager ? m_module->path() : empty.path(), args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(why), qPrintable(run.err));
    // Exactly one newline on standard error: the refusal is a single line.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QFile kept(out);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // A refusal leaves the earlier content in place, so the tool writes nothing at the output path
    // when it fails.
    QCOMPARE(kept.readAll(), QByteArray("earlier"));
}

QTEST_MAIN(ScanToolTest)
#include "scan_tool_test.moc"
