/*
 * Update runs the off-action on every false, but the on-action only when the flag was clear.
 */
#include "ui_updater.h"

void UI_updater::Update(bool on)
{
    if (!on) {
        m_on = false;
        OffAction();
    } else if (!m_on) {
        OnAction();
        m_on = true;
    }
}

void UI_updater::ForceOn()
{
    OnAction();
    m_on = true;
}

void UI_updater::ApplyOnAndClear()
{
    OnAction();
    m_on = false;
}
