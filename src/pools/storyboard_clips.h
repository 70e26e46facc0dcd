#pragma once

#include <QString>

// What the pools need to know of the storyboard: whether a clip file is placed on it. The storyboard
// registers itself while it exists; without one no clip is found there.
class StoryboardClips
{
public:
    virtual ~StoryboardClips() = default;
    // The 1-based position of the first clip on the storyboard whose file name is exactly path
    // (case-sensitive), or 0 when there is none.
    virtual int position_of(const QString& path) const = 0;

    // The storyboard in use, or null.
    static StoryboardClips* current();
    // Registers (or with null, withdraws) the storyboard in use.
    static void set_current(StoryboardClips* storyboard);
};
