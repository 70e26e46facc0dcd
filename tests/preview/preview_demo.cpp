// Shows the preview on a window of its own, for looking at it (screenshots under Xvfb) until the main
// window holds it. A throw-away module directory gets the staged skin; the preview shows a stamped
// movie with its marked part, the live test camera, or a picture.
//   preview_demo [clip|live|image] [--quit-after MS]
#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "aviman.h"
#include "bitmap_file.h"
#include "bmp_obj.h"
#include "camera_override.h"
#include "dib_file.h"
#include "frame_stamp.h"
#include "movie_writer.h"
#include "preview.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Paints only its background pixmap at the top-left corner. The preview is a child widget and
// draws over it.
class DemoWindow : public QWidget
{
public:
    QPixmap background;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, background);
    }
};

// Copies the two settings files and the files directly inside the stage's skin folder (not its
// subfolders) into the module directory. It stops with false at the first copy that fails.
// QFile::copy does not overwrite, which is fine here because the target is a new temporary
// directory.
bool CopyStage(const QString& stage, const QString& home)
{
    for (const char* name : {"qCinefold.ini", "qCinefold.str.us"})
        if (!QFile::copy(stage + QLatin1Char('/') + QLatin1String(name),
                         home + QLatin1Char('/') + QLatin1String(name)))
            return false;
    QDirIterator it(stage + QStringLiteral("/skin"), QDir::Files);
    QDir().mkpath(home + QStringLiteral("/skin"));
    while (it.hasNext()) {
        const QString file = it.next();
        if (!QFile::copy(file, home + QStringLiteral("/skin/") + it.fileName())) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    const QStringList args = app.arguments();
    // The first argument is the mode only when it is not an option. For example, "preview_demo
    // --quit-after 500" shows the clip.
    const QString mode =
        args.size() > 1 && !args[1].startsWith(QLatin1Char('-')) ? args[1] : QStringLiteral("clip");
    // indexOf must be above 0, since index 0 is the program name. A missing or non-numeric value
    // after --quit-after gives 0, meaning the demo runs until the window is closed.
    const int quitAfter = args.indexOf(QStringLiteral("--quit-after")) > 0
                              ? args.value(args.indexOf(QStringLiteral("--quit-after")) + 1).toInt()
                              : 0;

    QTemporaryDir home;
    if (!home.isValid() || !CopyStage(QStringLiteral(CINEFOLD_STAGE), home.path())) {
        qWarning("cannot make a module directory from %s", CINEFOLD_STAGE);
        return 1;
    }
    // Both variables point into the temporary directory, which is removed when home goes out of
    // scope at the end of main.
    qputenv("CINEFOLD_HOME", QFile::encodeName(home.path()));
    qputenv("TMPDIR", QFile::encodeName(home.path()));
    // Only live mode uses the test camera. The other modes get no camera.
    SetCameraOverride(mode == QLatin1String("live") ? QStringLiteral("test") : QStringLiteral("none"));

    DemoWindow window;
    window.setWindowTitle(QStringLiteral("Preview"));
    QPixmap main;
    // The background is the top-left 416×518 of the skin's main window bitmap, the same size the
    // window is fixed to.
    LoadBitmapFile(ModulePath(SettingString("Bitmap", "Main window", "")), &main);
    window.background = main.copy(0, 0, 416, 518);
    window.setFixedSize(416, 518);
    auto* preview = new Preview(&window);

    MovieWriter::Settings settings;
    const QString movie = home.filePath(QStringLiteral("clip.avi"));
    AviObj clip;
    BmpObj picture;
    if (mode == QLatin1String("clip")) {
        // A 240-frame stamped movie, marked 60..180. Both the seek and the position display go to
        // frame 100, inside the marked part.
        if (!MovieWriter::writeStamped(movie, settings, 240)) return 1;
        clip.SetFile(movie);
        clip.SetMarks(60, 180);
        preview->select_clip(&clip);
        preview->seek(100);
        preview->set_position(100, false);
    } else if (mode == QLatin1String("image")) {
        const QString bmp = home.filePath(QStringLiteral("picture.bmp"));
        WriteDibFile(bmp, PackedDib::fromImage(FrameStamp::draw(42, QSize(352, 288))));
        picture.SetFile(bmp);
        preview->select_clip(&picture);
    }

    // The preview's idle refresh runs each time the event loop is about to wait, so its buttons
    // follow the state of what is shown.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, preview,
                     [preview] { preview->idle_refresh(); });
    window.show();
    if (quitAfter > 0) QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    const int result = app.exec();
    // clip and picture are declared after window, so they are destroyed before it. Deselecting
    // first ensures the preview no longer refers to them when they go.
    preview->deselect();
    return result;
}
