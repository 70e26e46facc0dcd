#pragma once

#include <QString>
#include <QtGlobal>

// What the clip view asks of the panel that owns it (the preview): the position slider, the one-line
// indicator, the shown clip's marks, and the hand-over of recordings and camera snapshots.
class ClipView_owner
{
public:
    virtual ~ClipView_owner() = default;

    // A new position of the shown video; from the playback poll when fromPlayback.
    virtual void set_position(quint32 frame, bool fromPlayback) = 0;
    // The slider's marks (normalised by the slider).
    virtual void set_marks(int markIn, int markOut) = 0;
    virtual void set_mark_in(int markIn) = 0;
    virtual void set_mark_out(int markOut) = 0;
    // The shown video clip's marks; false when no video clip is shown.
    virtual bool clip_marks(int* markIn, int* markOut) const = 0;
    virtual void set_clip_marks(int markIn, int markOut) = 0;
    virtual void enable_slider() = 0;
    virtual void disable_slider() = 0;
    virtual void reset_slider() = 0;
    virtual void indicator_text(const QString& text) = 0;
    // The camera asked for a picture: run the snapshot action.
    virtual void camera_snapshot() = 0;
    // A recording began; a recording ended with this many frames in this file (0: nothing recorded and
    // no file).
    virtual void recording_begun() = 0;
    virtual void recording_ended(int frames, const QString& file) = 0;
    // The frame count of the shown video is known now (it is counted on a worker thread when only
    // decoding the whole file can tell).
    virtual void frame_count_known() {}
};
