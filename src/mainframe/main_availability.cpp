#include "main_availability.h"

#include "main_buttons.h"

MainAvailability::Buttons MainAvailability::decide(const State& s)
{
    const bool q = quiet(s);
    // Commands that touch only the pools and the storyboard may run while a recording goes on; none
    // may run while a movie plays in the clip view, whose pool or storyboard clip it is.
    const bool still = !s.closeWhenFinished && !s.closeWhenStopped && !s.playing;
    Buttons b;
    // A render brackets itself with the busy flag and disables the window meanwhile.
    b.render = q && s.storyHasClips && !s.oneWholeVideo;
    b.sendMail = q && s.storyHasClips && !s.busy;
    b.insertImage = q && !s.busy;
    b.selectDevice = q && !s.busy;
    b.acquireImage = q && s.twainChosen && !s.busy;
    b.previewResult = still && !s.imagePage && s.currentClip && !s.busy;
    b.exit = q && !s.busy;
    b.deleteObject = still && s.currentClip && !s.busy;
    b.newStory = still && s.storyHasClips && !s.busy;
    b.delClip = still && s.storyHasClips && s.storyHighlighted && !s.busy;
    b.bluecast = q && !s.busy;
    return b;
}

std::array<std::pair<int, bool>, 11> MainAvailability::by_id(const Buttons& b)
{
    using namespace MainButtonId;
    return {{{Render, b.render},
             {SendMail, b.sendMail},
             {InsertImage, b.insertImage},
             {SelectDevice, b.selectDevice},
             {AcquireImage, b.acquireImage},
             {PreviewResult, b.previewResult},
             {Exit, b.exit},
             {DeleteObject, b.deleteObject},
             {NewStory, b.newStory},
             {DelClip, b.delClip},
             {Bluecast, b.bluecast}}};
}
