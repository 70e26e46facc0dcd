// Plume, the mail program: the hand-over it takes, its settings file, and sending through SMTP to a
// sink on 127.0.0.1 (success, the server's refusals, a lost connection, Cancel, sending again).
#include "compose_window.h"
#include "plume_handover.h"
#include "plume_listener.h"
#include "smtp_settings.h"
#include "smtp_sink.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <QtEndian>
#include <thread>

#include <sys/stat.h>

namespace {

// Builds a hand-over message by hand: little-endian kind, then the declared length, then data that
// need not match that length, so malformed messages can reach Decode. For example, Raw(1963, 5,
// "/a") gives the 8 header bytes and only 2 of the 5 promised data bytes.
QByteArray Raw(quint32 kind, quint32 length, const QByteArray& data)
{
    QByteArray m(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(kind, m.data());
    qToLittleEndian<quint32>(length, m.data() + 4);
    return m + data;
}

// Hex digest of the whole file, compared with the sink's "sha256" field; an unreadable file gives
// an empty array, which cannot equal a real digest.
QByteArray Sha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// A movie-sized file of bytes that no encoding step could leave unharmed by accident.
void WriteNoise(const QString& path, int size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray data(size, Qt::Uninitialized);
    // Xorshift steps from a fixed nonzero seed: the bytes look random yet are the same on every
    // run, which keeps failures repeatable.
    quint32 x = 2463534242u;
    for (char& c : data) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    // Lines that look like the end of a mail's data must travel as data.
    data.replace(100, 5, "\r\n.\r\n");
    f.write(data);
}

} // namespace

class PlumeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void handOverDecoding_data();
    void handOverDecoding();
    void handOverKinds_data();
    void handOverKinds();
    void listenerTakesHandOver();
    void settingsFileIsPrivate();
    void sendsAttachmentUnharmed_data();
    void sendsAttachmentUnharmed();
    void failuresAreSaidInWords_data();
    void failuresAreSaidInWords();
    void sendsAgainAfterFailureWithoutRetyping();
    void encryptedConnections_data();
    void encryptedConnections();
    void cancelStopsAServerThatHangs();

private:
    ComposeWindow* compose(const QString& attachment);
    bool waitFinished(ComposeWindow* window);
    void writeSettings(int port, const QString& user = {}, const QString& password = {});

    // Created once for the whole test object; init() removes only the settings file, so other
    // files such as cert.pem stay between test functions.
    QTemporaryDir m_dir;
    QString m_settings;
};

void PlumeTest::init()
{
    QVERIFY(m_dir.isValid());
    // init() runs before each test function, so each one starts without a settings file.
    m_settings = m_dir.filePath(QStringLiteral("config/Plume.ini"));
    QFile::remove(m_settings);
    // A private runtime folder: the test's own TPLUME socket.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
}

void PlumeTest::writeSettings(int port, const QString& user, const QString& password)
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = SmtpSecurity::None;
    s.user = user;
    s.password = password;
    s.from = QStringLiteral("me@example.org");
    QString why;
    QVERIFY2(s.Save(m_settings, &why), qPrintable(why));
}

ComposeWindow* PlumeTest::compose(const QString& attachment)
{
    auto* window = new ComposeWindow(m_settings);
    // The tests own the window through unique_ptr, so delete-on-close would free it under them.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setAttachment(attachment);
    window->findChild<QLineEdit*>(QStringLiteral("to"))->setText(QStringLiteral("friend@example.org"));
    // Non-ASCII characters in the subject test the header encoding.
    window->findChild<QLineEdit*>(QStringLiteral("subject"))->setText(QStringLiteral("Sommerfest – Grüße"));
    window->findChild<QPlainTextEdit*>(QStringLiteral("text"))
        ->setPlainText(QStringLiteral("Hello,\n.\nthe movie is attached.\n"));
    return window;
}

bool PlumeTest::waitFinished(ComposeWindow* window)
{
    // Waits up to 30 seconds for the next sendFinished and returns true only if it came.
    QSignalSpy spy(window, &ComposeWindow::sendFinished);
    return spy.wait(30000);
}

void PlumeTest::handOverDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("path");
    // Decode results are carried as ints in the data column.
    const int ok = int(PlumeHandOver::Decoded::Ok), more = int(PlumeHandOver::Decoded::NeedMore),
              bad = int(PlumeHandOver::Decoded::Bad);
    // Encode's output must decode to exactly the same path, including blanks, quotes and non-ASCII
    // characters.
    QTest::newRow("movie") << PlumeHandOver::Encode(1963, QStringLiteral("/t/CF_a b.exe")) << ok
                           << QStringLiteral("/t/CF_a b.exe");
    QTest::newRow("non-ASCII") << PlumeHandOver::Encode(1965, QStringLiteral("/t/CF_Grüße \"x\".bmp")) << ok
                               << QStringLiteral("/t/CF_Grüße \"x\".bmp");
    // A length that promises more bytes than have arrived makes Decode ask for more rather than
    // fail.
    QTest::newRow("header only") << Raw(1963, 5, {}) << more << QString();
    QTest::newRow("half the data") << Raw(1963, 5, "/a") << more << QString();
    QTest::newRow("unknown kind") << Raw(1964, 3, QByteArray("/a\0", 3)) << bad << QString();
    // The data must end in exactly one terminating zero: a missing zero, a zero inside the path,
    // or a zero alone (an empty path) are all refused.
    QTest::newRow("no terminating zero") << Raw(1963, 2, "/a") << bad << QString();
    QTest::newRow("zero inside") << Raw(1963, 4, QByteArray("/\0a\0", 4)) << bad << QString();
    QTest::newRow("empty path") << Raw(1963, 1, QByteArray("\0", 1)) << bad << QString();
    // A length close to 4 GiB is refused outright instead of waiting for data that would never
    // come.
    QTest::newRow("absurd length") << Raw(1963, 0xFFFFFFF0u, "/a") << bad << QString();
}

void PlumeTest::handOverDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QString, path);
    PlumeHandOver::Message message;
    // Decode takes bytes from the buffer; on Ok the whole message must have been consumed, leaving
    // the buffer empty.
    QCOMPARE(int(PlumeHandOver::Decode(bytes, message)), result);
    if (result == int(PlumeHandOver::Decoded::Ok)) {
        QCOMPARE(message.path, path);
        QVERIFY(bytes.isEmpty());
    }
}

void PlumeTest::handOverKinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<uint>("kind");
    // The kind follows only the final extension of the file name, in any case: .bmp gives 1965 and
    // anything else 1963, so ".bmp" in a folder name or in the middle of the name does not count.
    QTest::newRow("bitmap") << QStringLiteral("/t/CF_I00001.bmp") << 1965u;
    QTest::newRow("bitmap in capitals") << QStringLiteral("/t/CF_SCAN.BMP") << 1965u;
    QTest::newRow("movie packed") << QStringLiteral("/t/CF_party.exe") << 1963u;
    QTest::newRow("movie") << QStringLiteral("/t/CF_party.avi") << 1963u;
    QTest::newRow("bmp only in the folder") << QStringLiteral("/t.bmp/CF_party") << 1963u;
    QTest::newRow("bmp inside the name") << QStringLiteral("/t/CF_x.bmp.avi") << 1963u;
}

void PlumeTest::handOverKinds()
{
    QFETCH(QString, path);
    QFETCH(uint, kind);
    QCOMPARE(PlumeHandOver::KindFor(path), kind);
}

void PlumeTest::listenerTakesHandOver()
{
    PlumeListener listener;
    QVERIFY(listener.listen());
    QVERIFY(!PlumeListener().listen()); // a second Plume leaves the socket to the first
    QSignalSpy spy(&listener, &PlumeListener::fileHandedOver);
    const QString path = QStringLiteral("/tmp/-CF_Mein \"Film\" é.exe");

    // The sender blocks for the answer, so it runs beside the listener's event loop.
    bool taken = false;
    std::thread sender([&] { taken = PlumeHandOver::Send(1963, path, 5000); });
    // QTRY_ polls while running the event loop, which lets the listener accept the connection and
    // answer the sender's thread.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    // The thread is joined before taken is read, so its write is finished and visible.
    sender.join();
    QVERIFY(taken);
    QCOMPARE(spy.at(0).at(0).toUInt(), 1963u);
    QCOMPARE(spy.at(0).at(1).toString(), path);

    // A broken message is refused and never reaches the mail window.
    QLocalSocket socket;
    socket.connectToServer(PlumeHandOver::SocketName());
    QVERIFY(socket.waitForConnected(2000));
    // Kind 77 is not accepted, so the listener must refuse this message.
    socket.write(Raw(77, 3, QByteArray("/a\0", 3)));
    // The wait ends on a reply or on a closed connection, but the test then requires the single
    // zero byte that means refusal.
    QTRY_VERIFY_WITH_TIMEOUT(socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState,
                             5000);
    QCOMPARE(socket.read(1), QByteArray(1, '\0'));
    // Still one signal: the broken message emitted nothing.
    QCOMPARE(spy.count(), 1);
}

void PlumeTest::settingsFileIsPrivate()
{
    writeSettings(2525, QStringLiteral("me"), QStringLiteral("s3cret pass=word"));
    // 0x0077 covers the group and other read, write and execute flags in Qt's permission bits; the
    // stat check below then requires exactly 0600.
    QCOMPARE(QFileInfo(m_settings).permissions() & 0x0077, QFileDevice::Permissions());
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(m_settings).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    const SmtpSettings back = SmtpSettings::Load(m_settings);
    // A password with a blank and "=" comes back unchanged, so the file format must not split on
    // them.
    QCOMPARE(back.password, QStringLiteral("s3cret pass=word"));
    QCOMPARE(back.port, 2525);
    QCOMPARE(back.security, SmtpSecurity::None);
    SmtpSettings broken = back;
    // A newline in a value could add a line such as host=...; Save refuses it and leaves the old
    // file, whose host is still 127.0.0.1.
    broken.password = QStringLiteral("a\nhost=evil");
    QVERIFY(!broken.Save(m_settings, nullptr));
    QCOMPARE(SmtpSettings::Load(m_settings).host, QStringLiteral("127.0.0.1"));
}

void PlumeTest::sendsAttachmentUnharmed_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks") << QStringLiteral("CF_my party movie.exe");
    QTest::newRow("quotes and leading dash") << QStringLiteral("-CF_\"best\" 'one'.exe");
    QTest::newRow("non-ASCII") << QStringLiteral("CF_Grüße aus Köln – 夏.exe");
    QTest::newRow("bitmap") << QStringLiteral("CF_I00001.bmp");
}

void PlumeTest::sendsAttachmentUnharmed()
{
    QFETCH(QString, name);
    SmtpSink sink;
    // The sink accepts mail and expects the login "me" with password "right".
    QVERIFY(sink.start(QStringLiteral("accept"), QStringLiteral("me"), QStringLiteral("right")));
    writeSettings(sink.port(), QStringLiteral("me"), QStringLiteral("right"));
    const QString file = m_dir.filePath(name);
    // An odd size, one byte past a multiple of three, so the attachment does not fill its encoding
    // groups evenly.
    WriteNoise(file, 300 * 1024 + 7);

    std::unique_ptr<ComposeWindow> window(compose(file));
    // The attachment line starts with the bare file name followed by " (".
    QVERIFY(window->attachmentText().startsWith(name + QStringLiteral(" (")));
    // send() returns at once with sending() still true; the result arrives later through
    // sendFinished.
    QVERIFY(window->send());
    QVERIFY(window->sending());
    QVERIFY(waitFinished(window.get()));
    QCOMPARE(window->statusText(), QStringLiteral("The mail was sent."));

    const QList<QJsonObject> mails = sink.mails();
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(mail[QStringLiteral("from")].toString(), QStringLiteral("me@example.org"));
    QCOMPARE(mail[QStringLiteral("to")].toArray().first().toString(), QStringLiteral("friend@example.org"));
    QCOMPARE(mail[QStringLiteral("subject")].toString(), QStringLiteral("Sommerfest – Grüße"));
    // Text travels with CR LF line ends, as mail does.
    QCOMPARE(mail[QStringLiteral("text")].toString(),
             QStringLiteral("Hello,\r\n.\r\nthe movie is attached.\r\n"));
    const QJsonObject attachment = mail[QStringLiteral("attachments")].toArray().first().toObject();
    QCOMPARE(attachment[QStringLiteral("filename")].toString(), name);
    // The sink reports a digest of what it decoded, so a match shows that every byte arrived.
    QCOMPARE(attachment[QStringLiteral("sha256")].toString().toLatin1(), Sha256(file));
}

void PlumeTest::failuresAreSaidInWords_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    // Failures must end in plain sentences; for a refusal, the server's own reply follows in
    // quotes.
    QTest::newRow("refused") << QStringLiteral("refuse") << QStringLiteral("right")
                             << QStringLiteral(
                                    "The mail server refused the mail. The server said: \"5.1.1 "
                                    "<friend@example.org>: Recipient address rejected: no such user\"");
    QTest::newRow("wrong password") << QStringLiteral("accept") << QStringLiteral("wrong")
                                    << QStringLiteral(
                                           "The mail server did not accept your user name or password.");
    QTest::newRow("dropped") << QStringLiteral("drop") << QStringLiteral("right")
                             << QStringLiteral(
                                    "The connection to the mail server was lost before the mail was sent.");
    // An empty mode means no sink at all; %1 is filled with the free port found below.
    QTest::newRow("unreachable") << QString() << QString()
                                 << QStringLiteral("The mail server 127.0.0.1:%1 cannot be reached.");
}

void PlumeTest::failuresAreSaidInWords()
{
    QFETCH(QString, mode);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    SmtpSink sink;
    int port = 0;
    if (mode.isEmpty()) {
        // A port that was free a moment ago: nobody listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
        probe.close();
        expected = expected.arg(port);
    } else {
        // The sink always expects "me"/"right"; the wrong-password row differs only in what Plume
        // sends.
        QVERIFY(sink.start(mode, QStringLiteral("me"), QStringLiteral("right")));
        port = sink.port();
    }
    writeSettings(port, QStringLiteral("me"), password);
    const QString file = m_dir.filePath(QStringLiteral("CF_movie.exe"));
    WriteNoise(file, 4096);

    std::unique_ptr<ComposeWindow> window(compose(file));
    QVERIFY(window->send());
    QVERIFY(waitFinished(window.get()));
    // The status only has to start with the expected words; on failure, the actual status is
    // printed.
    QVERIFY2(window->statusText().startsWith(expected), qPrintable(window->statusText()));
    QVERIFY(!window->sending());
    // After a failure the Send button is usable again and nothing has reached the sink.
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("send"))->isEnabled());
    QVERIFY(sink.mails().isEmpty());
}

void PlumeTest::sendsAgainAfterFailureWithoutRetyping()
{
    SmtpSink refusing, accepting;
    QVERIFY(refusing.start(QStringLiteral("refuse")));
    QVERIFY(accepting.start(QStringLiteral("accept")));
    // These settings carry no user or password, so no login is involved.
    writeSettings(refusing.port());
    const QString file = m_dir.filePath(QStringLiteral("CF_again.exe"));
    WriteNoise(file, 20000);

    std::unique_ptr<ComposeWindow> window(compose(file));
    window->findChild<QPlainTextEdit*>(QStringLiteral("text"))->setPlainText(QStringLiteral("typed once"));
    QVERIFY(window->send());
    QVERIFY(waitFinished(window.get()));
    QVERIFY(window->statusText().startsWith(QStringLiteral("The mail server refused the mail.")));

    // The user mends the server settings and presses Send again: everything typed is still there.
    writeSettings(accepting.port());
    // The real Send button is clicked. The mail can only reach the accepting sink if the settings
    // file is read again for this second send.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("send")), Qt::LeftButton);
    QVERIFY(window->sending());
    QVERIFY(waitFinished(window.get()));
    QCOMPARE(window->statusText(), QStringLiteral("The mail was sent."));
    const QList<QJsonObject> mails = accepting.mails();
    QCOMPARE(mails.size(), 1);
    // The mail carries the text typed once before the failure, and the same attachment bytes.
    QCOMPARE(mails.first()[QStringLiteral("text")].toString(), QStringLiteral("typed once"));
    QCOMPARE(mails.first()[QStringLiteral("attachments")]
                 .toArray()
                 .first()[QStringLiteral("sha256")]
                 .toString()
                 .toLatin1(),
             Sha256(file));
}

void PlumeTest::encryptedConnections_data()
{
    QTest::addColumn<QString>("serverTls");
    QTest::addColumn<int>("security");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("expected");
    // Tls is the mode the SMTPS rows use.
    const int startTls = int(SmtpSecurity::StartTls), ssl = int(SmtpSecurity::Tls);
    QTest::newRow("STARTTLS") << QStringLiteral("starttls") << startTls << true
                              << QStringLiteral("The mail was sent.");
    QTest::newRow("SMTPS") << QStringLiteral("ssl") << ssl << true << QStringLiteral("The mail was sent.");
    // Without serverTls the sink offers plain SMTP only, and Plume must stop rather than send
    // unencrypted.
    QTest::newRow("server without STARTTLS")
        << QString() << startTls << true
        << QStringLiteral("The mail server 127.0.0.1:%1 does not offer an encrypted connection (STARTTLS).");
    QTest::newRow("certificate not trusted")
        << QStringLiteral("ssl") << ssl << false
        << QStringLiteral("No secure connection could be made with the mail server 127.0.0.1:%1.");
}

void PlumeTest::encryptedConnections()
{
    QFETCH(QString, serverTls);
    QFETCH(int, security);
    QFETCH(bool, trusted);
    QFETCH(QString, expected);
    // A certificate of its own for 127.0.0.1, trusted through Plume's "ca file" setting.
    const QString cert = m_dir.filePath(QStringLiteral("cert.pem")),
                  key = m_dir.filePath(QStringLiteral("key.pem"));
    // cert.pem stays in m_dir across data rows, so openssl runs once; the openssl program must be
    // on PATH.
    if (!QFile::exists(cert)) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
    }
    SmtpSink sink;
    QVERIFY(sink.start(QStringLiteral("accept"), QStringLiteral("me"), QStringLiteral("right"), serverTls,
                       cert, key));
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = sink.port();
    s.security = SmtpSecurity(security);
    s.user = QStringLiteral("me");
    s.password = QStringLiteral("right");
    s.from = QStringLiteral("me@example.org");
    // Untrusted: an empty authority file, so neither ours nor the system's authorities vouch for it.
    const QString none = m_dir.filePath(QStringLiteral("none.pem"));
    // Creating the empty file is enough; the temporary QFile is closed at the end of the
    // statement.
    QFile(none).open(QIODevice::WriteOnly);
    // Trusted rows name the sink's own certificate as the authority file.
    s.caFile = trusted ? cert : none;
    QVERIFY(s.Save(m_settings, nullptr));
    const QString file = m_dir.filePath(QStringLiteral("CF_secret.exe"));
    WriteNoise(file, 50000);

    std::unique_ptr<ComposeWindow> window(compose(file));
    QVERIFY(window->send());
    QVERIFY(waitFinished(window.get()));
    QCOMPARE(window->statusText(),
             expected.contains(QStringLiteral("%1")) ? expected.arg(sink.port()) : expected);
    // Only success delivers a mail; every failure row must leave the sink empty.
    QCOMPARE(sink.mails().size(), expected == QStringLiteral("The mail was sent.") ? 1 : 0);
    if (!sink.mails().isEmpty())
        QCOMPARE(sink.mails()
                     .first()[QStringLiteral("attachments")]
                     .toArray()
                     .first()[QStringLiteral("sha256")]
                     .toString()
                     .toLatin1(),
                 Sha256(file));
}

void PlumeTest::cancelStopsAServerThatHangs()
{
    // A server that takes the connection and never says a word.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    writeSettings(silent.serverPort());
    // An empty attachment path is enough, because the server never answers.
    std::unique_ptr<ComposeWindow> window(compose({}));
    QSignalSpy spy(window.get(), &ComposeWindow::sendFinished);
    QVERIFY(window->send());
    // Gives Plume time to connect and start waiting for the greeting; it must still be sending.
    QTest::qWait(300);
    QVERIFY(window->sending());
    // Cancel must end the send within 4 seconds even though the server neither replies nor closes.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    QVERIFY(spy.wait(5000));
    QVERIFY(clock.elapsed() < 4000);
    QCOMPARE(window->statusText(), QStringLiteral("Sending was cancelled. The mail was not sent."));
    // The typed recipient is still there after Cancel.
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("to"))->text(),
             QStringLiteral("friend@example.org"));
}

QTEST_MAIN(PlumeTest)
#include "plume_test.moc"
