/*
 * Runs the movie's X11 window. connect picks a 24-bit TrueColor visual whose masks match the
 * pixels DecodeJpegPicture makes; open chooses a whole-number zoom and builds an XImage over
 * m_zoomed; show enlarges each picture into m_zoomed and puts it on screen; pump drains events and
 * reports whether the user has ended the movie. connect must succeed before open or message, since
 * both use m_display and m_visual. message reuses createWindow for a plain text box drawn with the
 * GC instead of an image.
 */
#include "movie_window.h"

#include <X11/keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
constexpr int kMaxZoom = 3;
} // namespace

MovieWindow::~MovieWindow()
{
    // Every other resource here was made on the display, so without one there is nothing to free.
    if (!m_display) return;
    if (m_image) {
        auto* image = static_cast<XImage*>(m_image);
        image->data = nullptr; // the pixels belong to m_zoomed
        XDestroyImage(image);
    }
    if (m_gc) XFreeGC(m_display, static_cast<GC>(m_gc));
    if (m_window) XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

bool MovieWindow::connect(std::string* why)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        if (why) *why = "cannot open the display (is DISPLAY set?)";
        return false;
    }
    XVisualInfo info;
    // Decoded pixels hold blue in the low byte and red in the third, so only these masks let them
    // reach the screen unconverted.
    if (!XMatchVisualInfo(m_display, DefaultScreen(m_display), 24, TrueColor, &info) ||
        info.red_mask != 0xff0000 || info.green_mask != 0x00ff00 || info.blue_mask != 0x0000ff) {
        if (why) *why = "the display cannot show true colour";
        return false;
    }
    m_visual = info.visual;
    m_depth = info.depth;
    return true;
}

void MovieWindow::createWindow(const std::string& title, int width, int height)
{
    const int screen = DefaultScreen(m_display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(m_display, screen);
    attributes.border_pixel = 0;
    // A window on a visual other than the root's default needs a colormap made for that visual.
    attributes.colormap =
        XCreateColormap(m_display, RootWindow(m_display, screen), static_cast<Visual*>(m_visual), AllocNone);
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask;
    m_window = XCreateWindow(m_display, RootWindow(m_display, screen), 0, 0, unsigned(width),
                             unsigned(height), 0, m_depth, InputOutput, static_cast<Visual*>(m_visual),
                             CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    XStoreName(m_display, m_window, title.c_str());
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    // _NET_WM_NAME in UTF8_STRING lets window managers show a title that XStoreName's plain string
    // may not carry.
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    XSizeHints* hints = XAllocSizeHints();
    // Equal minimum and maximum lock the size, so the window never outgrows the fixed image.
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(m_display, m_window, hints);
    XFree(hints);
    m_deleteAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {Atom(m_deleteAtom)};
    // With WM_DELETE_WINDOW registered, the close button sends a ClientMessage that pump and
    // message handle.
    XSetWMProtocols(m_display, m_window, protocols, 1);
    m_gc = XCreateGC(m_display, m_window, 0, nullptr);
    XMapRaised(m_display, m_window);
    XFlush(m_display);
}

bool MovieWindow::open(const std::string& title, int width, int height, std::string* why)
{
    m_width = width;
    m_height = height;
    // A small movie on a big screen is shown larger, by whole factors so every pixel stays sharp.
    const int screen = DefaultScreen(m_display);
    // Screen 1920x1080 and movie 320x240: 1280 / 320 = 4 and 720 / 240 = 3, so zoom 3 and a
    // 960x720 window; a movie wider than two thirds of the screen gives 0, clamped up to 1.
    const int roomX = DisplayWidth(m_display, screen) * 2 / 3 / width;
    const int roomY = DisplayHeight(m_display, screen) * 2 / 3 / height;
    m_zoom = std::clamp(std::min(roomX, roomY), 1, kMaxZoom);
    const int w = width * m_zoom;
    const int h = height * m_zoom;
    m_zoomed.assign(std::size_t(w) * h, 0);
    createWindow(title, w, h);
    // The image's data is m_zoomed itself, with a pad of 32 and a row length left for Xlib to
    // compute, so show writes straight into what XPutImage sends.
    XImage* image = XCreateImage(m_display, static_cast<Visual*>(m_visual), unsigned(m_depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(m_zoomed.data()), unsigned(w), unsigned(h), 32, 0);
    if (!image) {
        if (why) *why = "cannot make a picture for the display";
        return false;
    }
    m_image = image;
    return true;
}

void MovieWindow::show(const std::uint32_t* pixels)
{
    if (!m_image) return;
    const int w = m_width * m_zoom;
    for (int y = 0; y < m_height; ++y) {
        // Each source row fills m_zoom output rows of w pixels: zoom 2, width 320 puts source row
        // 5 at output pixel 5 * 2 * 640 = 6400.
        std::uint32_t* out = m_zoomed.data() + std::size_t(y) * m_zoom * w;
        const std::uint32_t* in = pixels + std::size_t(y) * m_width;
        if (m_zoom == 1) {
            std::memcpy(out, in, std::size_t(m_width) * 4);
            continue;
        }
        // The first output row is widened by repeating each pixel m_zoom times, then copied into
        // the remaining m_zoom - 1 rows.
        for (int x = 0; x < m_width; ++x)
            std::fill_n(out + x * m_zoom, m_zoom, in[x]);
        for (int r = 1; r < m_zoom; ++r)
            std::memcpy(out + std::size_t(r) * w, out, std::size_t(w) * 4);
    }
    redraw();
}

void MovieWindow::redraw()
{
    auto* image = static_cast<XImage*>(m_image);
    XPutImage(m_display, m_window, static_cast<GC>(m_gc), image, 0, 0, 0, 0, unsigned(image->width),
              unsigned(image->height));
    XFlush(m_display);
}

bool MovieWindow::pump()
{
    // Once m_open is false, later events are left unread and pump keeps returning false.
    while (m_open && XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        switch (event.type) {
        case Expose:
            // A count of 0 marks the last of a batch, so the picture is redrawn once per batch and
            // not before open has made its image.
            if (event.xexpose.count == 0 && m_image) redraw();
            break;
        case KeyPress: {
            // Index 0 asks for the unshifted keysym, so Q with Shift or Caps Lock still matches
            // XK_q.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Escape || key == XK_q) m_open = false;
            break;
        }
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == Atom(m_deleteAtom)) m_open = false;
            break;
        case DestroyNotify:
            m_open = false;
            break;
        default:
            break;
        }
    }
    return m_open;
}

void MovieWindow::wait(int milliseconds)
{
    // Events Xlib already queued do not show on the socket, so polling then could sleep with work
    // waiting.
    if (milliseconds <= 0 || XPending(m_display)) return;
    pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
    poll(&fd, 1, milliseconds);
}

void MovieWindow::message(const std::string& title, const std::string& text, int seconds)
{
    static const std::string hint = "Press a key or click to close.";
    // About 7 pixels per character plus a 40-pixel margin, at least 360: a 60-character line gives
    // 460.
    const int width = std::max(360, int(std::max(text.size(), hint.size())) * 7 + 40);
    createWindow(title, width, 90);
    // Dark text on a light ground, as a desktop's own message boxes look.
    XSetWindowBackground(m_display, m_window, 0xececec);
    XClearWindow(m_display, m_window);
    XSetForeground(m_display, static_cast<GC>(m_gc), 0x202020);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_open && std::chrono::steady_clock::now() < until) {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            // The window keeps no copy of the text, so both lines are drawn again after each
            // complete expose.
            if (event.type == Expose && event.xexpose.count == 0) {
                XDrawString(m_display, m_window, static_cast<GC>(m_gc), 20, 38, text.c_str(),
                            int(text.size()));
                XDrawString(m_display, m_window, static_cast<GC>(m_gc), 20, 64, hint.c_str(),
                            int(hint.size()));
            } else if (event.type == KeyPress || event.type == ButtonPress || event.type == DestroyNotify ||
                       (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == Atom(m_deleteAtom))) {
                m_open = false;
            }
        }
        XFlush(m_display);
        // Waking at least every 100 ms keeps the deadline to within about a tenth of a second.
        wait(100);
    }
}
