#pragma once

class Preview_callback;

// What one transport button of the preview does. The context is the callback of the button that was
// pressed, which leads to the preview and its actions. The result is always 0.
class Action
{
public:
    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    virtual int execute(Preview_callback* context) = 0;
    virtual ~Action();
};
