// pool_shot SKIN_FOLDER OUT.png: shows the video pool page of the staged skin with ten generated clips
// (pictures, movies, a self-playing movie), scrolled one row down with one clip highlighted, and saves
// a picture of the screen. Run under xvfb-run; a look at the pool, not a test.
#include "pool_home.h"

#include "clip_pool.h"
#include "clip_pool_impl.h"
#include "pool_page.h"
#include "pool_slider.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pool_shot SKIN_FOLDER OUT.png\n");
        return 2;
    }
    PoolHome home; // a module directory of our own; the staged skin replaces the test skin
    const QString skin = QString::fromLocal8Bit(argv[1]);
    for (const char* name : {"qCinefold.ini", "qCinefold.str.us"}) {
        QFile::remove(home.path(QString::fromLatin1(name)));
        QFile::copy(skin + QLatin1Char('/') + QLatin1String(name), home.path(QString::fromLatin1(name)));
    }
    if (!CopyFolder(skin + QStringLiteral("/skin"), home.path(QStringLiteral("skin")))) return 1;
    QDir::setCurrent(home.dir());

    QWidget window;
    window.setStyleSheet(QStringLiteral("background: #12151c"));
    window.resize(720, 540);
    Pool_page* page = new Pool_page(&window, Pool_page::kVideoPage);
    page->move(24, 24);
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("clip%1").arg(i);
        if (i % 4 == 1)
            page->insert_video(home.makeMovie(name + QStringLiteral(".avi"), 10));
        else if (i == 6)
            page->insert_exe(home.makeFile(name + QStringLiteral(".exe"), "MZ"));
        else
            page->insert_image(home.makeImage(name + QStringLiteral(".bmp"), i));
    }
    ClipPool* frame = page->pool();
    // One down-spinner click's worth: a row down, the slider two items on; the fourth clip current.
    frame->slider()->SetPos(2);
    frame->grid()->scroll_by(1);
    frame->grid()->highlight(3);
    frame->update_controls(false);
    page->setToolTip(QString());

    window.show();
    const QString out = QString::fromLocal8Bit(argv[2]);
    int status = 1;
    QTimer::singleShot(1500, &app, [&] {
        const QPixmap shot = window.screen()->grabWindow(0).copy(window.geometry());
        status = shot.save(out) ? 0 : 1;
        std::printf("%d clips, scroll position %d, slider %d, current %d\n", page->count(),
                    frame->grid()->grid().scroll_pos(), frame->slider()->nearest_value(),
                    frame->grid()->current_index());
        app.quit();
    });
    app.exec();
    return status;
}
