// Files the user brings to the main window: dropped from a file manager, or chosen in the insert image
// dialog. Each is recognised by its content: a picture is converted into a new bitmap of the image
// pool, a movie joins the video pool where it lies; whatever cannot be taken is named in one message.
#include "cmainframe.h"

#include "app_profiles.h"
#include "file_import.h"
#include "message_box.h"
#include "pool_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// The local files of a drop; a dropped folder stands for the files in it, in name order.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
                files << dir.filePath(name);
        } else {
            files << path;
        }
    }
    return files;
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    take_files(files);
}

void CMainFrame::take_files(const QStringList& paths)
{
    // Converting a folder of large photos takes a moment.
    struct WaitCursor
    {
        WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    };
    QList<ImportedFile> results;
    int lastPage = 0;
    {
        const WaitCursor wait;
        // Converted in the order given, so that the new bitmaps are numbered that way; inserted from the
        // last to the first, each in front of its pool, so that the pools list them in that order too,
        // the first one highlighted at the top.
        for (const QString& path : paths) {
            if (paths.size() > 1) {
                // A folder of large photos takes a while: the window keeps drawing and counts, but takes
                // no input until every file is in.
                indicator_text(LangFormat("String format", "Adding files", QStringLiteral("Adding %d of %d"),
                                          {int(results.size()) + 1, int(paths.size())}));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            results << ImportFile(path);
        }
        for (qsizetype i = results.size() - 1; i >= 0; --i) {
            ImportedFile& r = results[i];
            if (!r.ok()) continue;
            const int id = r.kind == MediaKind::Picture ? kImagePage : kVideoPage;
            Pool_page* target = page(id);
            const bool inserted =
                target && (id == kImagePage ? target->insert_image(r.file) : target->insert_video(r.file));
            if (inserted)
                lastPage = id;
            else
                r.error = QStringLiteral("cannot be opened");
        }
    }
    if (paths.size() > 1) indicator_text(LangString("Common", "Stand by", ""));
    if (lastPage) select_page(lastPage);
    const QString refused = RefusedFilesText(results);
    if (!refused.isEmpty()) ShowMessageBox(refused, MsgButtons::Ok, MsgIcon::Warning);
}
