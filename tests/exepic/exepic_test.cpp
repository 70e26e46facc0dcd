// The trailer of self-playing executables, and the first frame of the movie inside one.
#include "dib_file.h"
#include "exe_picture.h"
#include "exe_picture_cache.h"
#include "exe_trailer.h"
#include "frame_stamp.h"
#include "movie_writer.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

namespace {
// Builds a 24-byte trailer by hand: a little-endian 64-bit offset, a 64-bit length, then the 8
// magic bytes. This lets the tests write values EncodeExeTrailer would not give, such as another
// magic or wrapping numbers.
QByteArray trailerBytes(quint64 offset, quint64 length, const char* magic = exe_trailer::kMagic)
{
    QByteArray b(24, '\0');
    qToLittleEndian<quint64>(offset, b.data());
    qToLittleEndian<quint64>(length, b.data() + 8);
    memcpy(b.data() + 16, magic, 8);
    return b;
}

// An open failure gives an empty array, which initTestCase checks for.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the file opened and every byte was written.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Stands in for the player program at the front of a self-playing file.
const QByteArray kPlayer = QByteArray("\x7f"
                                      "ELF") +
                           QByteArray(3000, 'p');
} // namespace

// One movie is written in initTestCase and kept as bytes. Each test wraps it as player, then
// movie, then trailer, with the trailer's offset equal to the player's size and its length equal
// to the movie's size. FrameStamp::read on a decoded picture tells which frame it is.
class ExePicTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_movie;

private slots:
    // Five stamped frames of 160 by 128; the writer's error text is shown if it fails.
    void initTestCase()
    {
        MovieWriter::Settings s;
        s.size = QSize(160, 128);
        const QString path = m_dir.filePath(QStringLiteral("clip.avi"));
        QString error;
        QVERIFY2(MovieWriter::writeStamped(path, s, 5, &error), qPrintable(error));
        m_movie = readAll(path);
        QVERIFY(!m_movie.isEmpty());
    }

    void trailerRoundTrip()
    {
        // The player is 4 + 3000 = 3004 bytes, so the trailer should give offset 3004 and the
        // movie's byte count. Being last, it ends the file with its magic.
        const QByteArray file = kPlayer + m_movie + EncodeExeTrailer({kPlayer.size(), m_movie.size()});
        QBuffer buffer;
        buffer.setData(file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const auto trailer = ReadExeTrailer(buffer);
        QVERIFY(trailer);
        QCOMPARE(trailer->offset, kPlayer.size());
        QCOMPARE(trailer->length, m_movie.size());
        QCOMPARE(file.right(8), QByteArray("CFMOVIE1"));
    }

    // The body is 100 bytes, so the trailer starts at 100. The rows expect a movie to be non-empty
    // and to end exactly there: 40 + 60 = 100 fits and is refused only for its magic, 40 + 50 ends
    // early and 40 + 61 overlaps the trailer. In the wrapping rows, (2^64 - 11) + 60 wraps to 49
    // and 40 + (2^64 - 40) wraps to 0, and both must still be refused.
    void refusedTrailers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        const QByteArray body(100, 'x'); // 100 bytes before the trailer
        QTest::newRow("empty") << QByteArray() << "too short";
        QTest::newRow("shorter than a trailer") << QByteArray("CFMOVIE1") << "too short";
        QTest::newRow("no magic") << body + trailerBytes(40, 60, "CFMOVIE2") << "carries no movie";
        QTest::newRow("empty movie") << body + trailerBytes(100, 0) << "does not match";
        QTest::newRow("movie ends early") << body + trailerBytes(40, 50) << "does not match";
        QTest::newRow("movie runs into the trailer") << body + trailerBytes(40, 61) << "does not match";
        QTest::newRow("longer than the file") << body + trailerBytes(0, 1000) << "does not match";
        QTest::newRow("offset wraps around") << body + trailerBytes(~quint64(0) - 10, 60) << "does not match";
        QTest::newRow("length wraps around") << body + trailerBytes(40, ~quint64(0) - 39) << "does not match";
    }

    // The reason is matched as a substring of the text the reader writes into why.
    void refusedTrailers()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QBuffer buffer;
        buffer.setData(file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QString why;
        QVERIFY(!ReadExeTrailer(buffer, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
    }

    // The file name holds spaces and quotes. ExeToBitmap gives 1 on success, and the bitmap must
    // be 24-bit, 160 by 128, with stamp 0, that is the movie's first frame.
    void firstFrameOfTheEmbeddedMovie()
    {
        const QString exe = m_dir.filePath(QStringLiteral("my movie 'one'.exe"));
        QVERIFY(writeAll(exe, kPlayer + m_movie + EncodeExeTrailer({kPlayer.size(), m_movie.size()})));
        const QString bmp = m_dir.filePath(QStringLiteral("first.bmp"));
        QString why;
        QCOMPARE(ExeToBitmap(exe, bmp, &why), 1);
        PackedDib dib;
        QCOMPARE(ReadDibFile(bmp, &dib), 1);
        QCOMPARE(dib.bitCount(), 24);
        QCOMPARE(QSize(dib.width(), dib.height()), QSize(160, 128));
        QCOMPARE(FrameStamp::read(dib.toImage()), 0);
    }

    // A bare movie has no trailer, and a bare player has none either. The lying trailer's offset
    // is one byte short. "cut short" drops 1000 bytes from inside the movie, so the trailer no
    // longer fits the file. The last row has a trailer that fits, over 5000 bytes that are no
    // movie.
    void otherFilesGiveNoPicture_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("a movie without a player") << m_movie;
        QTest::newRow("a player without a movie") << kPlayer;
        QTest::newRow("lying trailer")
            << kPlayer + m_movie + EncodeExeTrailer({kPlayer.size() - 1, m_movie.size()});
        QByteArray cut = kPlayer + m_movie + EncodeExeTrailer({kPlayer.size(), m_movie.size()});
        QTest::newRow("cut short") << cut.remove(kPlayer.size() + 100, 1000);
        QTest::newRow("not a movie inside")
            << kPlayer + QByteArray(5000, 'm') + EncodeExeTrailer({kPlayer.size(), 5000});
    }

    // A refused file must give 0 and leave no bitmap behind.
    void otherFilesGiveNoPicture()
    {
        QFETCH(QByteArray, file);
        const QString exe = m_dir.filePath(QStringLiteral("other.exe"));
        QVERIFY(writeAll(exe, file));
        const QString bmp = m_dir.filePath(QStringLiteral("none.bmp"));
        QCOMPARE(ExeToBitmap(exe, bmp), 0);
        QVERIFY(!QFile::exists(bmp));
    }

    // The second query gives the same block without another decoding; decodings() counts across
    // all tests, so it is compared with the value read first. After the file is rewritten with a
    // 128-wide movie, the new picture is returned. A file without a movie is also kept as a null
    // result, so asking again decodes nothing.
    void pictureKeptUntilTheFileChanges()
    {
        const QString exe = m_dir.filePath(QStringLiteral("kept.exe"));
        QVERIFY(writeAll(exe, kPlayer + m_movie + EncodeExeTrailer({kPlayer.size(), m_movie.size()})));
        const int before = ExePictureCache::decodings();
        const PackedDib first = ExePictureCache::firstFrame(exe);
        QCOMPARE(FrameStamp::read(first.toImage()), 0);
        QCOMPARE(ExePictureCache::firstFrame(exe).block(), first.block());
        QCOMPARE(ExePictureCache::decodings(), before + 1);

        // Packed again with another movie: the new first picture, not the kept one.
        MovieWriter::Settings s;
        s.size = QSize(128, 96);
        const QString other = m_dir.filePath(QStringLiteral("other.avi"));
        QVERIFY(MovieWriter::writeStamped(other, s, 2));
        const QByteArray movie = readAll(other);
        QVERIFY(writeAll(exe, kPlayer + movie + EncodeExeTrailer({kPlayer.size(), movie.size()})));
        QCOMPARE(ExePictureCache::firstFrame(exe).width(), 128);

        // A file without a movie is remembered as such.
        QVERIFY(writeAll(exe, kPlayer));
        QVERIFY(ExePictureCache::firstFrame(exe).isNull());
        const int decoded = ExePictureCache::decodings();
        QVERIFY(ExePictureCache::firstFrame(exe).isNull());
        QCOMPARE(ExePictureCache::decodings(), decoded);
    }

    // A missing exe and a bitmap path inside folders that do not exist both give 0, and the second
    // reports "could not be written" in why.
    void missingExeAndUnwritableBitmap()
    {
        QCOMPARE(ExeToBitmap(m_dir.filePath(QStringLiteral("absent.exe")),
                             m_dir.filePath(QStringLiteral("x.bmp"))),
                 0);
        const QString exe = m_dir.filePath(QStringLiteral("good.exe"));
        QVERIFY(writeAll(exe, kPlayer + m_movie + EncodeExeTrailer({kPlayer.size(), m_movie.size()})));
        QString why;
        QCOMPARE(ExeToBitmap(exe, m_dir.filePath(QStringLiteral("no/such/dir/x.bmp")), &why), 0);
        QVERIFY2(why.contains(QLatin1String("could not be written")), qPrintable(why));
    }
};

QTEST_MAIN(ExePicTest)
#include "exepic_test.moc"
