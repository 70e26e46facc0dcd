#pragma once

#include <Qt>

#include <cstdint>

// The key and mouse-key codes that glyph events carry: the values of the original window messages, so
// that handlers compare against the numbers they were written with.

// Mouse-key flags of a mouse event.
constexpr std::uint32_t MK_LBUTTON = 0x0001;
constexpr std::uint32_t MK_RBUTTON = 0x0002;
constexpr std::uint32_t MK_SHIFT = 0x0004;
constexpr std::uint32_t MK_CONTROL = 0x0008;
constexpr std::uint32_t MK_MBUTTON = 0x0010;

// Virtual key codes used by the toolkit itself.
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;

// The mouse-key flags for the buttons held and the modifiers pressed.
std::uint32_t MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The virtual key code of a Qt key: letters and digits as their upper-case character, the arrows,
// editing, function and modifier keys as the platform numbers them; 0 for a key without one.
int VirtualKeyFromQt(int qtKey);
