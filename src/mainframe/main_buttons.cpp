/*
 * Keeps the main window's command buttons as one fixed table, each row holding an id and its skin
 * keys; MainButtons hands out the whole table in order, and FindMainButton looks up one row by id.
 */
#include "main_buttons.h"

namespace {
using namespace MainButtonId;

// Seventeen rows, each MainButtonId used once, with fields in the order id, bitmap key, position
// key, tooltip key, tooltip default.
constexpr MainButton kButtons[] = {
    {Page1, "Pool page1 button", "Pool btn1", "pool page1", "Video Page"},
    {Page2, "Pool page2 button", "Pool btn2", "pool page2", "Image page"},
    {Page3, "Pool page3 button", "Pool btn3", "pool page3", "Result page"},
    {Mini, "Mini", "Mini", "mini", "Minimize window"},
    {Exit, "Exit", "Exit", "exit", "Exit program"},
    {Help, "Help", "Help", "help", "On-line help"},
    {InsertImage, "Insert image", "Insert image", "Insert image", "Insert an image"},
    {SelectDevice, "Select device", "Select device", "Select device", "Select a TWAIN device"},
    {AcquireImage, "Acquire image", "Acquire image", "Acquire image", "Acquire an image"},
    {DeleteObject, "Delete object", "Delete object", "Delete object", "Remove an object"},
    {PreviewResult, "Preview result", "Preview result", "Preview result", "Preview result"},
    {NewStory, "NewStory", "NewStory", "NewStory", "Create a new project"},
    {DelClip, "DelClip", "DelClip", "DelClip", "Remove clip"},
    {Render, "Render", "Render", "Render", "Render current project"},
    {SendMail, "SendMail", "SendMail", "SendMail", "Send mail"},
    {Bluecast, "Bluecast", "Bluecast", "Bluecast", "Return to Bluecast"},
    {Preference, "Preference", "Preference", "Preference", "Preference settings"},
};
} // namespace

std::span<const MainButton> MainButtons()
{
    return kButtons;
}

const MainButton* FindMainButton(int id)
{
    // A linear scan of the table; an id that is not in it, such as 101, gives null.
    for (const MainButton& b : kButtons) {
        if (b.id == id) return &b;
    }
    return nullptr;
}
