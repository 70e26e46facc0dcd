#pragma once

#include "ccallback.h"
#include "cimage.h"

#include <QByteArray>
#include <QDateTime>
#include <QPixmap>
#include <QStringList>

#include <memory>

class ClipObj;
class ClipPool;
class Serializer;

// One of the three pool pages (videos, images, finished movies): a shaped, skinned child of the main
// window holding one pool frame. It fills its pool from its pool file when it is built and writes the
// file back when it goes; the rest of the program inserts new clips and reaches the current clip here.
class Pool_page : public CImage
{
    Q_OBJECT

public:
    static constexpr int kVideoPage = 101;
    static constexpr int kImagePage = 102;
    static constexpr int kResultPage = 103;

    // Builds the page (id 101, 102 or 103) on parent and loads its pool file; raises Error
    // ("Pool_page()") when the page window cannot be built, or the frame's Error.
    Pool_page(QWidget* parent, int id);
    // Writes the pool file.
    ~Pool_page() override;

    bool is_visible() const { return isVisible(); }

    // Put a new clip for the file at the front of the pool, highlighted, with the view at the top.
    // False (after a message) when the file cannot be opened.
    bool insert_image(const QString& path);
    bool insert_video(const QString& path);
    bool insert_exe(const QString& path);
    // Removes and destroys the current clip, or asks the user to select one first.
    void remove_current();
    // Asks the user whether to delete the current clip (refused while it is on the storyboard).
    void delete_current();
    ClipObj* current_item() const;
    int count() const;
    void update_navigation();
    // The idle update of the frame's controls (see ClipPool::update_controls).
    void update_controls(bool clip_view_playing);

    // Fills the pool from the pool file. A file written for another place or another clip database
    // version, an empty or damaged file, or one with records the pool leaves out, is reported in one
    // message and kept beside as "<name>.rejected"; the pool holds what could be read. A missing file
    // is the first start and says nothing.
    void load_pool();
    // Replaces the pool file atomically; a failure keeps the former file, is reported in the error
    // sink and by a message, and gives false.
    bool save_pool();
    // Writes the pool file when the pool no longer matches it (run at every idle pass, so the file
    // follows each change). A write that failed is tried again only after the pool changes again.
    void save_if_changed();

    // What the last load_pool found: the pool file's time (invalid when there was no file), and
    // whether the file was read whole, every record taken into the pool.
    QDateTime loaded_file_time() const { return m_loadedTime; }
    bool loaded_whole() const { return m_loadedWhole; }
    // The files of the pool's clips, front first.
    QStringList clip_paths() const;

    // The pool file: the module directory and "VideoPool.dat", "ImagePool.dat" or "ResultPool.dat".
    QString pool_path() const;
    static QString pool_file_name(int id);
    ClipPool* pool() const { return m_frame; }

private:
    bool make_window(QWidget* parent, const QString& bitmapKey, int id);
    template <class Clip> bool insert_clip(const QString& path);
    // Copies a pool file the program will not use beside it, so the exit cannot destroy it; the name
    // of the copy.
    QString keep_rejected(const QString& path) const;
    // The pool file's bytes for the pool as it is (without writing them anywhere).
    QByteArray pool_state() const;
    void write_pool(Serializer& out) const;

    QPixmap m_page;
    QPixmap m_mask;
    ClipPool* m_frame = nullptr; // child window
    int m_id = 0;
    bool m_save_failure_shown = false;
    QDateTime m_loadedTime;
    bool m_loadedWhole = true;
    QByteArray m_savedState;  // what the pool file holds, as far as this page knows
    QByteArray m_failedState; // a state whose writing failed
};

// The callback every page window carries; it reacts to nothing.
class Page_callback : public CCallback
{
public:
    explicit Page_callback(Pool_page* page) : m_page(page) {}
    Pool_page* page() const { return m_page; }

private:
    Pool_page* m_page;
};
