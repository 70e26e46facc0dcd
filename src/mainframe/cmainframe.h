#pragma once

#include "ctwain.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class Btn_callback;
class CBmpButton;
class Pool_page;
class Preview;
class UI_updater;

// The application's only top-level window: borderless, sized by the skin's main bitmap and shaped by
// its mask, with the preview, the three pool pages, the storyboard's place and seventeen bitmap
// buttons on it. Every picture, position and tooltip comes from the skin, so the skin can be replaced
// without changing the program. The buttons queue command messages to this window; it adds new
// recordings, snapshots and movies to their pools, drives the idle update of its children and takes
// everything down on the close path, the pages writing their pool files.
class CMainFrame : public QWidget, public CTwain
{
    Q_OBJECT

public:
    static constexpr int kVideoPage = 101;
    static constexpr int kImagePage = 102;
    static constexpr int kResultPage = 103;

    // Builds the window and everything on it; raises Error ("CMainFrame()") when it cannot (the user
    // has then seen why).
    CMainFrame();
    // Takes the children down in order: the pages first, each writing its pool file.
    ~CMainFrame() override;

    // Shows the page 101, 102 or 103 and the buttons of the other two; other ids do nothing.
    void select_page(int id);
    // Gives a control its tooltip.
    void add_tool(QWidget* window, const QString& text);
    // The idle pass: button availability, then the pages, then the preview.
    void idle_update();

    Pool_page* current_page() const { return m_currentPage; }
    Pool_page* video_page() const { return m_videoPage; }
    Pool_page* image_page() const { return m_imagePage; }
    Pool_page* result_page() const { return m_resultPage; }
    Pool_page* page(int id) const;
    Preview* preview() const { return m_preview; }
    // One of the seventeen buttons by its control id, or null.
    CBmpButton* button(int id) const;

    // A new file for a pool: 0x40D a recording (video pool), 0x410 a snapshot (image pool), 0x409 a
    // movie (result pool). Within the pool's size limit the file becomes the pool's first clip and its
    // page the current page.
    void add_new_file(int message, const QString& path);
    // The close path (the exit button's close request): temporary files, the preview stopped, then
    // the window closes and the application ends.
    void close_request();
    // The window system's close command: refused while recording, playing or busy; with an empty
    // storyboard the user confirms. True when the close path ran.
    bool system_close();

    bool busy() const { return m_busy; }
    bool updates_ready() const { return m_updatesReady; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct ReleaseCallback
    {
        void operator()(Btn_callback* callback) const;
    };

    bool OnCreate();
    bool load_bmp_files();
    void load_cursors();
    bool create_bc_buttons();
    bool create_sys_buttons();
    bool create_preference_buttons();
    bool create_preview();
    bool create_page_buttons();
    bool create_pages();
    bool create_pool_buttons();
    bool create_storyboard();
    bool create_story_buttons();
    bool create_buttons(std::initializer_list<int> ids, const char* failureText, const char* allocationText);
    void create_updaters();
    void register_glyph_tips();
    void destroy_buttons(std::initializer_list<int> ids);

    bool handle_message(int message, qintptr wParam, const QString& text);
    bool stop_preview();
    // The state inputs of the button availability.
    bool preview_quiet() const;

    QPixmap m_main;
    QPixmap m_mainMask;
    QPixmap m_page3Background;
    QPoint m_page3BackgroundPos;
    std::map<int, QPixmap> m_pictures;    // the buttons' strips, by control id
    std::map<int, CBmpButton*> m_buttons; // child windows, deleted in the destruction order

    Pool_page* m_currentPage = nullptr;
    Pool_page* m_videoPage = nullptr; // child windows, deleted first in the destruction order
    Pool_page* m_imagePage = nullptr;
    Pool_page* m_resultPage = nullptr;
    Preview* m_preview = nullptr;

    std::unique_ptr<Btn_callback, ReleaseCallback> m_callback;
    bool m_tooltips = false;
    std::map<int, std::unique_ptr<UI_updater>> m_updaters; // by button id

    bool m_busy = false;
    bool m_twainChosen = false;
    bool m_updatesReady = false;
    bool m_closing = false;
};
