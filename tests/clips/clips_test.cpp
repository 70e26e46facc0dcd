// Clip objects: stored records, binding to files, marks, validation, clones, thumbnails and drawing.
#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "aviman.h"
#include "bmp_obj.h"
#include "clip_factory.h"
#include "dib_file.h"
#include "error.h"
#include "exe_obj.h"
#include "exe_picture_cache.h"
#include "exe_trailer.h"
#include "file_deserializer.h"
#include "file_serializer.h"
#include "frame_stamp.h"
#include "message_box.h"
#include "movie_writer.h"
#include "scale_dib.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <QTest>
#include <sys/stat.h>

namespace {
// Gives an empty array when the file cannot be opened, so a missing output file shows up as a
// mismatch against the expected bytes rather than as a separate failure.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written; a short write counts as failure.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Four bytes, least significant first, which is how the stored records hold their numbers; 250
// becomes FA 00 00 00, and -1 becomes FF FF FF FF.
QByteArray longBytes(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// A stored string is its byte length as a four-byte number followed by the bytes with no
// terminator; "/p/music.wav" is 0C 00 00 00 followed by its 12 characters.
QByteArray stringBytes(const QByteArray& s)
{
    return longBytes(qint32(s.size())) + s;
}

// A picture whose every pixel is different, so that scaling and drawing show which pixel went where.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Pixel (x, y) is (x, y, (3x + y) mod 256); for example (40, 30) gives (40, 30, 150), which
    // drawingStaysInItsRectangle expects inside the frame.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x * 3 + y) % 256));
    return img;
}

// An empty result means Validate passed; otherwise the thrown Error's text is returned after
// Error::handled(), and validate() checks that Error::count is the same after this call as before
// it.
QString errorOf(const ClipObj& clip)
{
    try {
        clip.Validate();
    } catch (const Error& e) {
        Error::handled();
        return e.text();
    }
    return QString();
}

// The expected thumbnail: the source scaled to 80 x 60 by ScaleDib, compared byte for byte with
// what MakeThumbnail keeps.
PackedDib scaledThumbnail(const PackedDib& source)
{
    PackedDib out;
    ScaleDib(&source, 80, 60, &out);
    return out;
}
} // namespace

class ClipsTest : public QObject
{
    Q_OBJECT

private:
    // Every file the tests make lives here, and the folder is removed with the test object, so
    // nothing is left behind between runs.
    QTemporaryDir m_home;
    QString m_movie;  // 12 stamped MJPEG frames, 160 x 128
    QString m_image;  // 24-bit 160 x 120 gradient
    QString m_bad;    // the "BadFile" picture, solid blue
    QString m_defExe; // the "DefExe" picture, solid green
    // Player bytes, then the whole movie, then a trailer recording where the movie starts and how
    // long it is.
    QString m_selfPlaying;

    QString file(const char* name) const { return m_home.filePath(QLatin1String(name)); }
    void writeBitmap(const QString& path, const QImage& img)
    {
        // A failed QVERIFY returns only from this helper, so the calling test goes on and fails
        // later on the missing picture.
        QVERIFY(WriteDibFile(path, PackedDib::fromImage(img)));
    }
    void setSetting(const char* section, const char* key, const QString& value)
    {
        QVERIFY(SettingsProfile().WriteProfileString(QLatin1String(section), QLatin1String(key), value));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Module directory, settings and temporary directory all inside the test's own folder.
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        // TMPDIR is where Qt and the C library look for the temporary folder on Unix, so temporary
        // files made by the clip code also land in m_home.
        qputenv("TMPDIR", QFile::encodeName(m_home.path()));
        m_movie = file("clip one.avi");
        MovieWriter::Settings s;
        s.size = QSize(160, 128);
        QString error;
        // Twelve frames; bindingToFiles expects markOut 12 and timing 33333 from this file.
        QVERIFY2(MovieWriter::writeStamped(m_movie, s, 12, &error), qPrintable(error));
        m_image = file("image 'one'.bmp");
        // At 24 bits a 160-pixel row is 480 bytes, already a multiple of 4, so the file is 14 + 40
        // + 57600 = 57654 bytes, the size bindingToFiles expects.
        writeBitmap(m_image, gradient(160, 120));
        QImage solid(80, 60, QImage::Format_RGB32); // the skin's stand-in pictures are thumbnail-sized
        m_bad = file("bad.bmp");
        solid.fill(qRgb(0, 0, 255));
        writeBitmap(m_bad, solid);
        m_defExe = file("defexe.bmp");
        solid.fill(qRgb(0, 255, 0));
        writeBitmap(m_defExe, solid);
        m_selfPlaying = file("movie.exe");
        // The player is 2000 bytes, so the trailer records offset 2000 and the movie file's
        // length, and the movie can be found inside the executable from the trailer alone.
        const QByteArray player(2000, 'p'), movie = readAll(m_movie);
        QVERIFY(writeAll(m_selfPlaying, player + movie + EncodeExeTrailer({player.size(), movie.size()})));
    }

    // Runs before every test function, so a setting changed by one test (BadFile, DefExe,
    // ImageDelayTime) never carries into the next.
    void init()
    {
        setSetting("Bitmap", "BadFile", QString());
        setSetting("Bitmap", "DefExe", QString());
        setSetting("Preference", "ImageDelayTime", QStringLiteral("4"));
    }

    void recordsAreByteExact_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("record");
        const QByteArray path = "/home/u/result_pool/V00012.avi";
        // Field order of a video record: path, size 123456, mark in 10, mark out 250, timing 7.
        QTest::newRow("video") << QByteArray("AviObj")
                               << stringBytes(path) + longBytes(123456) + longBytes(10) + longBytes(250) +
                                      longBytes(7);
        // Image record: path, size, display time 5, then the sound path as a second string.
        QTest::newRow("image") << QByteArray("BmpObj")
                               << stringBytes("/p/I00001.bmp") + longBytes(14454) + longBytes(5) +
                                      stringBytes("/p/music.wav");
        // A negative size must survive the round trip unchanged.
        QTest::newRow("self-playing")
            << QByteArray("ExeObj") << stringBytes("/p/CF_0001.exe") + longBytes(-1);
        // The length prefix counts the literal's bytes, so each accented letter adds its UTF-8
        // bytes rather than one character.
        QTest::newRow("non-ASCII path")
            << QByteArray("ExeObj") << stringBytes("/p/Fête d'été.exe") + longBytes(0);
    }

    void recordsAreByteExact()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, record);
        const QString in = file("in.dat"), out = file("out.dat");
        QVERIFY(writeAll(in, record));
        std::unique_ptr<ClipObj> clip = CreateClipObj(kind);
        QVERIFY(clip);
        QCOMPARE(clip->TypeName(), kind);
        {
            FileDeSerializer reader(in);
            clip->Load(reader);
            // The reader being at its end shows that Load consumed exactly the record, no more and
            // no less.
            QVERIFY(reader.atEnd());
        }
        {
            FileSerializer writer(out);
            clip->Save(writer);
            // Closing before the file is read back makes sure every byte written has reached the
            // file.
            writer.Close();
        }
        QCOMPARE(readAll(out), record);
        // Loading a record alone builds no thumbnail.
        QVERIFY(clip->thumbnail().isNull());
    }

    void loadedVideoKeepsItsValues()
    {
        const QString in = file("v.dat");
        const QByteArray path = "/x/V00001.avi";
        QVERIFY(
            writeAll(in, stringBytes(path) + longBytes(99) + longBytes(10) + longBytes(250) + longBytes(7)));
        AviObj clip;
        FileDeSerializer reader(in);
        clip.Load(reader);
        QCOMPARE(clip.path(), QString::fromUtf8(path));
        QCOMPARE(clip.size(), 99);
        QCOMPARE(clip.markIn(), 10);
        QCOMPARE(clip.markOut(), 250);
        QCOMPARE(clip.timing(), 7);
        // Length prefix, 13 path bytes and four numbers: 4 + 13 + 16 = 33 bytes.
        QCOMPARE(readAll(in).size(), 4 + path.size() + 4 + 4 + 4 + 4);
    }

    // An unknown kind name yields a null pointer rather than a clip or an exception.
    void unknownKindIsNoClip() { QVERIFY(!CreateClipObj("WavObj")); }

    void setMarks_data()
    {
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::addColumn<int>("storedIn");
        QTest::addColumn<int>("storedOut");
        QTest::newRow("in order") << 20 << 300 << 20 << 300;
        // Marks given in reverse order are stored smaller first, so markIn never exceeds markOut.
        QTest::newRow("swapped") << 300 << 20 << 20 << 300;
        QTest::newRow("equal") << 5 << 5 << 5 << 5;
    }

    void setMarks()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        AviObj clip;
        clip.SetMarks(in, out);
        QTEST(int(clip.markIn()), "storedIn");
        QTEST(int(clip.markOut()), "storedOut");
    }

    void bindingToFiles()
    {
        // boxes.texts() lists the message texts shown while the recorder exists, which lets a test
        // require that no box, or exactly one, appeared.
        MessageBoxRecorder boxes;
        AviObj video;
        video.SetFile(m_movie);
        QCOMPARE(video.path(), m_movie);
        QCOMPARE(video.size(), qint32(QFileInfo(m_movie).size()));
        QCOMPARE(video.markIn(), 0);
        // A freshly bound video spans every frame: mark in 0, mark out at the frame count of 12.
        QCOMPARE(video.markOut(), 12);
        QCOMPARE(video.timing(), 33333);

        BmpObj image;
        image.SetFile(m_image);
        QCOMPARE(image.size(), 14 + 40 + 160 * 120 * 3);
        // The display time comes from the ImageDelayTime preference that init() sets to 4.
        QCOMPARE(image.displayTime(), 4);
        // The default sound is music.wav in the folder named by CINEFOLD_HOME, not beside the
        // picture.
        QCOMPARE(image.soundPath(), m_home.path() + QStringLiteral("/music.wav"));

        // Through the base class the whole kind is bound.
        std::unique_ptr<ClipObj> clip = CreateClipObj("AviObj");
        clip->SetFile(m_movie);
        QCOMPARE(static_cast<AviObj*>(clip.get())->markOut(), 12);
        QVERIFY(boxes.texts().isEmpty());
    }

    void bindingToAMissingFileAsksToDeleteTheItem()
    {
        MessageBoxRecorder boxes;
        BmpObj image;
        const QString gone = file("gone.bmp");
        // The path is still stored and the size becomes 0, and exactly one message is shown,
        // ending with the request to delete the item.
        image.SetFile(gone);
        QCOMPARE(image.path(), gone);
        QCOMPARE(image.size(), 0);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts()[0].endsWith(QLatin1String("\n\nPlease delete this item.")),
                 qPrintable(boxes.texts()[0]));
        QVERIFY(boxes.texts()[0].startsWith(QLatin1String("No such file")));
    }

    void validate_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        const QString fourBit = file("four bits.bmp");
        // A 4-bit file: the loader shows it, the packed reader refuses it.
        QByteArray bmp("BM");
        // File header: "BM", total size 14 + 40 + 64 + 4 = 122, a reserved zero, and pixel data
        // starting at byte 118.
        bmp += longBytes(14 + 40 + 64 + 4) + longBytes(0) + longBytes(14 + 40 + 64);
        // Info header: 40 bytes, 1 x 1 pixel, one plane at 4 bits, no compression, 4 bytes of
        // pixel data, remaining fields zero.
        bmp += longBytes(40) + longBytes(1) + longBytes(1) + QByteArray("\x01\x00\x04\x00", 4) +
               longBytes(0) + longBytes(4) + longBytes(0) + longBytes(0) + longBytes(0) + longBytes(0);
        // A 16-entry palette of 4 bytes each, then one zero row padded to 4 bytes.
        bmp += QByteArray(64 + 4, '\0');
        writeAll(fourBit, bmp);
        const QString text = file("text.avi");
        writeAll(text, "not a movie at all");
        const QString missing = file("missing.avi");
        const QString pipe = file("pipe.exe");
        // Made only when absent, because mkfifo fails on an existing path; opening a FIFO for
        // reading waits for a writer, so the test would hang if validation opened it that way.
        if (!QFile::exists(pipe)) mkfifo(QFile::encodeName(pipe).constData(), 0600);

        QTest::newRow("good video") << QByteArray("AviObj") << m_movie << QString();
        QTest::newRow("good image") << QByteArray("BmpObj") << m_image << QString();
        QTest::newRow("good self-playing") << QByteArray("ExeObj") << m_selfPlaying << QString();
        // An executable clip accepts any plain file that exists, even plain text.
        QTest::newRow("any file is an executable") << QByteArray("ExeObj") << text << QString();
        QTest::newRow("missing video")
            << QByteArray("AviObj") << missing << QStringLiteral("Warning! No such file or directory");
        QTest::newRow("missing executable")
            << QByteArray("ExeObj") << missing << QStringLiteral("Warning! No such file or directory");
        QTest::newRow("a pipe never blocks")
            << QByteArray("ExeObj") << pipe << QStringLiteral("Warning! not a plain file");
        QTest::newRow("not a movie") << QByteArray("AviObj") << text
                                     << QStringLiteral("Warning! Bad avi file : ") + text;
        QTest::newRow("4-bit image") << QByteArray("BmpObj") << fourBit
                                     << QStringLiteral("Warning! Bad bmp file : ") + fourBit;
        QTest::newRow("movie as image")
            << QByteArray("BmpObj") << m_movie << QStringLiteral("Warning! Bad bmp file : ") + m_movie;
    }

    void validate()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, path);
        QFETCH(QString, error);
        MessageBoxRecorder boxes;
        std::unique_ptr<ClipObj> clip = CreateClipObj(kind);
        clip->SetFile(path);
        const int before = Error::count;
        QCOMPARE(errorOf(*clip), error);
        // Validation must leave the error count as it found it, whether it passed or failed.
        QCOMPARE(int(Error::count), before);
        // A check that read the picture keeps the thumbnail drawing would make from it; a failed check
        // keeps none, so the bad file's picture is still what is drawn.
        const PackedDib kept = clip->thumbnail();
        if (!error.isEmpty()) {
            QVERIFY(kept.isNull());
        } else if (kind != "ExeObj") {
            QVERIFY(!kept.isNull());
            clip->MakeThumbnail();
            QCOMPARE(kept.block(), clip->thumbnail().block());
        }
    }

    void clones()
    {
        MessageBoxRecorder boxes;
        AviObj video;
        video.SetFile(m_movie);
        // The clone must carry these marks rather than the full span that SetFile gave.
        video.SetMarks(3, 9);
        auto videoClone = video.Clone();
        auto* v = dynamic_cast<AviObj*>(videoClone.get());
        QVERIFY(v);
        QCOMPARE(v->path(), m_movie);
        QCOMPARE(v->size(), video.size());
        QCOMPARE(v->markIn(), 3);
        QCOMPARE(v->markOut(), 9);
        QCOMPARE(v->timing(), 33333);

        // An image clone is bound afresh: today's preference and the default sound, not the source's.
        const QString in = file("i.dat");
        // A stored image whose size (1), display time (99) and sound (/x/song.wav) all differ from
        // what binding the file would give.
        QVERIFY(writeAll(in, stringBytes(m_image.toUtf8()) + longBytes(1) + longBytes(99) +
                                 stringBytes("/x/song.wav")));
        BmpObj image;
        FileDeSerializer reader(in);
        image.Load(reader);
        // Changed after loading and before cloning, so a display time of 9 can only come from
        // binding the clone afresh.
        setSetting("Preference", "ImageDelayTime", QStringLiteral("9"));
        auto imageClone = image.Clone();
        auto* i = dynamic_cast<BmpObj*>(imageClone.get());
        QVERIFY(i);
        // The size is taken from the file again, not the 1 stored in the record.
        QCOMPARE(i->size(), qint32(QFileInfo(m_image).size()));
        QCOMPARE(i->displayTime(), 9);
        QCOMPARE(i->soundPath(), m_home.path() + QStringLiteral("/music.wav"));

        ExeObj exe;
        exe.SetFile(m_selfPlaying);
        auto exeClone = exe.Clone();
        QVERIFY(dynamic_cast<ExeObj*>(exeClone.get()));
        QCOMPARE(exeClone->size(), exe.size());
        QVERIFY(boxes.texts().isEmpty());
    }

    void thumbnailsOfEachKind()
    {
        MessageBoxRecorder boxes;
        BmpObj image;
        image.SetFile(m_image);
        image.MakeThumbnail();
        PackedDib source;
        QVERIFY(ReadDibFile(m_image, &source));
        QCOMPARE(image.thumbnail().block(), scaledThumbnail(source).block());

        AviObj video;
        video.SetFile(m_movie);
        video.MakeThumbnail();
        QCOMPARE(video.thumbnail().block(), scaledThumbnail(AviMan::GetFrameBitmap(m_movie, 0)).block());

        ExeObj exe;
        exe.SetFile(m_selfPlaying);
        exe.MakeThumbnail();
        // The executable embeds the same movie, so its thumbnail equals the video's first-frame
        // thumbnail byte for byte.
        QCOMPARE(exe.thumbnail().block(), video.thumbnail().block());
        // Another clip of the same file (a storyboard copy, the next repaint) shares that one decoding.
        const int decoded = ExePictureCache::decodings();
        auto copy = exe.Clone();
        copy->MakeThumbnail();
        QCOMPARE(copy->thumbnail().block(), exe.thumbnail().block());
        // Making the clone's thumbnail must not decode the executable's picture a second time.
        QCOMPARE(ExePictureCache::decodings(), decoded);
    }

    void thumbnailsKeepAFarShape_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("bar");    // a point of the thumbnail that is black
        QTest::addColumn<QPoint>("inside"); // a point that shows the picture
        // 90 x 160 into 80 x 60 scales by 60/160 = 0.375, giving a picture about 34 pixels wide,
        // so column 3 falls in a black side bar and column 40 in the picture.
        QTest::newRow("upright phone picture") << QSize(90, 160) << QPoint(3, 30) << QPoint(40, 30);
        // 320 x 90 scales by 80/320 = 0.25, giving a picture 22.5 rows high, so row 2 is in a
        // black bar and row 30 in the picture.
        QTest::newRow("wide movie picture") << QSize(320, 90) << QPoint(40, 2) << QPoint(40, 30);
    }
    void thumbnailsKeepAFarShape()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, bar);
        QFETCH(QPoint, inside);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        const QString path = file("shape.bmp");
        writeBitmap(path, picture);
        BmpObj image;
        image.SetFile(path);
        image.MakeThumbnail();
        const QImage thumbnail = image.thumbnail().toImage();
        QCOMPARE(thumbnail.size(), QSize(80, 60));
        QCOMPARE(QColor(thumbnail.pixel(bar)), QColor(Qt::black));
        QCOMPARE(QColor(thumbnail.pixel(inside)), QColor(200, 40, 40));
        // The check at load keeps the same picture.
        BmpObj checked;
        checked.SetFile(path);
        // Validation alone, with no MakeThumbnail call, must keep the same letterboxed picture.
        checked.Validate();
        QCOMPARE(checked.thumbnail().block(), image.thumbnail().block());
    }

    void executableWithoutMovieShowsTheDefExePicture()
    {
        MessageBoxRecorder boxes;
        const QString plain = file("plain.exe");
        // Five hundred bytes with no trailer, so there is no embedded movie to take a picture
        // from.
        writeAll(plain, QByteArray(500, 'e'));
        ExeObj exe;
        exe.SetFile(plain);
        // Set after SetFile but before MakeThumbnail, so the picture is chosen from the settings
        // in force when the thumbnail is made.
        setSetting("Bitmap", "BadFile",
                   QStringLiteral("bad.bmp")); // beside the program, whatever the current folder
        setSetting("Bitmap", "DefExe", QStringLiteral("defexe.bmp"));
        exe.MakeThumbnail();
        QCOMPARE(exe.thumbnail().toImage().pixel(40, 30), qRgb(0, 255, 0));
        setSetting("Bitmap", "DefExe", QString());
        exe.MakeThumbnail();
        QCOMPARE(exe.thumbnail().toImage().pixel(40, 30), qRgb(0, 0, 255)); // then the BadFile picture
    }

    void deletedFileShowsBadFileUntilRemade()
    {
        MessageBoxRecorder boxes;
        const QString path = file("short lived.bmp");
        writeBitmap(path, gradient(80, 60));
        BmpObj image;
        image.SetFile(path);
        // Removed after binding and before any thumbnail is made, so the first draw has nothing to
        // read.
        QFile::remove(path);
        setSetting("Bitmap", "BadFile",
                   QStringLiteral("bad.bmp")); // beside the program, whatever the current folder

        QImage canvas(80, 60, QImage::Format_RGB32);
        QPainter dc(&canvas);
        // With no readable file, the BadFile picture (solid blue) is drawn instead.
        image.DrawPlain(&dc, 0, 0, 80, 60);
        QCOMPARE(canvas.pixel(5, 5), qRgb(0, 0, 255));

        writeBitmap(path, gradient(80, 60));
        image.DrawPlain(&dc, 0, 0, 80, 60);
        QCOMPARE(canvas.pixel(5, 5), qRgb(0, 0, 255)); // the cached picture stays
        image.MakeThumbnail();
        image.DrawPlain(&dc, 0, 0, 80, 60);
        // The file is read again and is already 80 x 60, so pixel (5, 5) is the gradient's (5, 5,
        // 3*5 + 5) = (5, 5, 20).
        QCOMPARE(canvas.pixel(5, 5), qRgb(5, 5, 20));
    }

    void noPictureAtAllDrawsNothing()
    {
        MessageBoxRecorder boxes;
        AviObj video;
        // Neither the file nor a BadFile picture exists, since init() cleared BadFile.
        video.SetFile(file("nothing.avi"));
        QImage canvas(80, 60, QImage::Format_RGB32);
        canvas.fill(qRgb(7, 7, 7));
        QPainter dc(&canvas);
        video.DrawThumbnail(&dc, 0, 0, 80, 60);
        // Painting is ended before the canvas is read, so every draw has been applied.
        dc.end();
        QVERIFY(video.thumbnail().isNull());
        QCOMPARE(canvas.pixel(40, 30), qRgb(7, 7, 7));
    }

    void drawingStaysInItsRectangle()
    {
        MessageBoxRecorder boxes;
        const QString path = file("draw.bmp");
        writeBitmap(path, gradient(80, 60));
        BmpObj image;
        image.SetFile(path);

        QImage canvas(120, 100, QImage::Format_RGB32);
        canvas.fill(qRgb(7, 7, 7));
        {
            QPainter dc(&canvas);
            // The last two arguments act as right and bottom edges: 50 - 10 = 40 columns and 50 -
            // 20 = 30 rows, with canvas (x, y) showing thumbnail pixel (x - 10, y - 20).
            image.DrawThumbnail(&dc, 10, 20, 50, 50); // 40 x 30: a part, unscaled
        }
        // Canvas (10, 20) shows thumbnail pixel (0, 0), which the gradient makes black.
        QCOMPARE(canvas.pixel(10, 20), qRgb(0, 0, 0));
        QCOMPARE(canvas.pixel(49, 49), qRgb(39, 29, (39 * 3 + 29) % 256));
        // Column 50 and row 50 are just outside: the right and bottom edges are not drawn.
        QCOMPARE(canvas.pixel(50, 49), qRgb(7, 7, 7));
        QCOMPARE(canvas.pixel(49, 50), qRgb(7, 7, 7));

        canvas.fill(qRgb(7, 7, 7));
        {
            QPainter dc(&canvas);
            image.DrawFramed(&dc, 0, 0, 80, 60);
        }
        const QRgb red = qRgb(255, 0, 0);
        // Points one pixel in from each side of the 80 x 60 rectangle must belong to the red
        // frame.
        for (const QPoint p : {QPoint(1, 1), QPoint(40, 1), QPoint(78, 30), QPoint(40, 58), QPoint(1, 30)})
            QCOMPARE(canvas.pixel(p), red);
        QCOMPARE(canvas.pixel(40, 30), qRgb(40, 30, 150)); // inside the frame: the thumbnail
        QCOMPARE(canvas.pixel(80, 30), qRgb(7, 7, 7));     // nothing right of the rectangle
        QCOMPARE(canvas.pixel(40, 60), qRgb(7, 7, 7));     // nothing below it
    }
};

QTEST_MAIN(ClipsTest)
#include "clips_test.moc"
