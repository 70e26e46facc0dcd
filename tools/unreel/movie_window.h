#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// The player's window on the X server: the movie's pictures, enlarged by a whole factor when the
// screen has room, and the keys and close button that end the movie.
class MovieWindow
{
public:
    MovieWindow() = default;
    ~MovieWindow();
    MovieWindow(const MovieWindow&) = delete;
    MovieWindow& operator=(const MovieWindow&) = delete;

    // Connects to the display ($DISPLAY). False with `why` when there is none or it cannot show
    // true colour.
    bool connect(std::string* why);
    // Opens a window for pictures of this size.
    bool open(const std::string& title, int width, int height, std::string* why);
    // Shows a picture (width x height pixels as DecodeJpegPicture makes them).
    void show(const std::uint32_t* pixels);
    // Handles waiting events; false once the user closed the window or pressed Escape or Q.
    bool pump();
    // Waits at most `milliseconds` for an event (so the process sleeps between pictures).
    void wait(int milliseconds);

    // A small window with a line of text, for a file that carries no movie; returns when the user
    // closes it, presses a key or clicks, or after `seconds`.
    void message(const std::string& title, const std::string& text, int seconds);

private:
    void createWindow(const std::string& title, int width, int height);
    void redraw();

    Display* m_display = nullptr;
    unsigned long m_window = 0;
    void* m_gc = nullptr;
    void* m_image = nullptr; // XImage
    void* m_visual = nullptr;
    unsigned long m_deleteAtom = 0;
    int m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    int m_zoom = 1;
    std::vector<std::uint32_t> m_zoomed;
    bool m_open = true;
};
