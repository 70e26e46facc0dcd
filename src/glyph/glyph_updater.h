#pragma once

#include "ui_updater.h"

#include <QPointer>

class CGlyph;

// Enables a glyph when on, disables it when off.
class Glyph_updater : public UI_updater
{
public:
    explicit Glyph_updater(CGlyph* glyph);

    void OnAction() override;
    void OffAction() override;

protected:
    QPointer<CGlyph> m_glyph;
};
