#pragma once

#include "ccallback.h"

class Preview;
class PreviewActions;

// The callback of one transport button: a click runs the button's action; while Forward or Backward is
// held down, every tick of the button clicks again, so stepping repeats.
class Preview_callback : public CCallback
{
public:
    Preview_callback(Preview* preview, PreviewActions* actions) : m_preview(preview), m_actions(actions) {}

    int OnClick(GlyphEvent* event) override;
    int OnTick(GlyphEvent* event) override;

    // Runs the action of a button id (111 ... 119, 137); 0 for any other id.
    int run(int controlId);

    Preview* preview() const { return m_preview; }
    PreviewActions* actions() const { return m_actions; }

private:
    Preview* m_preview;
    PreviewActions* m_actions;
};
