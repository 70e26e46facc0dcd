#include "storyboard_clips.h"

#include "app_paths.h"

#include <QVariant>
#include <QWidget>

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

StoryboardClips* StoryboardClips::from_window(QWidget* window)
{
    if (!window || window->property(kMarkProperty).toString() != StoryboardName()) return nullptr;
    // The mark is only ever put on a storyboard, which is a StoryboardClips; the cast checks anyway.
    return dynamic_cast<StoryboardClips*>(window);
}

void StoryboardClips::mark_window(QWidget* window)
{
    if (window) window->setProperty(kMarkProperty, StoryboardName());
}
