// Packing movies into self-playing executables: the file made, its movie, the notices, Stop and
// failures that leave nothing behind.
#include "exe_movie.h"
#include "exe_trailer.h"
#include "frame_stamp.h"
#include "movie_writer.h"
#include "qdscvt.h"
#include "render_fixture.h"
#include "window_message.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The packed file must begin with exactly these 4004 bytes, and the movie must start right after
// them.
const QByteArray kPlayer = QByteArray("\x7f"
                                      "ELF") +
                           QByteArray(4000, 'p');

// Records the conversion's notices; can stop the conversion as soon as it begins.
class Owner : public QObject
{
public:
    // Notices in arrival order; params holds lParam for the begin notice and wParam for the
    // others.
    QList<int> messages;
    QList<qintptr> params;
    bool stopAtBegin = false;

    // Only WindowMessage events are recorded; every other event goes to QObject, and recorded ones
    // are reported as handled.
    bool event(QEvent* e) override
    {
        if (e->type() != WindowMessage::type()) return QObject::event(e);
        auto* m = static_cast<WindowMessage*>(e);
        messages.append(m->message());
        params.append(m->message() == kCompressBeginMessage ? m->lParam() : m->wParam());
        // The stop is requested from inside the begin notice, before any frame is written.
        if (stopAtBegin && m->message() == kCompressBeginMessage) AbortConversion();
        return true;
    }
};

// Empty names, 0 frames and a firstStamp of -1 mean that nothing was found.
struct Probe
{
    QString video;
    QString audio;
    int frames = 0;
    int firstStamp = -1;
};

// What FFmpeg finds in the bytes of a file from `offset` on (the embedded movie, cut out).
Probe probe(const QString& exe, QTemporaryDir& dir)
{
    Probe p;
    const auto trailer = ReadExeTrailer(exe);
    // With no trailer, or a failed copy or open, the probe returns empty and the test's
    // comparisons fail.
    if (!trailer) return p;
    QFile in(exe);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(trailer->offset)) return p;
    const QString movie = dir.filePath(QStringLiteral("cut.avi"));
    QFile out(movie);
    // The embedded movie is cut out to its own file so FFmpeg sees only the movie bytes, not the
    // player before them or the trailer after them.
    if (!out.open(QIODevice::WriteOnly) || out.write(in.read(trailer->length)) != trailer->length) return p;
    out.close();

    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, QFile::encodeName(movie).constData(), nullptr, nullptr) < 0) return p;
    // The return value is not checked; codec names come from the stream parameters either way.
    avformat_find_stream_info(fmt, nullptr);
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        const QString name = QString::fromLatin1(avcodec_get_name(par->codec_id));
        // When a file has several streams of one kind, the last one's codec name is kept.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) p.video = name;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) p.audio = name;
    }
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        if (fmt->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (p.frames == 0)
                p.firstStamp = FrameStamp::read(
                    QImage::fromData(QByteArray(reinterpret_cast<char*>(pkt->data), pkt->size), "JPG"));
            ++p.frames;
        }
        // Each packet is released before the next read reuses it.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return p;
}

QStringList filesIn(const QString& dir)
{
    // Hidden files are listed too, so a leftover temporary starting with a dot still makes a test
    // fail.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

class ConvertTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home; // the module directory, with the player
    QString m_movie;

private slots:
    void initTestCase()
    {
        // The player path is registered before the file exists; the file is written on the next
        // lines.
        SetPlayerProgram(m_home.filePath(QStringLiteral("_Unreel.exe")));
        QFile player(m_home.filePath(QStringLiteral("_Unreel.exe")));
        QVERIFY(player.open(QIODevice::WriteOnly) && player.write(kPlayer) == kPlayer.size());
        player.close();
        m_movie = m_home.filePath(QStringLiteral("a movie.avi"));
        MovieWriter::Settings s;
        // MPEG-4 with up to two B-frames at 15 frames per second, so the source stores frames out
        // of display order.
        s.codec = MovieWriter::Codec::Mpeg4;
        s.maxBFrames = 2;
        s.rateNum = 15;
        QString error;
        QVERIFY2(MovieWriter::writeStamped(m_movie, s, 40, &error), qPrintable(error));
    }

    void packsThePlayerTheMovieAndTheTrailer()
    {
        QTemporaryDir out;
        // A name with a leading dash, a space and quotes, to show the output path is used exactly
        // as given.
        const QString exe = out.filePath(QStringLiteral("-party 'one'.exe"));
        Owner owner;
        QString why;
        QCOMPARE(ConvertAviToExe(&owner, m_movie, exe, 70, &why), 1);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        QFile file(exe);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(kPlayer.size()), kPlayer);
        const auto trailer = ReadExeTrailer(file);
        QVERIFY(trailer);
        // The movie begins immediately after the 4004 player bytes.
        QCOMPARE(trailer->offset, kPlayer.size());
        QVERIFY(QFileInfo(exe).isExecutable());
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("-party 'one'.exe")}); // no temporary left

        // Every picture a whole JPEG in display order (the source stored B-frames out of order).
        const Probe p = probe(exe, out);
        QCOMPARE(p.video, QStringLiteral("mjpeg"));
        QCOMPARE(p.frames, 40);
        // Stamp 0 on the first packet shows frames were written in display order, not stored
        // order.
        QCOMPARE(p.firstStamp, 0);

        // The notices arrive as posted events, so they are delivered to owner here before being
        // checked.
        QCoreApplication::sendPostedEvents(&owner);
        QVERIFY(owner.messages.size() >= 2);
        QCOMPARE(owner.messages.first(), kCompressBeginMessage);
        // The begin notice carries the frame count, 40.
        QCOMPARE(owner.params.first(), qintptr(40));
        QCOMPARE(owner.messages.last(), kCompressEndMessage);
        for (int i = 1; i + 1 < owner.messages.size(); ++i) {
            QCOMPARE(owner.messages[i], kCompressProgressMessage);
            QVERIFY(owner.params[i] <= 40);
        }
    }

    // A movie with B-frames and sound: pictures in display order, and the sound during picture n is still
    // the sound that came with it (the fixture's sound level tells the source frame).
    void soundStaysInStepWithThePictures()
    {
        QTemporaryDir out;
        const QString source = out.filePath(QStringLiteral("with sound.avi"));
        fixture::MovieSpec spec;
        // Tag 3 makes frame n carry stamp 3000 + n and sound level 3000 + n, so the first stamp is
        // 3000.
        spec.tag = 3;
        spec.frames = 30;
        spec.rate = 15;
        spec.mpeg4 = true;
        QString error;
        QVERIFY2(fixture::MakeMovie(source, spec, &error), qPrintable(error));
        const QString exe = out.filePath(QStringLiteral("with sound.exe"));
        // With no owner, the conversion posts no notices.
        QCOMPARE(ConvertAviToExe(nullptr, source, exe, 70, &error), 1);
        const QString back = out.filePath(QStringLiteral("back.avi"));
        QVERIFY2(ExtractExeMovie(exe, back, &error), qPrintable(error));

        const fixture::MovieFacts facts = fixture::Probe(back);
        QCOMPARE(facts.videoCodec, QStringLiteral("mjpeg"));
        QCOMPARE(facts.soundCodec, QStringLiteral("pcm_s16le"));
        QCOMPARE(facts.sampleRate, 44100);
        QCOMPARE(facts.channels, 2);
        QCOMPARE(facts.rateNum / facts.rateDen, 15);
        QCOMPARE(probe(exe, out).firstStamp, 3000);

        const std::vector<std::int16_t> sound = fixture::ReadSound(back);
        // 44100 / 15 = 2940 samples per channel per frame, interleaved in stereo, so 30 frames
        // hold 30 * 2940 sample pairs.
        const int perFrame = 44100 / 15;
        QCOMPARE(int(sound.size() / 2), 30 * perFrame);
        for (int n = 0; n < 30; ++n)
            QCOMPARE(int(sound[std::size_t((n * perFrame + perFrame / 2) * 2)]), 3000 + n);
    }

    // The quality reaches the encoder: a lower one gives a smaller file.
    void qualityDecidesTheSize()
    {
        QTemporaryDir out;
        const QString low = out.filePath(QStringLiteral("low.exe"));
        const QString high = out.filePath(QStringLiteral("high.exe"));
        QCOMPARE(ConvertAviToExe(nullptr, m_movie, low, 20), 1);
        QCOMPARE(ConvertAviToExe(nullptr, m_movie, high, 95), 1);
        // Comparing only the movie part of each file, the low-quality one must be under half the
        // size of the high-quality one.
        QVERIFY2(QFileInfo(low).size() - kPlayer.size() < (QFileInfo(high).size() - kPlayer.size()) / 2,
                 qPrintable(
                     QStringLiteral("%1 against %2").arg(QFileInfo(low).size()).arg(QFileInfo(high).size())));
    }

    void stopLeavesNoFileAndKeepsAnOldOne()
    {
        QTemporaryDir out;
        const QString exe = out.filePath(QStringLiteral("movie.exe"));
        QFile old(exe);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the previous one") > 0);
        old.close();
        Owner owner;
        owner.stopAtBegin = true;
        // The stop must leave the old file's contents in place, not a partial or empty file.
        QCOMPARE(ConvertAviToExe(&owner, m_movie, exe, 70), kConvertStopped);
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("movie.exe")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the previous one"));
        QCoreApplication::sendPostedEvents(&owner);
        QCOMPARE(owner.messages.last(), kCompressEndMessage);
        // An abort asked for while nothing runs does not stop the next conversion.
        AbortConversion();
        QCOMPARE(ConvertAviToExe(nullptr, m_movie, exe, 70), 1);
    }

    void refusedInputLeavesNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        // Sources are relative to m_home: a name that does not exist, the player (which exists but
        // holds no movie), and the folder itself.
        QTest::newRow("missing movie") << QStringLiteral("absent.avi") << "no such file";
        QTest::newRow("not a movie") << QStringLiteral("_Unreel.exe") << "not a movie";
        QTest::newRow("a folder") << QStringLiteral(".") << "not a plain file";
    }

    void refusedInputLeavesNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, reason);
        QTemporaryDir out;
        QString why;
        QCOMPARE(ConvertAviToExe(nullptr, m_home.filePath(source), out.filePath(QStringLiteral("x.exe")), 70,
                                 &why),
                 kConvertFailed);
        QVERIFY2(why.contains(reason), qPrintable(why));
        // A refused input must leave no output and no temporary in the target folder.
        QVERIFY(filesIn(out.path()).isEmpty());
    }

    void missingPlayerOrFolder()
    {
        QTemporaryDir out;
        QString why;
        // The output's parent folders do not exist.
        QCOMPARE(ConvertAviToExe(nullptr, m_movie, out.filePath(QStringLiteral("no/such/x.exe")), 70, &why),
                 kConvertFailed);
        QVERIFY2(why.contains(QLatin1String("cannot create")), qPrintable(why));

        // The player is moved away and then restored before anything is checked, so a failing
        // check cannot leave later tests without it.
        QVERIFY(QFile::rename(m_home.filePath(QStringLiteral("_Unreel.exe")),
                              m_home.filePath(QStringLiteral("p"))));
        QCOMPARE(ConvertAviToExe(nullptr, m_movie, out.filePath(QStringLiteral("x.exe")), 70, &why),
                 kConvertFailed);
        QVERIFY(QFile::rename(m_home.filePath(QStringLiteral("p")),
                              m_home.filePath(QStringLiteral("_Unreel.exe"))));
        QVERIFY2(why.contains(QLatin1String("_Unreel.exe")), qPrintable(why));
        QVERIFY(filesIn(out.path()).isEmpty());
    }
};

QTEST_MAIN(ConvertTest)
#include "convert_test.moc"
