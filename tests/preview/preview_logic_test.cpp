// The preview's rules that need no window: which transport buttons are shown and enabled in each
// state, the indicator's time text and the normalisation of the slider's marks.
#include "clip_slider.h"
#include "preview.h"
#include "preview_actions.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using State = PreviewActions::State;
using Buttons = PreviewActions::Buttons;

std::string Describe(const Buttons& b)
{
    std::string s;
    auto add = [&](bool on, const char* name) {
        if (on) s += std::string(name) + " ";
    };
    add(b.showPlay, "showPlay");
    add(b.showPause, "showPause");
    add(b.enablePlay, "enablePlay");
    add(b.enablePause, "enablePause");
    add(b.showRecord, "showRecord");
    add(b.showBackToRecord, "showBackToRecord");
    add(b.enableRecord, "enableRecord");
    add(b.enableBackToRecord, "enableBackToRecord");
    add(b.enableStop, "enableStop");
    add(b.enableBackward, "enableBackward");
    add(b.enableForward, "enableForward");
    add(b.enableMarkin, "enableMarkin");
    add(b.enableMarkout, "enableMarkout");
    add(b.enableSnapshot, "enableSnapshot");
    return s;
}

// The modes a user meets, each as a whole line of what is shown and enabled.
TEST(PreviewActionsUpdate, ModesAsTheUserSeesThem)
{
    struct Row
    {
        const char* mode;
        State state;
        const char* buttons;
    };
    State live;
    live.cam = true;
    State recording = live;
    recording.rec = recording.running = true;
    State starting = live; // Record pressed, the library has not begun yet
    starting.rec = true;
    State noCamera;
    State stopped;
    stopped.cam = stopped.loaded = true;
    stopped.pos = 10;
    stopped.count = 30;
    State playing = stopped;
    playing.playing = true;
    State atStart = stopped;
    atStart.pos = 0;
    State image;
    image.cam = image.img = true;
    State movieByItself = playing; // the main window plays a movie and closes it at the end
    movieByItself.fin = movieByItself.stp = true;

    State lastFrame = stopped;
    lastFrame.pos = 29;
    State paused = stopped; // paused looks like stopped to the buttons
    State clipWithoutCamera = stopped;
    clipWithoutCamera.cam = false;
    State trimmedByItself = stopped; // stopped, but the main window closes it when stopped
    trimmedByItself.stp = true;
    State finishedNotPlaying = stopped;
    finishedNotPlaying.fin = true;

    const Row rows[] = {
        {"live", live, "showPlay showRecord enableRecord enableSnapshot "},
        {"no camera", noCamera, "showPlay showRecord "},
        {"starting to record", starting, "showPlay showRecord "},
        {"recording", recording, "showPlay showRecord enableStop "},
        {"clip stopped", stopped,
         "showPlay enablePlay showBackToRecord enableBackToRecord enableBackward enableForward enableMarkin "
         "enableMarkout enableSnapshot "},
        {"clip paused", paused,
         "showPlay enablePlay showBackToRecord enableBackToRecord enableBackward enableForward enableMarkin "
         "enableMarkout enableSnapshot "},
        {"clip at its first frame", atStart,
         "showPlay enablePlay showBackToRecord enableBackToRecord enableForward enableMarkin enableMarkout "
         "enableSnapshot "},
        {"clip at its last frame", lastFrame,
         "showPlay enablePlay showBackToRecord enableBackToRecord enableBackward enableMarkin enableMarkout "
         "enableSnapshot "},
        {"clip playing", playing,
         "showPause enablePlay enablePause showBackToRecord enableStop enableMarkin enableMarkout "
         "enableSnapshot "},
        {"clip without a camera", clipWithoutCamera,
         "showPlay enablePlay enableBackward enableForward enableMarkin enableMarkout enableSnapshot "},
        {"image", image, "showPlay showBackToRecord enableBackToRecord "},
        {"movie played by itself", movieByItself,
         "showPause enablePause showBackToRecord enableStop enableSnapshot "},
        {"movie closed when stopped", trimmedByItself,
         "showPlay enablePlay showBackToRecord enableBackToRecord enableBackward enableForward "
         "enableSnapshot "},
        {"movie closed when finished, not playing", finishedNotPlaying,
         "showPlay enablePlay showBackToRecord enableStop enableSnapshot "},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Describe(PreviewActions::decide(row.state)), row.buttons) << row.mode;
}

TEST(PreviewTimeText, NonZeroTimesCountTheirRunningSecond)
{
    struct Row
    {
        qint64 frame, timing;
        const char* text;
    };
    const Row rows[] = {
        {0, 33333, "00:00"},      // the very start
        {15, 33333, "00:01"},     // 0.5 s
        {30, 33333, "00:01"},     // 0.99999 s
        {31, 33333, "00:02"},     // just past 1 s
        {1785, 33333, "00:60"},   // 59.5 s: the running second of the first minute
        {60, 1000000, "01:01"},   // exactly a minute
        {3599, 1000000, "59:60"}, //
        {3600, 1000000, "00:01"}, // minutes wrap at an hour
        {5, 0, "00:00"},          // a clip without timing
        {40000, 100000, "06:41"}, // 4000 s: 66 min 40 s
    };
    for (const Row& r : rows)
        EXPECT_EQ(Preview::time_text(r.frame, r.timing).toStdString(), r.text)
            << r.frame << " x " << r.timing;
}

TEST(ClipSliderMarks, EqualMarksArePulledApartAndOrdered)
{
    struct Row
    {
        int in, out, wantIn, wantOut;
    };
    const Row rows[] = {
        {5, 5, 4, 5}, {0, 0, 0, 1}, {9, 3, 3, 9}, {3, 9, 3, 9}, {1, 1, 0, 1}, {0, 7, 0, 7},
    };
    for (const Row& r : rows) {
        const auto [in, out] = Clip_slider::normalise_marks(r.in, r.out);
        EXPECT_EQ(in, r.wantIn) << r.in << "," << r.out;
        EXPECT_EQ(out, r.wantOut) << r.in << "," << r.out;
    }
}

} // namespace
