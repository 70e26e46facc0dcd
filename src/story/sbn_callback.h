#pragma once

#include "ccallback.h"

class Iterator;

// The shared callback of the storyboard's two arrows: a click scrolls the strip by one column, and
// holding an arrow keeps scrolling on every tick of the button's timer.
class SBN_callback : public CCallback
{
public:
    static constexpr int kLeftId = 129;
    static constexpr int kRightId = 130;

    explicit SBN_callback(Iterator* iterator) : m_iterator(iterator) {}

    int OnClick(GlyphEvent* event) override;
    int OnTick(GlyphEvent* event) override;

private:
    Iterator* m_iterator; // the storyboard's; not owned
};
