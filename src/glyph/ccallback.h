#pragma once

#include "cresource_obj.h"
#include "glyph_event.h"

class QWidget;

// The application logic behind glyphs. A glyph hands every event first to its own handler, then to
// its attached callback; one callback may serve many glyphs (it is reference counted, each glyph
// holds one reference). Every handler does nothing in this base and returns 0.
class CCallback : public CResourceObj
{
public:
    CCallback() = default;

    // Keyboard movement between controls, driven by the key of the last recorded event: the arrow
    // keys choose the left, upper, right or lower neighbour (ids of children of `parent`; 0 for none).
    // A disabled neighbour is passed the event so that its own callback moves on in the same
    // direction; an enabled one gets the mouse pointer at its centre and this callback's
    // OnMouseEnter with it as sender.
    virtual int Navigate(QWidget* parent, int leftId, int upId, int rightId, int downId);

    virtual int OnLButtonDown(GlyphEvent*) { return 0; }
    virtual int OnLButtonUp(GlyphEvent*) { return 0; }
    virtual int OnRButtonDown(GlyphEvent*) { return 0; }
    virtual int OnRButtonUp(GlyphEvent*) { return 0; }
    virtual int OnClick(GlyphEvent*) { return 0; }
    virtual int OnDoubleClick(GlyphEvent*) { return 0; }
    virtual int OnDrag(GlyphEvent*) { return 0; }
    virtual int OnMouseMove(GlyphEvent*) { return 0; }
    virtual int OnMouseEnter(GlyphEvent*) { return 0; }
    virtual int OnMouseLeave(GlyphEvent*) { return 0; }
    virtual int OnKeyDown(GlyphEvent*) { return 0; }
    virtual int OnSetCursor(GlyphEvent*) { return 0; }
    virtual int OnTick(GlyphEvent*) { return 0; }
    virtual int OnCreated(GlyphEvent*) { return 0; }

    // Calls the handler for the event's code; 0 for a code without one.
    int Handle(GlyphEvent* event);

    // The last event dispatched through this callback, as it was passed in (code NoGlyphEvent before
    // the first).
    const GlyphEvent& LastEvent() const { return m_event; }
    void Record(const GlyphEvent& event) { m_event = event; }

private:
    GlyphEvent m_event;
};
