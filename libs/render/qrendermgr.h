#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

class QObject;
class QWidget;

// The rendering library: a project file (section "Output file" says what to make, "Input file" lists
// the clips) becomes one movie of 352 x 288 MPEG-4 Part 2 video with 16-bit stereo PCM sound in AVI.
// Each video clip gives its frames mark-in up to mark-out with its own sound (silence where it has
// none); each still is shown for its duration with its music. The work runs on the library's threads.

// Messages posted to the main window while a render runs (WindowMessage numbers).
namespace RenderMessage {
constexpr int Begin = 0x1400;    // lParam: the number of frames the movie will have
constexpr int Progress = 0x1401; // wParam: frames written so far; a few per second at most
constexpr int End = 0x1402;
} // namespace RenderMessage

// Checks that every input of the project can be used: movies open, their marks lie inside the file,
// stills are readable BMP pictures, music files hold sound (a music file that is not there is silence). 1 when the project can be rendered;
// below 1 it is refused and `clip` (when given) names the offending clip from 1 (0: the project itself).
int CheckProject(const QString& project, qint32* clip);

// Renders the project into its output name and returns when done: 1 success, -5 the disk is full
// (nothing is left of the movie), anything else failure or interruption. The calling thread keeps
// processing events meanwhile, so a Stop button works; the main window receives RenderMessage's
// messages, and the clip view window (may be null) shows a rendered picture now and then.
int RenderProject(QObject* mainWindow, QWidget* clipView, const QString& project);

// Makes the running RenderProject stop and return soon (within half a second). Safe from any thread.
void InterruptRender();

namespace render {

// CheckProject with the reason in words.
struct CheckOutcome
{
    int result = 0;
    int clip = 0;
    QString error;
};
CheckOutcome checkProject(const QString& project);

// RenderProject with the reason in words (empty on success and on interruption).
struct RenderOutcome
{
    int result = -1;
    QString error;
};
RenderOutcome renderProject(QObject* mainWindow, QWidget* clipView, const QString& project);

// Whether a render is running in this process.
bool isRendering();

} // namespace render
