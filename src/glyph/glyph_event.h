#pragma once

#include <cstdint>

class CGlyph;

// The fixed set of events a glyph turns its input into. The numbers index the handler tables of
// CGlyph and CCallback, so they never change.
enum GlyphEventCode : std::int32_t
{
    LButtonDown = 0,
    LButtonUp = 1,
    RButtonDown = 2,
    RButtonUp = 3,
    MouseMove = 4,
    Drag = 5,
    Click = 6,
    DoubleClick = 7,
    MouseEnter = 8,
    MouseLeave = 9,
    KeyDown = 10,
    Tick = 11,
    SetCursor = 12,
    Created = 13,
    NoGlyphEvent = 14, // the initial value of a callback's event record
};

// One glyph event, passed by pointer to the handlers of the glyph and of its callback.
struct GlyphEvent
{
    std::int32_t reserved = 0;
    std::int32_t code = NoGlyphEvent;
    CGlyph* sender = nullptr;
    // Mouse events: the mouse-key flags (MK_* of virtual_key.h) after the event. KeyDown: the key flags
    // (repeat count in the low word, bit 30 for a repeat).
    std::uint32_t flags = 0;
    // Mouse events: client coordinates of the glyph. KeyDown, MouseLeave, SetCursor: screen coordinates.
    std::int32_t x = 0;
    std::int32_t y = 0;
    // KeyDown: the virtual key code. Tick: the identifier of the timer that fired.
    std::int32_t key = 0;
};
