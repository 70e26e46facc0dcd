#pragma once

#include "ccallback.h"

#include <QPointer>

class CMainFrame;

// The one callback of the main window's seventeen buttons. A click queues the button's command
// message to the main window; minimise, help and send mail act at once, and the exit button queues
// the close request.
class Btn_callback : public CCallback
{
public:
    explicit Btn_callback(CMainFrame* frame);

    int OnClick(GlyphEvent* event) override;

private:
    void dispatch(int id);

    QPointer<CMainFrame> m_frame;
};
