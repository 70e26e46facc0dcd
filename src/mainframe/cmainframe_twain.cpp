// The main window's TWAIN commands: choosing the source, acquiring, and each transferred image
// becoming a new bitmap file of the image pool.
#include "app_paths.h"
#include "app_profiles.h"
#include "clip_view.h"
#include "cmainframe.h"
#include "counter_names.h"
#include "dib_file.h"
#include "error.h"
#include "file_naming.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "wnd_serializer.h"

#include <QDir>
#include <QFile>

#include <exception>

void CMainFrame::select_device()
{
    QFile manager(ManagerPath());
    if (!manager.open(QIODevice::ReadOnly)) {
        ShowMessageBox(ManagerPath() + QStringLiteral(": ") + manager.errorString() + QStringLiteral("\n\n") +
                       LangFormat("String format", "NO TWAIN_32.DLL",
                                  QStringLiteral("The TWAIN source manager is missing."), {}));
        return;
    }
    manager.close();
    m_twainChosen = SelectSource(nullptr) > 0;
}

void CMainFrame::acquire_image()
{
    if (pool_full(kImagePage)) return;
    ClipView* view = m_preview ? m_preview->clip_view() : nullptr;
    // The camera's live picture rests while the source's own window is up.
    if (view) view->video_off();
    try {
        Acquire(this);
    } catch (const Error& e) {
        ::ReportError("CMainFrame::acquire_image()", e);
        ShowMessageBox(LangString("Common", "Failed to acquire image", "Failed to acquire image"));
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
        ShowMessageBox(LangString("Common", "Failed to acquire image", "Failed to acquire image"));
    }
    if (view) view->video_on();
}

void CMainFrame::ReceiveImage(PackedDib dib)
{
    const QString imageError = LangString("Common", "Image error", "Image error");
    try {
        const QString dir = ResultPoolDir();
        QDir().mkpath(dir);
        const QString path = JoinName(dir, FreeImageName(dir, QStringLiteral("bmp")), QStringLiteral("bmp"));
        const bool written = !dib.isNull() && WriteDibFile(path, dib) == 1;
        dib = PackedDib(); // the picture's memory goes before the pool reads the file back
        if (!written) {
            err_wnd() << "CMainFrame::ReceiveImage(), cannot write " << path << "\r\n";
            ShowMessageBox(imageError);
            return;
        }
        // A scanned picture is always taken in: it exists only in this file now.
        if (m_imagePage && m_imagePage->insert_image(path))
            select_page(kImagePage);
        else
            ShowMessageBox(LangFormat("String format", "Failed to open file",
                                      QStringLiteral("Failed to open file %s"), {path}));
    } catch (const Error& e) {
        ::ReportError("CMainFrame::ReceiveImage()", e);
        ShowMessageBox(imageError);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
        ShowMessageBox(imageError);
    }
}
