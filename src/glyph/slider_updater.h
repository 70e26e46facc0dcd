#pragma once

#include "glyph_updater.h"

// Enables a slider when on, disables it when off (the slider shows its disabled thumb).
class Slider_updater : public Glyph_updater
{
public:
    using Glyph_updater::Glyph_updater;
};
