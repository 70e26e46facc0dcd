/*
 * Builds the table of every skin bitmap once, from the constants of the layout namespace, and
 * looks parts up by key. Each entry holds the key, file, position prefix, parent and rect; a
 * picture is one image and a strip is four images side by side. Parents are listed before their
 * children, and writeBitmaps and writeSettings both go through the parts in this order.
 */
#include "skin_layout.h"

#include <stdexcept>

namespace skin {

namespace {

using namespace layout;

QString str(const char* text)
{
    return QString::fromUtf8(text);
}

Part picture(const char* key, const char* file, const char* position, const char* parent, QRect rect)
{
    // One picture: the rect gives both its place in the parent and the bitmap size.
    return {str(key), str(file), str(position), str(parent), rect, 1};
}

Part strip(const char* key, const char* file, const char* position, const char* parent, QPoint at, QSize size)
{
    // Four pictures in a row; at and size belong to one picture, so fileSize() is four times its
    // width.
    return {str(key), str(file), str(position), str(parent), QRect(at, size), 4};
}

std::vector<Part> makeParts()
{
    const QRect mainRect(QPoint(0, 0), kMain);
    const QRect pageRect = kPage;
    // Transport buttons use the key as position, stand on the preview panel and share one row at y
    // = 386; Play at x = 152 gives the rect (152, 386, 38, 38).
    const auto transport = [](const char* key, const char* file, int x) {
        return strip(key, file, key, "Preview", {x, kTransportY}, kTransport);
    };
    // Tools stack down the main window 44 apart, so index 3 stands at (696, 234).
    const auto tool = [](const char* key, const char* file, int index) {
        return strip(key, file, key, "", {kToolsX, kToolsY + index * kToolsStep}, kToolButton);
    };
    // Story buttons run across 132 apart, so index 3 stands at (740, 520) and, being 126 wide,
    // ends at 866.
    const auto story = [](const char* key, const char* file, int index) {
        return strip(key, file, key, "", {kStoryButtonsX + index * kStoryButtonsStep, kStoryButtonsY},
                     kStoryButton);
    };
    // For cursors, the rect's corner holds the hot spot, which writeSettings writes as their .x
    // and .y.
    const QRect cursorRect(kCursorHotSpot, kCursor);

    // Thumb strips have no position and a rect at (0, 0), so only their size counts. Parts with an
    // empty position get no CtrlDim entry. kTabRect places tab n at x = 416 + (n - 1) * 88, so the
    // pictures tab stands at (504, 64).
    return {
        picture("Main window", "skin/main-window.bmp", "", "", mainRect),
        picture("Main window mask", "skin/main-window-mask.bmp", "", "", mainRect),
        picture("Pool page3 bk", "skin/movies-hint.bmp", "Pool page3 bk", "", kHintCard),

        strip("Bluecast", "skin/button-bluecast.bmp", "Bluecast", "", kBluecast, kWindowButton),
        strip("Preference", "skin/button-preference.bmp", "Preference", "", kPreference, kWindowButton),
        strip("Help", "skin/button-help.bmp", "Help", "", kHelp, kWindowButton),
        strip("Mini", "skin/button-mini.bmp", "Mini", "", kMini, kWindowButton),
        strip("Exit", "skin/button-exit.bmp", "Exit", "", kExit, kWindowButton),

        picture("Preview", "skin/preview.bmp", "Preview", "", kPreview),
        picture("Clip indicator", "skin/clip-indicator.bmp", "Clip indicator", "Preview", kIndicator),
        picture("Clip view", "skin/clip-view.bmp", "Clip view", "Preview", kClipView),
        picture("Clip slider", "skin/clip-slider.bmp", "Clip slider", "Preview", kClipSlider),
        strip("Clip slider thumb", "skin/clip-slider-thumb.bmp", "", "Clip slider", {0, 0}, kClipThumb),
        transport("Record", "skin/button-record.bmp", kRecordX),
        transport("BackToRecord", "skin/button-back-to-record.bmp", kRecordX),
        transport("Snapshot", "skin/button-snapshot.bmp", kSnapshotX),
        transport("Backward", "skin/button-backward.bmp", kBackwardX),
        transport("Play", "skin/button-play.bmp", kPlayX),
        transport("Pause", "skin/button-pause.bmp", kPlayX),
        transport("Forward", "skin/button-forward.bmp", kForwardX),
        transport("Stop", "skin/button-stop.bmp", kStopX),
        transport("Markin", "skin/button-markin.bmp", kMarkinX),
        transport("Markout", "skin/button-markout.bmp", kMarkoutX),

        strip("Pool page1 button", "skin/tab-videos.bmp", "Pool btn1", "", kTabRect(1).topLeft(), kTab),
        strip("Pool page2 button", "skin/tab-pictures.bmp", "Pool btn2", "", kTabRect(2).topLeft(), kTab),
        strip("Pool page3 button", "skin/tab-movies.bmp", "Pool btn3", "", kTabRect(3).topLeft(), kTab),
        picture("Pool page1", "skin/page-videos.bmp", "Pool page1", "", pageRect),
        picture("Pool page1 mask", "skin/page-videos-mask.bmp", "", "", pageRect),
        picture("Pool page2", "skin/page-pictures.bmp", "Pool page2", "", pageRect),
        picture("Pool page2 mask", "skin/page-pictures-mask.bmp", "", "", pageRect),
        picture("Pool page3", "skin/page-movies.bmp", "Pool page3", "", pageRect),
        picture("Pool page3 mask", "skin/page-movies-mask.bmp", "", "", pageRect),
        picture("Clip pool", "skin/pool-frame.bmp", "Clip Pool", "Pool page1", kFrame),
        picture("Clip pool impl", "skin/pool-grid.bmp", "Pool_impl", "Clip pool", kGrid),
        picture("Pool slider", "skin/pool-slider.bmp", "Pool slider", "Clip pool", kPoolSlider),
        strip("Pool slider thumb", "skin/pool-slider-thumb.bmp", "", "Pool slider", {0, 0}, kPoolThumb),
        strip("Pool spinner up", "skin/spinner-up.bmp", "Pool spinner up", "Clip pool", kSpinnerUp, kSpinner),
        strip("Pool spinner down", "skin/spinner-down.bmp", "Pool spinner down", "Clip pool", kSpinnerDown,
              kSpinner),

        tool("Insert image", "skin/button-insert-image.bmp", 0),
        tool("Select device", "skin/button-select-device.bmp", 1),
        tool("Acquire image", "skin/button-acquire-image.bmp", 2),
        tool("Delete object", "skin/button-delete-object.bmp", 3),
        tool("Preview result", "skin/button-preview-result.bmp", 4),

        picture("Storyboard", "skin/storyboard.bmp", "Storyboard", "", kStoryboard),
        strip("StoryNavigator.left", "skin/storyboard-left.bmp", "StoryNavigator.left", "",
              kArrowLeft.topLeft(), kArrowLeft.size()),
        strip("StoryNavigator.right", "skin/storyboard-right.bmp", "StoryNavigator.right", "",
              kArrowRight.topLeft(), kArrowRight.size()),
        story("NewStory", "skin/button-new-story.bmp", 0),
        story("DelClip", "skin/button-remove-clip.bmp", 1),
        story("Render", "skin/button-render.bmp", 2),
        story("SendMail", "skin/button-send-mail.bmp", 3),

        picture("BadFile", "skin/bad-file.bmp", "", "", QRect(QPoint(0, 0), kThumbnail)),
        picture("DefExe", "skin/self-playing-movie.bmp", "", "", QRect(QPoint(0, 0), kThumbnail)),
        // The drag cursors 132 (a drop is possible) and 133 (no drop here); the position is the hot spot.
        picture("Cursor 132", "skin/cursor-drop.bmp", "Cursor 132", "", cursorRect),
        picture("Cursor 132 mask", "skin/cursor-drop-mask.bmp", "", "", cursorRect),
        picture("Cursor 133", "skin/cursor-no-drop.bmp", "Cursor 133", "", cursorRect),
        picture("Cursor 133 mask", "skin/cursor-no-drop-mask.bmp", "", "", cursorRect),
    };
}

} // namespace

const std::vector<Part>& parts()
{
    // Built on the first call and kept for the rest of the run; C++ makes that first
    // initialisation thread-safe, and the returned reference stays valid throughout.
    static const std::vector<Part> all = makeParts();
    return all;
}

const Part& part(const QString& key)
{
    // A linear search that returns the first part with the key; an unknown key throws
    // std::invalid_argument naming the key, rather than returning a default part.
    for (const Part& p : parts())
        if (p.key == key) return p;
    throw std::invalid_argument("no skin part " + key.toStdString());
}

} // namespace skin
