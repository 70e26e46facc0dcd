/*
 * Passes every handled glyph event to the window through note, which returns 0. Click, drag and
 * key-down then also act on the event, and key-down does so by moving focus along the button row.
 */
#pragma once

#include "ccallback.h"

class GalleryWindow;

// The callback all gallery glyphs share: it tells the window about every event worth showing.
class GalleryCallback : public CCallback
{
public:
    explicit GalleryCallback(GalleryWindow* window) : m_window(window) {}

    int OnLButtonDown(GlyphEvent* e) override { return note(e); }
    int OnLButtonUp(GlyphEvent* e) override { return note(e); }
    int OnRButtonDown(GlyphEvent* e) override { return note(e); }
    int OnRButtonUp(GlyphEvent* e) override { return note(e); }
    int OnClick(GlyphEvent* e) override;
    int OnDoubleClick(GlyphEvent* e) override { return note(e); }
    int OnDrag(GlyphEvent* e) override;
    int OnMouseEnter(GlyphEvent* e) override { return note(e); }
    int OnMouseLeave(GlyphEvent* e) override { return note(e); }
    int OnKeyDown(GlyphEvent* e) override;

private:
    int note(GlyphEvent* e);

    // Not owned: the window creates the callback with itself as target.
    GalleryWindow* m_window;
};
