#include "bmp_button_updater.h"

#include "cbutton_ctrl.h"

BmpButton_updater::BmpButton_updater(CButtonCtrl* button) : m_button(button) {}

void BmpButton_updater::OnAction()
{
    if (m_button) m_button->SetState(CButtonCtrl::Normal);
}

void BmpButton_updater::OffAction()
{
    // Only an enabled button is disabled: the state of one already disabled (perhaps pressed) stays.
    if (m_button && m_button->IsEnabled()) m_button->SetState(CButtonCtrl::Disabled);
}
