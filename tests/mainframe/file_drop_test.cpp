// Files dropped on the main window: pictures of any format become bitmaps in the image pool, movies of
// any container join the video pool where they lie, in the order dropped, and one message names every
// file that was refused.
#include "../support/test_files.h"
#include "app_paths.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "camera_override.h"
#include "cmainframe.h"
#include "dib_file.h"
#include "error.h"
#include "message_box.h"
#include "movie_writer.h"
#include "pool_page.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QBuffer>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return img.save(&buffer, format) ? bytes : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QImage twoColours(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w, h / 2, QColor(220, 30, 30));
    p.fillRect(0, h / 2, w, h - h / 2, QColor(30, 40, 210));
    return img;
}

void drop(QWidget* target, const QStringList& files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class FileDropTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString file(const char* name) const { return m_home.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(m_home.isValid());
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        qputenv("TMPDIR", QFile::encodeName(m_home.path()));
        QVERIFY(CopyStagedSkin(m_home.path()));
        QVERIFY(MakeTempDir());
        QDir().mkpath(ResultPoolDir());
        SetCameraOverride(QStringLiteral("test"));
    }

    void aDropOfManyFilesIsTakenInOneGo()
    {
        const QString photo = file("holiday 1.JPG"), drawing = file("holiday 2.png"),
                      movie = file("phone.mp4"), notes = file("notes.avi.bmp.txt"),
                      missing = file("gone.jpg");
        const QByteArray photoBytes = encoded(twoColours(120, 80), "jpeg");
        QVERIFY(writeAll(photo, photoBytes));
        QVERIFY(writeAll(drawing, encoded(twoColours(40, 40), "png")));
        QVERIFY(writeAll(notes, "remember the sun cream\n"));
        MovieWriter::Settings s;
        s.size = QSize(96, 64);
        s.codec = MovieWriter::Codec::Mpeg4;
        s.rotation = 90;
        QString why;
        QVERIFY2(MovieWriter::writeStamped(movie, s, 4, &why), qPrintable(why));

        MessageBoxRecorder boxes;
        CMainFrame frame;
        frame.setAcceptDrops(true); // as the application does with the shipped settings
        frame.show();
        const int images = frame.image_page()->count(), videos = frame.video_page()->count();
        drop(&frame, {photo, notes, drawing, movie, missing});

        // Two pictures converted into the result pool, in the order dropped; the originals as they were.
        QCOMPARE(frame.image_page()->count(), images + 2);
        const auto* first = dynamic_cast<const BmpObj*>(frame.image_page()->current_item());
        QVERIFY(first);
        QCOMPARE(first->path(), QFileInfo(ResultPoolDir()).absoluteFilePath() + QStringLiteral("/I00001.bmp"));
        PackedDib dib;
        QVERIFY(ReadDibFile(first->path(), &dib));
        QCOMPARE(QSize(dib.width(), dib.rowCount()), QSize(120, 80));
        QCOMPARE(dib.bitCount(), 24);
        QFile original(photo);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), photoBytes);

        // The movie is used where it lies; its marks cover every frame.
        QCOMPARE(frame.video_page()->count(), videos + 1);
        const auto* clip = dynamic_cast<const AviObj*>(frame.video_page()->current_item());
        QVERIFY(clip);
        QCOMPARE(clip->path(), movie);
        QCOMPARE(clip->markOut(), 4);
        QCOMPARE(frame.current_page(), frame.image_page()); // the first file's pool is shown

        // One message for both refused files.
        QCOMPARE(boxes.texts().size(), 1);
        const QString text = boxes.texts().front();
        QVERIFY2(text.contains(QStringLiteral("notes.avi.bmp.txt: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("gone.jpg: no such file")), qPrintable(text));
    }
};

QTEST_MAIN(FileDropTest)
#include "file_drop_test.moc"
