#pragma once

#include "ctwain.h"
#include "main_availability.h"
#include "main_progress.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class Btn_callback;
class Main_output_host;
class CBmpButton;
class ClipObj;
class QSessionManager;
class Pool_page;
class Preview;
class Storyboard;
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
    Storyboard* storyboard() const { return m_storyboard; }
    // One of the seventeen buttons by its control id, or null.
    CBmpButton* button(int id) const;

    // A new file for a pool: 0x40D a recording (video pool), 0x410 a snapshot (image pool), 0x409 a
    // movie (result pool). Within the pool's size limit the file becomes the pool's first clip and its
    // page the current page.
    void add_new_file(int message, const QString& path);
    // Files the user brings in (dropped, or chosen to insert), whatever their format: pictures become
    // new bitmaps in the image pool, movies join the video pool, in the order given and without the
    // pools' limits; one message names every file that was refused.
    void take_files(const QStringList& paths);
    // The close path (the exit button's close request): temporary files, the preview stopped, the
    // storyboard's question about an unrendered project (Cancel keeps the program running), then the
    // window closes and the application ends. True when the window closed.
    bool close_request();
    // The window system's close command: refused while recording, playing or busy; with an empty
    // storyboard the user confirms. True when the close path ran.
    bool system_close();
    // The desktop session ends (log-off, shutdown): it is never refused, and asks nothing; the
    // recording is handed over, the pools are written and the temporary files go, so the session's
    // end loses nothing.
    void session_ending();

    // The commands of the buttons, each also reached by its message.
    void insert_image();
    void delete_object();
    void new_story();
    void delete_clip();
    void render();
    // The send mail button: renders first when the storyboard needs it, then mails the movie.
    void send_mail();
    // Hands a file to the mail delivery (message 0x407).
    void send_file(const QString& path);
    void select_device();
    void acquire_image();
    void preferences();
    void preview_result();
    void return_to_bluecast();

    // The file the send mail command would mail: none for an empty storyboard, the clip's own file for
    // one whole untrimmed video, else the rendered movie. *renderNeeded when a render must come first.
    QString output_file(bool* renderNeeded) const;

    // What the availability of the buttons depends on, read from the children now.
    MainAvailability::State availability_state() const;

    bool busy() const { return m_progress.busy(); }
    bool twain_chosen() const { return m_twainChosen; }
    bool leaving() const { return m_leaving; }
    bool updates_ready() const { return m_updatesReady; }
    const QString& last_status() const { return m_progress.last_status(); }
    // The file most recently handed to a mail client.
    QString last_mailed() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Each image the TWAIN source transfers: a new file of the image pool.
    void ReceiveImage(PackedDib dib) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class Main_output_host;

    struct ReleaseCallback
    {
        void operator()(Btn_callback* callback) const;
    };

    bool OnCreate();
    // Loads the window's pictures; on failure `failure` names the file at fault.
    bool load_bmp_files(QString* failure);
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

    bool handle_message(int message, qintptr wParam, qintptr lParam, const QString& text);
    // Takes back into the pools what an earlier session left outside them, telling the user.
    void recover_clips();
    bool stop_preview();
    bool preview_quiet() const;
    // The pool's limit reached: says so and gives true.
    bool pool_full(int page) const;
    void indicator_text(const QString& text);
    // The storyboard's side of the commands. story_query: the question about an unrendered project
    // (Yes renders), then the storyboard emptied; false when the user cancelled.
    bool story_query(bool mayCancel);
    // The storyboard's inputs of the availability: has clips, highlighted clip, one whole video.
    void story_state(MainAvailability::State* state) const;
    void story_idle_update();
    void story_unhighlight();
    // Plays a movie of a pool in the clip view, which closes it when it ends or is stopped.
    void play_movie(const ClipObj& clip);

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
    Storyboard* m_storyboard = nullptr; // child window, deleted after the buttons

    std::unique_ptr<Btn_callback, ReleaseCallback> m_callback;
    bool m_tooltips = false;
    std::map<int, std::unique_ptr<UI_updater>> m_updaters; // by button id

    MainProgress m_progress;
    bool m_twainChosen = false;
    bool m_updatesReady = false;
    bool m_closing = false;
    bool m_leaving = false; // returning to the companion program: the close path asks nothing
    // The movie the preview result command plays: the main window's own copy of the pool's clip, so
    // a clip deleted from its pool meanwhile is never reached through the preview.
    std::unique_ptr<ClipObj> m_previewed;
    // Packing and mailing reach the window through it; it keeps the file mailed last.
    std::unique_ptr<Main_output_host> m_output;
};
