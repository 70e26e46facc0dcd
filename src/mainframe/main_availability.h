#pragma once

#include <array>
#include <utility>

// Which of the main window's command buttons may be pressed, decided afresh at every idle pass from
// the state of the preview, the storyboard, the pools and any long operation. A pure function of
// its inputs, so the whole rule reads in one screen and is tested as a table.
struct MainAvailability
{
    struct State
    {
        bool recording = false;         // the preview records
        bool closeWhenFinished = false; // the clip view plays a movie that closes at its end
        bool closeWhenStopped = false;  // ... or when it is stopped
        bool playing = false;           // the clip view plays
        bool busy = false;              // a render, conversion or compression runs
        bool twainChosen = false;       // the last source selection chose a source
        bool storyHasClips = false;
        bool storyHighlighted = false; // a clip of the storyboard is selected
        bool currentClip = false;      // the current pool page has a current clip
        bool imagePage = false;        // the current page is the image page
        bool oneWholeVideo = false;    // the storyboard is one untrimmed video: nothing to render
    };

    struct Buttons
    {
        bool render = false, sendMail = false, insertImage = false, selectDevice = false,
             acquireImage = false, previewResult = false, exit = false, deleteObject = false,
             newStory = false, delClip = false, bluecast = false;
        bool operator==(const Buttons&) const = default;
    };

    // Nothing records or plays: the preview is quiet. Quitting needs it too.
    static bool quiet(const State& s)
    {
        return !s.recording && !s.closeWhenFinished && !s.closeWhenStopped && !s.playing;
    }

    static Buttons decide(const State& s);

    // The buttons by control id, for the updaters.
    static std::array<std::pair<int, bool>, 11> by_id(const Buttons& b);
};
