#pragma once

#include "clip_view_owner.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AviObj;
class ClipObj;
class ClipView;
class Clip_indicator;
class Clip_slider;
class PreviewActions;

// The preview panel of the main window: the picture (ClipView), the ten transport buttons
// (PreviewActions), the position slider of the shown clip and a one-line indicator for state words,
// times and sizes. It remembers which clip is shown and is the one way through which the storyboard and
// the main window show a clip, move the position and put text into the indicator.
class Preview : public QWidget, public ClipView_owner
{
    Q_OBJECT

public:
    static constexpr int kId = 109;

    // What the main window lends the preview.
    struct Host
    {
        // Receives the new files (0x40D recording, 0x410 snapshot); null: the preview's top-level window.
        QPointer<QObject> mainWindow;
        // Clips in the video and image pools, checked against "Pool param"/"Video.max" and "Image.max"
        // before Record and Snapshot; null: no limit is checked.
        std::function<int()> videoPoolCount;
        std::function<int()> imagePoolCount;
        // The storyboard's unhighlight, run by Back to record mode; it must make the preview deselect.
        // Null: the preview deselects by itself.
        std::function<void()> unhighlight;
    };

    // Makes the window at CtrlDim "Preview.x/.y", sized by its "Preview" picture, and its four children
    // (indicator, buttons, slider, clip view). Raises Error when it cannot.
    explicit Preview(QWidget* parent);
    ~Preview() override;

    void set_host(Host host) { m_host = std::move(host); }
    const Host& host() const { return m_host; }
    // Where new files are announced.
    QObject* main_window() const;

    // Shows a video or image clip (not owned: the pool or storyboard keeps it alive until deselect).
    // The clip already shown is not reopened. True when the clip is shown.
    bool select_clip(ClipObj* clip);
    // Forgets the clip, drops the image and closes the playback session; true when both went well.
    bool deselect();
    ClipObj* current_clip() const { return m_current; }

    // A new position of the shown video. From the playback poll, reaching the clip's mark-out ends
    // playing and returns to mark-in.
    void set_position(quint32 frame, bool fromPlayback) override;
    void seek(quint32 frame);

    // The slider's marks, normalised.
    void set_marks(int markIn, int markOut) override;
    void set_mark_in(int markIn) override;
    void set_mark_out(int markOut) override;
    // The current video clip's marks; false (and nothing written) without one.
    bool clip_marks(int* markIn, int* markOut) const override;
    void set_clip_marks(int markIn, int markOut) override;
    void enable_slider() override;
    void disable_slider() override;
    void reset_slider() override;

    void indicator_text(const QString& text) override;
    bool is_loaded() const;

    // At every idle pass: the live picture switch, then the buttons.
    void idle_refresh();
    // What the Stop button does: ends a recording, or stops playing. A recording ends on the capture
    // library's thread: its file is handed over when the end notice arrives, while recording_pending().
    void stop();
    bool recording_pending() const;
    // The snapshot action, as the Snapshot button runs it (the camera's picture key too).
    void camera_snapshot() override;
    // The capture library's notices, passed on to the buttons.
    void recording_begun() override;
    void recording_ended(int frames, const QString& recordedFile) override;
    void frame_count_known() override;

    // "mm:ss" of a frame at a frame duration in microseconds. A time that is not zero counts its
    // running second (0.5 s shows 00:01), so only the very start shows 00:00.
    static QString time_text(qint64 frame, qint64 microsecondsPerFrame);

    ClipView* clip_view() const { return m_clipView; }
    PreviewActions* actions() const { return m_actions.get(); }
    Clip_slider* clip_slider() const { return m_slider; }
    Clip_indicator* clip_indicator() const { return m_indicator.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AviObj* current_video() const;
    bool shows(const ClipObj* clip) const;
    void show_marks(const AviObj& clip);

    QPixmap m_background;
    ClipView* m_clipView = nullptr;
    std::unique_ptr<PreviewActions> m_actions;
    Clip_slider* m_slider = nullptr;
    std::unique_ptr<Clip_indicator> m_indicator;
    ClipObj* m_current = nullptr;
    Host m_host;
};
