// The mail command: the client set-up dialog and its availability rules, the note before the
// desktop's client, packing a movie first, the "CF_" copy, and the three clients with file names that
// must pass unharmed (a fake xdg-email, a fake Plume and a fake AOL client record what they got).
#include "app_paths.h"
#include "app_profiles.h"
#include "cmail_text.h"
#include "control_id.h"
#include "error.h"
#include "mail_clients.h"
#include "message_box.h"
#include "output_host.h"
#include "rich_text.h"
#include "send_mail.h"
#include "setup_mail_db.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ReadOwner);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The arguments a fake program was started with, one per line (each a whole argument, so blanks,
// quotes and dashes in it show whether it arrived as one).
QStringList RecordedArgs(const QString& file)
{
    QStringList args = QString::fromUtf8(ReadFile(file)).split(QLatin1Char('\n'));
    if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    return args;
}

// Records what the mail command asks of the main window.
class FakeHost : public Output_host
{
public:
    // No main window is offered. The remaining members count and record the calls so the tests can
    // check them afterwards.
    QWidget* main_window() override { return nullptr; }
    void stop_playback() override { ++stops; }
    void set_live_video(bool) override {}
    void set_indicator_text(const QString& text) override { indicator = text; }
    QString last_mailed() const override { return lastMailed; }
    void set_last_mailed(const QString& path) override { lastMailed = path; }
    // Records every source it is asked to pack. When packResult is set, its result (or exception)
    // is used and out is left untouched. Otherwise out is set to packedFile and packing succeeds.
    bool pack_movie(const QString& source, QString& out) override
    {
        packed.append(source);
        if (packResult) return packResult();
        out = packedFile;
        return true;
    }

    int stops = 0;
    QString indicator;
    QString lastMailed;
    QStringList packed;
    QString packedFile;
    std::function<bool()> packResult;
};

} // namespace

class MailDeliveryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_home; // the module directory
    QString m_bin;  // the fake programs' folder, alone on PATH
    QString m_log;  // where the fakes write their arguments
    QByteArray m_path;

    // The default notShowAgain of 1 keeps the set-up dialog from appearing. Tests pass 0 when they
    // want the dialog to show.
    void setClient(int client, int notShowAgain = 1)
    {
        SettingsProfile().WriteProfileInt("Preference", "MailClient", client);
        SettingsProfile().WriteProfileInt("Preference", "MailClient.NotShowAgain", notShowAgain);
    }
    // A fake program that writes each argument on its own line to the log and exits with `status`.
    void writeRecorder(const QString& path, int status = 0)
    {
        // printf '%s\n' prints each argument as given, with no escape processing. The single '>'
        // truncates the log, so it holds only the last run's arguments. A run with no arguments
        // leaves an empty log, which RecordedArgs reads as an empty list.
        WriteFile(path,
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + m_log.toUtf8() +
                      "'\nexit " + QByteArray::number(status) + "\n",
                  true);
    }
    void writeXdgEmail(int status = 0) { writeRecorder(m_bin + QStringLiteral("/xdg-email"), status); }
    // A fake Plume: listens on the hand-over socket, takes one message, answers 1 and writes the kind
    // and the path to the log.
    void writeFakePlume()
    {
        // The socket sits in XDG_RUNTIME_DIR with a 20 s accept timeout. The script reads until it
        // has the 8-byte header and the length that header announces. The header is two
        // little-endian unsigned 32-bit values, kind and length. It answers with one byte of 1 and
        // logs the kind, then the payload without its last byte. Connections shorter than a header
        // are skipped. After one message the socket file is removed.
        WriteFile(m_home + QStringLiteral("/Plume.exe"), R"(#!/usr/bin/python3
import os, socket, struct, sys
path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "TPLUME")
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(path)
s.listen(4)
s.settimeout(20)
while True:
    c, _ = s.accept()
    data = b""
    while len(data) < 8 or len(data) < 8 + struct.unpack("<II", data[:8])[1]:
        chunk = c.recv(4096)
        if not chunk:
            break
        data += chunk
    if len(data) < 8:
        c.close()
        continue
    kind, length = struct.unpack("<II", data[:8])
    c.sendall(b"\x01")
    c.close()
    # Written aside and renamed, so that the test sees the whole log or none.
    with open(sys.argv[0] + ".log.part", "wb") as f:
        f.write(b"%d\n" % kind + data[8:8 + length - 1])
    os.rename(sys.argv[0] + ".log.part", sys.argv[0] + ".log")
    break
s.close()
os.unlink(path)
)",
                  true);
    }
    // Files go under files/ in the temporary directory. The default bytes are not a real movie,
    // which suits tests that do not read the content.
    QString sample(const QString& name, const QByteArray& bytes = "movie bytes \x01\x02")
    {
        const QString path = m_dir.filePath(QStringLiteral("files/") + name);
        QDir().mkpath(PathDirectory(path));
        WriteFile(path, bytes);
        return path;
    }

private slots:
    // Runs once. It points every path the program reads at the temporary directory: the runtime
    // directory, the module home, TMPDIR, and a PATH holding only the fake programs.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("home"));
        m_bin = m_dir.filePath(QStringLiteral("bin"));
        m_log = m_dir.filePath(QStringLiteral("args.log"));
        QVERIFY(QDir().mkpath(m_home) && QDir().mkpath(m_bin));
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home));
        qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
        // Only the fakes: no real mail client can be reached (they start their interpreters by full path).
        qputenv("PATH", QFile::encodeName(m_bin));
        // The string table and the mail help text come from the source tree, through
        // CINEFOLD_SOURCE_DIR. SetAppProfiles then points settings and strings at the module home.
        QFile::copy(qEnvironmentVariable("CINEFOLD_SOURCE_DIR") + QStringLiteral("/skin/qCinefold.str.us"),
                    m_home + QStringLiteral("/qCinefold.str.us"));
        QFile::copy(qEnvironmentVariable("CINEFOLD_SOURCE_DIR") + QStringLiteral("/skin/mail-help.rtf"),
                    m_home + QStringLiteral("/mail-help.rtf"));
        SetAppProfiles(m_home + QStringLiteral("/qCinefold.ini"),
                       m_home + QStringLiteral("/qCinefold.str.us"));
    }

    void init()
    {
        // Each test starts with no settings file, no registry file, no Plume, no xdg-email and no
        // argument log.
        QFile::remove(m_home + QStringLiteral("/qCinefold.ini"));
        QFile::remove(m_home + QStringLiteral("/registry.ini"));
        QFile::remove(m_home + QStringLiteral("/Plume.exe"));
        QFile::remove(m_home + QStringLiteral("/Plume.exe.log"));
        QFile::remove(m_bin + QStringLiteral("/xdg-email"));
        QFile::remove(m_log);
        // Written after the settings file is removed so that the note before the desktop client
        // stays hidden. Only noteBeforeDefaultClient turns it back on.
        SettingsProfile().WriteProfileInt("MailText db", "Not show again", 1);
    }

    // Each row gives the stored preference and which clients exist, then the button expected
    // checked and which buttons are enabled. A stored client that is missing falls back to 0. For
    // example, stored 1 with no default client gives checked 0 and the default button disabled. An
    // unknown value picks AOL when it is found, otherwise 0.
    void setupRules_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("defaultAvailable");
        QTest::addColumn<bool>("aolFound");
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("defaultEnabled");
        QTest::addColumn<bool>("aolEnabled");
        QTest::newRow("Plume stored, all there") << 0 << true << true << 0 << true << true;
        QTest::newRow("default client stored and there") << 1 << true << false << 1 << true << false;
        QTest::newRow("default client stored, not there") << 1 << false << true << 0 << false << true;
        QTest::newRow("AOL stored and found") << 2 << false << true << 2 << false << true;
        QTest::newRow("AOL stored, not found") << 2 << true << false << 0 << true << false;
        QTest::newRow("unknown value, AOL found") << 7 << true << true << 2 << true << true;
        QTest::newRow("unknown value, nothing found") << 7 << false << false << 0 << false << false;
    }
    void setupRules()
    {
        QFETCH(int, stored);
        QFETCH(bool, defaultAvailable);
        QFETCH(bool, aolFound);
        QFETCH(int, checked);
        QFETCH(bool, defaultEnabled);
        QFETCH(bool, aolEnabled);
        const MailClientChoice expected{checked, defaultEnabled, aolEnabled};
        QCOMPARE(ChooseMailClient(stored, defaultAvailable, aolFound), expected);
    }

    // The design's case: the default client stored, but no xdg-email on the PATH.
    void setupDialogOffersWhatIsThereAndStores()
    {
        setClient(1, 0);
        Setup_mail_db dialog;
        dialog.show();
        auto* plume = qobject_cast<QAbstractButton*>(FindControl(&dialog, Setup_mail_db::IDC_UsePlume));
        auto* byDefault = qobject_cast<QAbstractButton*>(FindControl(&dialog, Setup_mail_db::IDC_UseMAPI));
        auto* aol = qobject_cast<QAbstractButton*>(FindControl(&dialog, Setup_mail_db::IDC_UseAOL));
        QVERIFY(plume && byDefault && aol);
        QVERIFY(plume->isChecked());
        QVERIFY(!byDefault->isEnabled());
        QVERIFY(!aol->isEnabled());
        QCOMPARE(dialog.windowTitle(), LangString("SetupMail db", "Caption", "Setup Mail Client"));
        qobject_cast<QAbstractButton*>(FindControl(&dialog, Setup_mail_db::IDC_NotShowAgain))->click();
        qobject_cast<QAbstractButton*>(FindControl(&dialog, Setup_mail_db::IDOK))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(SettingInt("Preference", "MailClient", -1), 0);
        QCOMPARE(SettingInt("Preference", "MailClient.NotShowAgain", -1), 1);
        QCOMPARE(SettingInt("Preference", "Show setup mail db", -1), 0);

        // With xdg-email there and AOL in the registry file, both can be chosen.
        writeXdgEmail();
        WriteFile(m_home + QStringLiteral("/registry.ini"),
                  "[HKEY_CURRENT_USER\\SOFTWARE\\America Online\\AOL\\CurrentVersion]\nAppPath=/opt/aol\n");
        // In the second dialog the box is left alone, so "Show setup mail db" is stored as 1.
        setClient(2, 0);
        Setup_mail_db again;
        again.show();
        QVERIFY(qobject_cast<QAbstractButton*>(FindControl(&again, Setup_mail_db::IDC_UseAOL))->isChecked());
        QVERIFY(FindControl(&again, Setup_mail_db::IDC_UseMAPI)->isEnabled());
        qobject_cast<QAbstractButton*>(FindControl(&again, Setup_mail_db::IDC_UseMAPI))->click();
        qobject_cast<QAbstractButton*>(FindControl(&again, Setup_mail_db::IDOK))->click();
        QCOMPARE(SettingInt("Preference", "MailClient", -1), 1);
        QCOMPARE(SettingInt("Preference", "Show setup mail db", -1), 1);
    }

    void cancelInSetupSendsNothing()
    {
        writeXdgEmail();
        setClient(1, 0);
        // A zero-time shot runs once SendMail's modal set-up dialog is running its event loop, and
        // cancels that dialog. Cancelling must pack nothing, start no client, raise no box and
        // leave NotShowAgain at 0.
        QTimer::singleShot(0, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                qobject_cast<QAbstractButton*>(FindControl(modal, Setup_mail_db::IDCANCEL))->click();
        });
        MessageBoxRecorder boxes;
        FakeHost host;
        SendMail(host, sample(QStringLiteral("party.avi")));
        QVERIFY(host.packed.isEmpty());
        QVERIFY(!QFile::exists(m_log));
        QVERIFY(boxes.texts().isEmpty());
        QCOMPARE(SettingInt("Preference", "MailClient.NotShowAgain", -1), 0);
    }

    // The hive prefix is optional, and the user's key wins over the machine's key. The AOL key
    // reads AppPath and the App Paths key reads Path. AOL.exe is appended with or without a
    // trailing slash, so "/usr/lib/aol" gives "/usr/lib/aol/AOL.exe". An empty value gives an
    // empty result.
    void findAol_data()
    {
        QTest::addColumn<QByteArray>("registry");
        QTest::addColumn<QString>("aol");
        QTest::newRow("no registry file") << QByteArray() << QString();
        QTest::newRow("user's key")
            << QByteArray("[HKEY_CURRENT_USER\\SOFTWARE\\America Online\\AOL\\CurrentVersion]\n"
                          "AppPath=/opt/AOL Desktop/\n")
            << QStringLiteral("/opt/AOL Desktop/AOL.exe");
        QTest::newRow("machine's key without hive")
            << QByteArray(
                   "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Aol.exe]\nPath=/usr/lib/aol\n")
            << QStringLiteral("/usr/lib/aol/AOL.exe");
        QTest::newRow("user's key first")
            << QByteArray(
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Aol.exe]\n"
                   "Path=/machine\n[HKEY_CURRENT_USER\\SOFTWARE\\America Online\\AOL\\CurrentVersion]\n"
                   "AppPath=/user\n")
            << QStringLiteral("/user/AOL.exe");
        QTest::newRow("empty value") << QByteArray(
                                            "[SOFTWARE\\America Online\\AOL\\CurrentVersion]\nAppPath=\n")
                                     << QString();
    }
    void findAol()
    {
        QFETCH(QByteArray, registry);
        QFETCH(QString, aol);
        // The "no registry file" row writes nothing, so it relies on init having removed the file.
        if (!registry.isEmpty()) WriteFile(m_home + QStringLiteral("/registry.ini"), registry);
        QCOMPARE(FindAol(), aol);
    }

    // File names that a shell or an option parser would break pass to every client unharmed.
    void namesPassUnharmed_data()
    {
        // Five names times three clients gives 15 rows, each named "client: name". The names hold
        // blanks, quotes, a leading dash, non-ASCII letters and shell substitution syntax.
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("name");
        const QString names[] = {QStringLiteral("my party.exe"), QStringLiteral("say \"cheese\" 'now'.exe"),
                                 QStringLiteral("-rf.exe"), QStringLiteral("Grüße aus Köln – 夏.bmp"),
                                 QStringLiteral("$(touch pwned);`x`.exe")};
        const char* clients[] = {"Plume", "default client", "AOL"};
        for (int client = 0; client < 3; ++client) {
            for (const QString& name : names)
                QTest::addRow("%s: %s", clients[client], qPrintable(name)) << client << name;
        }
    }
    void namesPassUnharmed()
    {
        QFETCH(int, client);
        QFETCH(QString, name);
        // All three clients are prepared in every row. The AOL recorder shares the argument log
        // with xdg-email, so the chosen client's run is the only one recorded.
        setClient(client);
        writeXdgEmail();
        writeFakePlume();
        const QString aolDir = m_dir.filePath(QStringLiteral("aol"));
        QDir().mkpath(aolDir);
        writeRecorder(aolDir + QStringLiteral("/AOL.exe"));
        WriteFile(m_home + QStringLiteral("/registry.ini"),
                  "[SOFTWARE\\America Online\\AOL\\CurrentVersion]\nAppPath=" + aolDir.toUtf8() + "\n");

        // The content embeds the name, so a matching copy proves it came from this row's file.
        const QByteArray content = "attachment \"" + name.toUtf8() + "\"";
        const QString file = sample(name, content);
        MessageBoxRecorder boxes;
        FakeHost host;
        SendMail(host, file);

        // The copy must sit in TempDir under "CF_" plus the unchanged name, with identical bytes.
        // A non-movie is not packed, lastMailed is the original path, and the indicator shows the
        // "Stand by" text.
        const QString copy = TempDir() + QStringLiteral("/CF_") + name;
        QCOMPARE(ReadFile(copy), content);
        QCOMPARE(host.lastMailed, file);
        QVERIFY(host.packed.isEmpty());
        QCOMPARE(host.indicator, LangString("Common", "Stand by", ""));
        switch (client) {
        case 0: {
            // Plume runs asynchronously, so this waits up to 10 s for its log. Because the log is
            // written aside and renamed, it appears whole. The expected kind depends only on the
            // ".bmp" ending, and the payload is the copy's UTF-8 path.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_home + QStringLiteral("/Plume.exe.log")), 10000);
            const QByteArray expectedKind = name.endsWith(QStringLiteral(".bmp")) ? "1965" : "1963";
            QCOMPARE(ReadFile(m_home + QStringLiteral("/Plume.exe.log")),
                     expectedKind + '\n' + copy.toUtf8());
            QVERIFY(boxes.texts().isEmpty());
            break;
        }
        case 1:
            // Exactly two arguments, "--attach" and the copy path, show that the name was neither
            // split nor read as an option.
            QCOMPARE(RecordedArgs(m_log), (QStringList{QStringLiteral("--attach"), copy}));
            QVERIFY(boxes.texts().isEmpty());
            break;
        case 2:
            // The user is told where the file is; the client starts without arguments.
            QCOMPARE(boxes.texts().size(), 1);
            QVERIFY(boxes.texts().first().contains(QStringLiteral("'%1'").arg(copy)));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_log), 5000);
            QCOMPARE(RecordedArgs(m_log), QStringList());
            break;
        }
        // Removes the copy so later rows start without it.
        QFile::remove(copy);
    }

    // A movie is packed first (the test for ".avi" ignores letter case, the packing gets the name as
    // it is) and the executable is what goes out, as "CF_" + its name.
    void movieIsPackedFirst()
    {
        // Playback is stopped once, and the packing receives the path exactly as given. The packed
        // file is what is recorded as last mailed and what is copied as "CF_Party.exe".
        setClient(1);
        writeXdgEmail();
        const QString movie = sample(QStringLiteral("Party.AVI"));
        FakeHost host;
        host.packedFile = sample(QStringLiteral("Party.exe"), "packed");
        MessageBoxRecorder boxes;
        SendMail(host, movie);
        QCOMPARE(host.stops, 1);
        QCOMPARE(host.packed, QStringList{movie});
        QCOMPARE(host.lastMailed, host.packedFile);
        const QString copy = TempDir() + QStringLiteral("/CF_Party.exe");
        QCOMPARE(RecordedArgs(m_log), (QStringList{QStringLiteral("--attach"), copy}));
        QCOMPARE(ReadFile(copy), QByteArray("packed"));
        QVERIFY(boxes.texts().isEmpty());
    }

    void packingFailures_data()
    {
        QTest::addColumn<int>("failure"); // 0 false, 1 file exception, 2 Error, 3 anything else
        QTest::addColumn<QString>("message");
        QTest::newRow("stopped") << 0 << QString();
        QTest::newRow("unreadable result") << 1 << QStringLiteral("/t/party.exe cannot be opened: gone.");
        QTest::newRow("program error") << 2 << QStringLiteral("use-avi");
        QTest::newRow("other exception") << 3 << QStringLiteral("use-avi");
    }
    void packingFailures()
    {
        QFETCH(int, failure);
        QFETCH(QString, message);
        setClient(1);
        writeXdgEmail();
        const QString movie = sample(QStringLiteral("party.avi"));
        // The rows marked "use-avi" expect the formatted "Use AVI as attachment" text, with the
        // movie path filled into both places.
        if (message == QStringLiteral("use-avi"))
            message = LangFormat("String format", "Use AVI as attachment", QString(), {movie, movie});
        FakeHost host;
        // Failure 0 returns false, 1 throws a FileException, 2 raises an Error and 3 throws a
        // standard exception.
        host.packResult = [failure]() -> bool {
            if (failure == 1) throw FileException(QStringLiteral("/t/party.exe cannot be opened: gone."));
            if (failure == 2) Raise(Error("Pack failed"));
            if (failure == 3) throw std::runtime_error("boom");
            return false;
        };
        // Error::count must end where it started, so a raised Error does not leave the count
        // higher. Failure 0 shows no box, 1 shows the exception's text, and 2 and 3 show the AVI
        // message. In every case no client runs and nothing is recorded as mailed.
        const int errors = Error::count;
        MessageBoxRecorder boxes;
        SendMail(host, movie);
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(!QFile::exists(m_log));
        QVERIFY(host.lastMailed.isEmpty());
        QCOMPARE(int(Error::count), errors);
    }

    // An attachment that vanished is named with the design's request to check it, whichever client.
    void vanishedAttachment_data()
    {
        QTest::addColumn<int>("client");
        QTest::newRow("Plume") << 0;
        QTest::newRow("default client") << 1;
        QTest::newRow("AOL") << 2;
    }
    // Calls each client's sender directly, bypassing SendMail. The single box, with the path at
    // its start and the request to check the file at its end, shows that no other box was raised.
    // The empty logs show that no client was started.
    void vanishedAttachment()
    {
        QFETCH(int, client);
        writeXdgEmail();
        writeFakePlume();
        WriteFile(m_home + QStringLiteral("/registry.ini"),
                  "[SOFTWARE\\America Online\\AOL\\CurrentVersion]\nAppPath=/nowhere\n");
        const QString gone = m_dir.filePath(QStringLiteral("files/gone.exe"));
        MessageBoxRecorder boxes;
        const bool sent = client == 0   ? SendWithPlume(gone)
                          : client == 1 ? SendWithMapi(gone)
                                        : SendWithAol(gone);
        QVERIFY(!sent);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(gone + QStringLiteral(" cannot be opened: ")),
                 qPrintable(boxes.texts().first()));
        QVERIFY(boxes.texts().first().endsWith(QStringLiteral(". Please check this file.")));
        QVERIFY(!QFile::exists(m_log));
        QVERIFY(!QFile::exists(m_home + QStringLiteral("/Plume.exe.log")));
    }

    void clientFailures()
    {
        const QString file = sample(QStringLiteral("movie.exe"));
        // One host serves all four blocks. The xdg-email written in the first block stays on PATH
        // for the ones after it.
        FakeHost host;
        {
            // No mail client configured: xdg-email ends with 3.
            setClient(1);
            writeXdgEmail(3);
            MessageBoxRecorder boxes;
            SendMail(host, file);
            QCOMPARE(boxes.texts(), QStringList{LangString("Common", "NO MAPI", "")});
        }
        {
            // Client 9 is no known client.
            setClient(9);
            MessageBoxRecorder boxes;
            SendMail(host, file);
            QCOMPARE(boxes.texts(), QStringList{LangString("Common", "Unknown mail client", "")});
        }
        {
            // init removed the registry file, so AOL cannot be found.
            setClient(2);
            MessageBoxRecorder boxes;
            SendMail(host, file);
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Cannot find AOL")});
        }
        {
            WriteFile(m_home + QStringLiteral("/registry.ini"),
                      "[SOFTWARE\\America Online\\AOL\\CurrentVersion]\nAppPath=/nowhere\n");
            MessageBoxRecorder boxes;
            // The registry now points at a folder without AOL.exe. Two boxes are raised, and the
            // last one names the program that failed to start.
            QVERIFY(!SendWithAol(file));
            QCOMPARE(boxes.texts().size(), 2);
            QCOMPARE(boxes.texts().last(), QStringLiteral("Failed to run '/nowhere/AOL.exe'"));
        }
    }

    // Plume missing, and a Plume that never listens: both are told, and the second within the bound.
    void plumeThatCannotStart()
    {
        const QString file = sample(QStringLiteral("movie.exe"));
        {
            // With no Plume.exe at all, both boxes are raised in this order.
            MessageBoxRecorder boxes;
            QVERIFY(!SendWithPlume(file));
            QCOMPARE(boxes.texts(),
                     (QStringList{QStringLiteral("Fail to run Plume"), QStringLiteral("Cannot open Plume")}));
        }
        // This Plume appends one line per launch and exits without listening. The log therefore
        // counts the start attempts, and the elapsed time must stay within attempts times wait
        // plus 3 s.
        WriteFile(m_home + QStringLiteral("/Plume.exe"),
                  "#!/bin/sh\necho started >> '" + m_log.toUtf8() + "'\n", true);
        MessageBoxRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!SendWithPlume(file));
        QVERIFY(clock.elapsed() < kPlumeStartAttempts * kPlumeStartWaitMs + 3000);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Cannot open Plume")});
        QCOMPARE(RecordedArgs(m_log).size(), kPlumeStartAttempts);
    }

    // The note before the desktop's client: its help text, and its check box turning it off at once.
    void noteBeforeDefaultClient()
    {
        setClient(1);
        writeXdgEmail();
        // Turns the note on and fills the MAILTEXT list it reads, with a total of 2 entries.
        SettingsProfile().WriteProfileInt("MailText db", "Not show again", 0);
        SettingsProfile().WriteProfileInt("MAILTEXT", "total", 2);
        SettingsProfile().WriteProfileString("MAILTEXT", "Sel_1", "Thunderbird");
        SettingsProfile().WriteProfileString("MAILTEXT", "Sel_2", "Evolution");
        QString html;
        // If the active modal widget is not the note, the lambda returns early and html stays
        // empty, so the check on its text fails. Otherwise it reads the help text, ticks the box
        // and accepts.
        QTimer::singleShot(0, this, [&] {
            auto* note = qobject_cast<CMailText*>(QApplication::activeModalWidget());
            if (!note) return;
            html = note->help_html();
            auto* box = qobject_cast<QCheckBox*>(FindControl(note, CMailText::IDC_NotShowAgain));
            box->click();
            note->accept();
        });
        FakeHost host;
        SendMail(host, sample(QStringLiteral("movie.exe")));
        // The help text must be converted from RTF, so neither the rtf1 control word nor the font
        // table's text may remain. After the note, the mail goes on and xdg-email gets its two
        // arguments.
        QVERIFY2(html.contains(QStringLiteral("Attaching your movie")), qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("rtf1")));
        QVERIFY(!html.contains(QStringLiteral("Helvetica;")));
        QCOMPARE(SettingInt("MailText db", "Not show again", -1), 1);
        QCOMPARE(RecordedArgs(m_log).size(), 2);
    }

    void richText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("html");
        QTest::newRow("tables skipped, bold, paragraphs")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                          "{\\b Title}\\par Body\\par}")
            << QStringLiteral("<b>Title</b><br>Body<br>");
        QTest::newRow("special characters") << QByteArray("{\\rtf1 caf\\'e9 \\u8364? \\{x\\} a<b & \\\\}")
                                            << QStringLiteral("café € {x} a&lt;b &amp; \\");
        QTest::newRow("starred destination and unknown words")
            << QByteArray("{\\rtf1{\\*\\generator Writer;}\\pard\\fs22 plain \\i it\\i0 .}")
            << QStringLiteral("plain <i>it</i>.");
        QTest::newRow("unclosed and truncated")
            << QByteArray("{\\rtf1 {\\b open \\'") << QStringLiteral("<b>open </b>");
    }
    void richText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, html);
        QCOMPARE(RtfToHtml(rtf), html);
    }
};

QTEST_MAIN(MailDeliveryTest)
#include "mail_delivery_test.moc"
