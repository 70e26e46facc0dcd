#pragma once

#include "ccallback.h"

class ClipPool;

// The shared callback of a pool frame's two spinners: a click scrolls the grid one row and moves the
// slider two items; holding a spinner repeats the click on every tick of the glyph's timer.
class Spinner_callback : public CCallback
{
public:
    static constexpr int kUpSpinner = 107;
    static constexpr int kDownSpinner = 108;

    explicit Spinner_callback(ClipPool* frame) : m_frame(frame) {}

    int OnClick(GlyphEvent* event) override;
    int OnTick(GlyphEvent* event) override;

private:
    ClipPool* m_frame;
};
