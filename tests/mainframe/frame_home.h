#pragma once

// The program folder the main window tests run in: a temporary module directory with the staged
// settings, texts and skin, an error log, the private temporary directory and the test camera, plus
// a small picture and movie made for the test.
#include "../support/test_files.h"
#include "app_paths.h"
#include "camera_override.h"
#include "dib_file.h"
#include "movie_writer.h"
#include "packed_dib.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class FrameHome
{
public:
    // Call from initTestCase (QVERIFY inside).
    void setUp()
    {
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(m_dir.isValid());
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_dir.path()));
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        const QString stage = qEnvironmentVariable("CINEFOLD_STAGE_DIR");
        for (const char* name : {"qCinefold.ini", "qCinefold.str.us"})
            QVERIFY(
                QFile::copy(stage + QLatin1Char('/') + QLatin1String(name), ModulePath(QLatin1String(name))));
        QVERIFY(CopyTree(stage + QStringLiteral("/skin"), ModulePath(QStringLiteral("skin"))));
        QFile log(ModulePath(QStringLiteral("Cinefold.error.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        QVERIFY(MakeTempDir());
        SetCameraOverride(QStringLiteral("test"));

        picture = m_dir.filePath(QStringLiteral("picture.bmp"));
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QCOMPARE(WriteDibFile(picture, PackedDib::fromImage(img)), 1);
        MovieWriter::Settings s;
        s.size = QSize(176, 144);
        QString why;
        movie = m_dir.filePath(QStringLiteral("movie.avi"));
        QVERIFY2(MovieWriter::writeStamped(movie, s, 10, &why), qPrintable(why));
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    QString picture;
    QString movie;

private:
    QTemporaryDir m_dir;
};
