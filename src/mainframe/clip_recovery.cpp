// Start-up: what an earlier session left outside the pools goes back into them before anything can
// record.
#include "app_profiles.h"
#include "cmainframe.h"
#include "message_box.h"
#include "pool_page.h"
#include "pool_recovery.h"
#include "recording_handover.h"
#include "wnd_serializer.h"

void CMainFrame::recover_clips()
{
    const int recovered = RecoverOrphanClips({m_videoPage, m_imagePage, m_resultPage});
    if (recovered > 0)
        ShowMessageBox(
            LangFormat("String format", "Clips recovered",
                       QStringLiteral("%d clips in the result pool folder were in no pool. They are back in "
                                      "their pools."),
                       {recovered}));

    // A recording that was never handed over (the program was killed while it recorded) is taken in
    // now; the next recording would write over it.
    const RecordingHandover leftover = TakeLeftoverCapture();
    if (leftover.moved) {
        if (m_videoPage && m_videoPage->insert_video(leftover.target)) select_page(kVideoPage);
        ShowMessageBox(LangFormat("String format", "Recording recovered",
                                  QStringLiteral("A recording that was cut short last time has been kept: it "
                                                 "is in the video pool as %s."),
                                  {leftover.target}));
    } else if (!leftover.kept.isEmpty()) {
        err_wnd() << "CMainFrame::recover_clips(), " << leftover.why << "\r\n";
        ShowMessageBox(
            LangFormat("String format", "Recording not recovered",
                       QStringLiteral("A recording that was cut short last time could not be taken "
                                      "into the video pool (%s). It is kept as %s."),
                       {leftover.why, leftover.kept}));
    }
}
