#pragma once

#include "action.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

class CBmpButton;
class CaptureWindow;
class Preview;
class Preview_callback;
class QWidget;
class UI_updater;

// The ten transport buttons under the preview picture and the actions behind them: record, back to
// the live picture, play, pause, stop, one frame back or on, mark-in, mark-out and snapshot. At every
// idle pass it shows and enables the buttons for the clip view's state, and it turns a finished
// recording or a snapshot into a new file of the result pool, announced to the main window.
class PreviewActions
{
public:
    static constexpr int kRecordId = 111;
    static constexpr int kPlayId = 112;
    static constexpr int kPauseId = 113;
    static constexpr int kStopId = 114;
    static constexpr int kForwardId = 115;
    static constexpr int kBackwardId = 116;
    static constexpr int kMarkinId = 117;
    static constexpr int kMarkoutId = 118;
    static constexpr int kSnapshotId = 119;
    static constexpr int kBackToRecordId = 137;

    // Messages to the main window, carrying the new file's path.
    static constexpr int kRecordedMessage = 0x40D;
    static constexpr int kSnapshotMessage = 0x410;

    // What the buttons depend on, read from the clip view at each update.
    struct State
    {
        bool rec = false;     // a recording was started here and has not ended
        bool cam = false;     // the capture window exists
        bool loaded = false;  // a video is loaded
        bool img = false;     // a still image is shown
        bool running = false; // the capture library reports a recording
        bool playing = false;
        bool fin = false; // close when finished
        bool stp = false; // close when stopped
        quint32 pos = 0;
        quint32 count = 0; // frames of the loaded video
    };
    // What update() makes of them.
    struct Buttons
    {
        bool showPlay, showPause, enablePlay, enablePause, showRecord, showBackToRecord, enableRecord,
            enableBackToRecord, enableStop, enableBackward, enableForward, enableMarkin, enableMarkout,
            enableSnapshot;
        bool operator==(const Buttons&) const = default;
    };
    static Buttons decide(const State& state);

    // Makes the ten buttons on the preview window, each with its own callback, and their updaters.
    // Raises Error "PreviewActions(), cannot init preview actions." when a button cannot be made.
    PreviewActions(QWidget* previewWindow, Preview* preview);
    ~PreviewActions();
    PreviewActions(const PreviewActions&) = delete;
    PreviewActions& operator=(const PreviewActions&) = delete;

    // Shows and enables the buttons for the clip view's present state.
    void update();
    State current_state() const;

    void playing_ended() {}
    void recording_begun()
    {
        m_recording = true;
        m_awaitingEnd = true;
    }
    // The capture library's end notice: moves the recorded file into the result pool under the next
    // video name and announces it. frames is what the notice reports (0: nothing recorded, no file).
    void recording_ended(int frames, const QString& recordedFile);
    // The recording flag of the update table: set by Record, cleared by Stop and by the end notice.
    bool is_recording() const { return m_recording; }
    void clear_recording() { m_recording = false; }
    // A capture was started and its end notice (with the hand-over of the file) has not come yet. Stop
    // clears is_recording() at once; this stays set until the file has been handed over.
    bool awaiting_recording() const { return m_awaitingEnd; }

    // The action behind a button id; null for another id.
    Action* action_for(int controlId) const;
    CBmpButton* button(int controlId) const;
    Preview_callback* callback(int controlId) const;
    Preview* preview() const { return m_preview; }

    class BackRecordAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class RecordAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class PlayAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class PauseAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class StopAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class BackwardAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class ForwardAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class MarkinAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class MarkoutAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };
    class SnapshotAct : public Action
    {
    public:
        int execute(Preview_callback* context) override;
    };

private:
    // Button slots, in the order of the fields.
    enum Slot
    {
        BackToRecord,
        Record,
        Play,
        Pause,
        Stop,
        Backward,
        Forward,
        Markin,
        Markout,
        Snapshot,
        kSlots
    };
    static int SlotOf(int controlId);
    void create_buttons(QWidget* previewWindow);

    CaptureWindow* m_captureWindow = nullptr;
    bool m_recording = false;
    bool m_awaitingEnd = false;
    Preview* m_preview;
    std::array<CBmpButton*, kSlots> m_buttons{};
    std::array<Preview_callback*, kSlots> m_callbacks{};
    // Enable updaters: Stop, Pause, Play, BackToRecord, Record, Backward, Forward, Markin, Markout, Snapshot.
    std::array<std::unique_ptr<UI_updater>, kSlots> m_enablers;
    // Show updaters: Record, BackToRecord, Play, Pause.
    std::unique_ptr<UI_updater> m_showRecord, m_showBackToRecord, m_showPlay, m_showPause;
    std::array<std::unique_ptr<Action>, kSlots> m_actions;
};
