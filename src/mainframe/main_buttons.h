#pragma once

#include <span>

// The seventeen command buttons of the main window as the skin describes them: picture in section
// "Bitmap" of the settings profile, position in section "CtrlDim" (keys "<position>.x" and ".y"),
// tooltip in section "tooltip" of the language profile.
struct MainButton
{
    int id;
    const char* bitmapKey;
    const char* positionKey;
    const char* tipKey;
    const char* tipDefault;
};

namespace MainButtonId {
constexpr int Page1 = 104;
constexpr int Page2 = 105;
constexpr int Page3 = 106;
constexpr int Mini = 121;
constexpr int Exit = 122;
constexpr int Help = 123;
constexpr int InsertImage = 124;
constexpr int SelectDevice = 125;
constexpr int AcquireImage = 126;
constexpr int DeleteObject = 127;
constexpr int PreviewResult = 128;
constexpr int NewStory = 131;
constexpr int DelClip = 132;
constexpr int Render = 133;
constexpr int SendMail = 134;
constexpr int Bluecast = 135;
constexpr int Preference = 136;
} // namespace MainButtonId

// Every button, in the order of the table of the design.
std::span<const MainButton> MainButtons();
// The button with this id, or null.
const MainButton* FindMainButton(int id);
