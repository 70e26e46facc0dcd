// The storyboard's render: check the clips, name the movie, describe the project in the project file,
// let the rendering library make the movie while the stop dialog offers Stop, and hand the new movie to
// the main window for the result pool.
#include "storyboard.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "clip_view.h"
#include "control_id.h"
#include "counter_names.h"
#include "error.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "project_file.h"
#include "qdscvt.h"
#include "qrendermgr.h"
#include "stop_render_db.h"
#include "window_message.h"
#include "wnd_serializer.h"

#include <QDir>
#include <QFile>

namespace {
// The main window's notice of a rendered movie (text: its path); it puts the movie into the result pool.
constexpr int kNewMovieMessage = 0x409;
} // namespace

bool Storyboard::check_items()
{
    for (int k = 1; k <= count(); ++k) {
        const ClipObj* clip = item_at(k - 1);
        try {
            clip->Validate();
        } catch (const Error& e) {
            Error::handled();
            ShowMessageBox(LangFormat("String foramt", "Check items on SB", QStringLiteral("Clip %d: %s"),
                                      {k, e.text()}));
            return false;
        }
        const auto* video = dynamic_cast<const AviObj*>(clip);
        if (video && video->markIn() >= video->markOut()) {
            ShowMessageBox(LangFormat("String format", "Check difference of marks - 2",
                                      QStringLiteral("Clip %d ends before it starts."), {k}));
            return false;
        }
    }
    return true;
}

bool Storyboard::output_name(QString* name, QString* extension)
{
    const int format = SettingInt("Preference", "OutputFormat", 0);
    if (format == 0) {
        *extension = QStringLiteral("avi");
    } else if (format == 1) {
        *extension = QStringLiteral("exe");
        QFile player(ModulePath(QStringLiteral("_Unreel.exe")));
        if (!player.open(QIODevice::ReadOnly)) {
            ShowMessageBox(QStringLiteral("%1: %2\n%3")
                               .arg(player.fileName(), player.errorString(),
                                    LangString("String format", "NO _Unreel.exe", "")));
            return false;
        }
    } else {
        ShowMessageBox(LangString("Common", "Bad output file type", ""));
        return false;
    }
    // The folder is made at start-up; a user may have removed it since, and the movie still needs it.
    QDir().mkpath(ResultPoolDir());
    // The counter moves on now, whatever becomes of the render.
    *name = ResultPoolDir() + QLatin1Char('/') + NextMovieName() + QLatin1Char('.') + *extension;
    return true;
}

int Storyboard::result_pool_count() const
{
    const auto* page = qobject_cast<const Pool_page*>(FindControl(window(), Pool_page::kResultPage));
    return page ? page->count() : 0;
}

bool Storyboard::render()
{
    if (!check_items()) {
        ShowMessageBox(LangString("Common", "Remove bad item from SB", ""));
        return false;
    }
    const int limit = SettingInt("Pool param", "MyMovie.max", 32);
    const int movies = result_pool_count();
    if (movies >= limit) {
        ShowMessageBox(LangFormat("String format", "MyMovie pool size limit",
                                  QStringLiteral("The movie pool is full (%d movies)."), {movies}));
        return false;
    }
    unhighlight();
    const QString project = TempDir() + QStringLiteral("/~render.tmp");
    QString name, extension;
    if (!output_name(&name, &extension)) return false;
    {
        ProfSerializer out(project);
        ProjectMovie movie;
        movie.name = name;
        movie.tempDir = TempDir();
        movie.frameRate = SettingInt("Preference", "OutputFrameRate", 5);
        movie.exe = extension == QLatin1String("exe");
        ProjectFile::WriteOutput(out, movie);
        Save(out);
    }
    qint32 clip = 0;
    if (CheckProject(project, &clip) < 1) {
        ShowMessageBox(LangFormat("String format", "Check difference of marks",
                                  QStringLiteral("Clip %d cannot be rendered."), {clip}));
        return false;
    }
    ClipView* view = clip_view();
    if (view) view->connect_camera(false);
    const bool made = run_render(project);
    if (made) {
        set_rendered(name);
        SendWindowMessage(window(), kNewMovieMessage, 0, 0, name);
        if (view) view->update();
        window()->raise();
        window()->activateWindow();
    }
    if (view) view->connect_camera(true);
    return made;
}

bool Storyboard::run_render(const QString& project)
{
    QWidget* main = window();
    main->setEnabled(false);
    StopRender_db* stop = StopRender_db::instance(main);
    stop->open_for(this);
    // A self-playing movie begins with the player kept in the program folder.
    SetPlayerProgram(ModulePath(QStringLiteral("_Unreel.exe")));
    const render::RenderOutcome outcome = render::renderProject(main, clip_view(), project);
    const int result = outcome.result;
    QFile::remove(project);
    main->setEnabled(true);
    stop->close_window();
    if (m_preview) m_preview->deselect();
    if (result > 0) return true;
    if (result == -5) {
        ShowMessageBox(LangString("String format", "Render disk full",
                                  "There is not enough free disk space for the movie. Nothing of it was kept."));
    } else if (!outcome.error.isEmpty()) {
        // Stopped by the user says nothing; anything else says why, so the user is never left guessing.
        err_wnd() << "Storyboard::run_render(), " << outcome.error << "\r\n";
        ShowMessageBox(LangFormat("String format", "Render failed",
                                  QStringLiteral("The movie could not be made: %s"), {outcome.error}));
    }
    return false;
}

void Storyboard::interrupt_render()
{
    InterruptRender();
    if (m_preview) m_preview->indicator_text(LangString("Common", "Interrupt render", ""));
}
