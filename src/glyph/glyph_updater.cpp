/*
 * Both actions do nothing once the glyph is destroyed; disabling is skipped for a glyph that is
 * already disabled.
 */
#include "glyph_updater.h"

#include "cglyph.h"

Glyph_updater::Glyph_updater(CGlyph* glyph) : m_glyph(glyph) {}

void Glyph_updater::OnAction()
{
    if (m_glyph) m_glyph->Enable(true);
}

void Glyph_updater::OffAction()
{
    if (m_glyph && m_glyph->IsEnabled()) m_glyph->Enable(false);
}
