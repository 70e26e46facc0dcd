#pragma once

// A small on/off switch that puts one control into one of two presentations (enabled or disabled,
// shown or hidden, scrolled home or left alone), so that the idle update can switch whole groups of
// controls when the application changes mode. Update(true) acts only on a change to on; Update(false)
// acts every time.
class UI_updater
{
public:
    UI_updater() = default;
    UI_updater(const UI_updater&) = delete;
    UI_updater& operator=(const UI_updater&) = delete;
    virtual ~UI_updater() = default;

    virtual void Update(bool on);
    // Runs the on-action and sets the flag, whatever it was.
    virtual void ForceOn();
    // Runs the on-action and clears the flag, so the next Update(true) runs it again.
    virtual void ApplyOnAndClear();
    virtual void OnAction() = 0;
    virtual void OffAction() = 0;

    bool IsOn() const { return m_on; }

private:
    bool m_on = false;
};
