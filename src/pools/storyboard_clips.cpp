#include "storyboard_clips.h"

namespace {
StoryboardClips* g_storyboard = nullptr;
}

StoryboardClips* StoryboardClips::current()
{
    return g_storyboard;
}

void StoryboardClips::set_current(StoryboardClips* storyboard)
{
    g_storyboard = storyboard;
}
