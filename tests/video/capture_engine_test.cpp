// The capture thread when a camera misbehaves: unplugged while recording, busy when opened, silent.
#include "capture_engine.h"
#include "movie_facts.h"
#include "test_pattern_source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace video;

namespace {

// What the fake camera does next; changed by the test while the capture thread reads.
struct CameraControl
{
    // These flags are atomic because the capture thread reads them in FakeCamera while the test
    // thread writes them.
    std::atomic<bool> busy{false};
    std::atomic<bool> unplugged{false};
    std::atomic<bool> silent{false};
};

// A test-pattern camera that can be unplugged, held by another program or fall silent.
class FakeCamera : public FrameSource
{
public:
    FakeCamera(CameraControl* control, QSize size)
        : m_control(control), m_pattern(size.width(), size.height())
    {}
    bool open(int rate, SourceState* state, QString* why) override
    {
        // While busy, open fails with SourceState::Busy and a reason, as when another program
        // holds the camera.
        if (m_control->busy) {
            *state = SourceState::Busy;
            *why = QStringLiteral("busy");
            return false;
        }
        return m_pattern.open(rate, state, why);
    }
    void close() override { m_pattern.close(); }
    Read read(SourceFrame& out) override
    {
        // While unplugged, every read returns Lost.
        if (m_control->unplugged) return Read::Lost;
        // While silent, no frame ever arrives. The 5 ms sleep keeps the repeated Again answers
        // from spinning the capture thread.
        if (m_control->silent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return Read::Again;
        }
        return m_pattern.read(out);
    }
    int rate() const override { return m_pattern.rate(); }
    bool wantsReopenFor(int asked) const override { return m_pattern.wantsReopenFor(asked); }

private:
    CameraControl* m_control;
    TestPatternSource m_pattern;
};

// The rates a camera was opened at, written on the capture thread.
struct OpenedRates
{
    // Guards rates: open appends to it on the capture thread, and get copies it on the test
    // thread.
    std::mutex mutex;
    QList<int> rates;
    // Returns a copy taken under the lock, so the caller never reads the list while open is
    // appending to it.
    QList<int> get()
    {
        std::lock_guard lock(mutex);
        return rates;
    }
};

class CountingCamera : public TestPatternSource
{
public:
    CountingCamera(OpenedRates* rates, QSize size)
        : TestPatternSource(size.width(), size.height()), m_rates(rates)
    {}
    // Records each rate the engine asks for, then opens the test pattern as usual.
    bool open(int rate, SourceState* state, QString* why) override
    {
        {
            std::lock_guard lock(m_rates->mutex);
            m_rates->rates.append(rate);
        }
        return TestPatternSource::open(rate, state, why);
    }

private:
    OpenedRates* m_rates;
};

struct Events : CaptureEngine::Listener
{
    // Engine callbacks write these counters and the tests poll them. endedFrames starts at -1 so
    // that a missing end is easy to tell apart from zero frames.
    std::atomic<int> pictures{0}, began{0}, ended{0}, endedFrames{-1};
    std::atomic<RecordEnd> reason{RecordEnd::Stopped};
    void onPictureReady() override { ++pictures; }
    void onStateChanged() override {}
    void onRecordingBegan() override { ++began; }
    void onRecordingEnded(const RecordStats& s, RecordEnd r, const QString&) override
    {
        endedFrames = s.written;
        reason = r;
        ++ended;
    }
};

// Polls every 5 ms until c holds, and returns false once ms milliseconds pass without it.
template <typename Condition> bool waitUntil(Condition c, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!c()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct Rig
{
    CameraControl control;
    Events events;
    // The factory returns nullptr for an empty device name; any other name gives a FakeCamera that
    // shares this rig's control.
    CaptureEngine engine{&events, QSize(352, 288),
                         [this](const QString& device, QSize size) {
                             return device.isEmpty() ? nullptr : std::make_unique<FakeCamera>(&control, size);
                         },
                         CaptureEngine::Timing{100000, 300000}};
    // Setting a device starts the engine opening it; each test then waits for Live.
    Rig() { engine.setDevice(QStringLiteral("fake")); }
};

} // namespace

TEST(CaptureEngine, UnpluggedWhileRecordingKeepsWhatWasRecordedAndComesBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unplugged.avi"));
    Rig rig;
    ASSERT_TRUE(waitUntil([&] { return rig.engine.state() == SourceState::Live; }));
    QString why;
    ASSERT_TRUE(rig.engine.startRecording(path, 30, 0, &why));
    // Waits for at least five frames so that the file kept after the unplug has content.
    ASSERT_TRUE(waitUntil([&] { return rig.engine.recordStats().written >= 5; }));
    rig.control.unplugged = true;
    ASSERT_TRUE(waitUntil([&] { return rig.events.ended == 1; }));
    EXPECT_EQ(rig.events.reason, RecordEnd::CameraLost);
    // The engine keeps trying the camera again, so the state comes and goes between Unplugged and Live.
    EXPECT_TRUE(waitUntil([&] { return rig.engine.state() == SourceState::Unplugged; }));
    const int frames = rig.events.endedFrames;
    EXPECT_GE(frames, 5);
    // The frame count reported at the end equals the frames in the file, which shows the recording
    // was finished and kept.
    EXPECT_EQ(MovieFacts::read(path).frames.size(), frames);

    // Plugged in again: picked up by the next try.
    rig.control.unplugged = false;
    EXPECT_TRUE(waitUntil([&] { return rig.engine.state() == SourceState::Live; }));
    // Fresh pictures after Live show that the camera really delivers again.
    const int before = rig.events.pictures;
    EXPECT_TRUE(waitUntil([&] { return rig.events.pictures > before; }));
}

TEST(CaptureEngine, BusyCameraRefusesARecordingUntilItIsFree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("busy.avi"));
    Rig rig;
    rig.control.busy = true;
    // Disconnecting and connecting again makes the engine open the camera anew, and that open now
    // meets busy.
    rig.engine.setConnected(false);
    rig.engine.setConnected(true);
    ASSERT_TRUE(waitUntil([&] { return rig.engine.state() == SourceState::Busy; }));
    QString why;
    // startRecording accepts the request even while busy; the refusal arrives later as an end
    // event.
    ASSERT_TRUE(rig.engine.startRecording(path, 15, 0, &why));
    ASSERT_TRUE(waitUntil([&] { return rig.events.ended == 1; }));
    // A recording that never got a frame ends as NotStarted, with no began event and no file.
    EXPECT_EQ(rig.events.reason, RecordEnd::NotStarted);
    EXPECT_EQ(rig.events.began, 0);
    EXPECT_FALSE(QFile::exists(path));

    rig.control.busy = false;
    EXPECT_TRUE(waitUntil([&] { return rig.engine.state() == SourceState::Live; }));
}

TEST(CaptureEngine, SilentCameraEndsTheRecordingInsteadOfHanging)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("silent.avi"));
    Rig rig;
    ASSERT_TRUE(waitUntil([&] { return rig.engine.state() == SourceState::Live; }));
    QString why;
    ASSERT_TRUE(rig.engine.startRecording(path, 30, 0, &why));
    ASSERT_TRUE(waitUntil([&] { return rig.events.began == 1; }));
    // From here on, reads return Again forever, so the recording can end only through the engine's
    // own timing.
    rig.control.silent = true;
    ASSERT_TRUE(waitUntil([&] { return rig.events.ended == 1; }));
    // Silence ends the recording as CameraLost, the same as an unplug.
    EXPECT_EQ(rig.events.reason, RecordEnd::CameraLost);
    // The engine keeps trying the camera again, so the state comes and goes between Unplugged and Live.
    EXPECT_TRUE(waitUntil([&] { return rig.engine.state() == SourceState::Unplugged; }));
    EXPECT_EQ(MovieFacts::read(path).frames.size(), rig.events.endedFrames);
}

TEST(CaptureEngine, RecordsAtItsOwnRateAndGoesBackToTheLiveRate)
{
    QTemporaryDir dir;
    OpenedRates rates;
    Events events;
    // This engine is built without a Timing argument, unlike the one in Rig.
    CaptureEngine engine(&events, QSize(352, 288), [&rates](const QString& device, QSize size) {
        return device.isEmpty() ? nullptr : std::make_unique<CountingCamera>(&rates, size);
    });
    // The live picture runs at 25 frames a second, so recording at 5 needs a different open.
    engine.setLiveRate(25);
    engine.setDevice(QStringLiteral("fake"));
    ASSERT_TRUE(waitUntil([&] { return engine.state() == SourceState::Live; }));
    QString why;
    // Records at rate 5 with a limit of 3 frames, so the recording ends by itself with Limit.
    ASSERT_TRUE(engine.startRecording(dir.filePath(QStringLiteral("rate.avi")), 5, 3, &why));
    ASSERT_TRUE(waitUntil([&] { return events.ended == 1; }));
    EXPECT_EQ(events.reason, RecordEnd::Limit);
    // Waits for the third open, back at the live rate, before comparing the list.
    ASSERT_TRUE(waitUntil([&] { return engine.state() == SourceState::Live && rates.get().size() == 3; }));
    // The camera opened at 25 for live, reopened at 5 to record, and went back to 25 once the
    // recording ended.
    EXPECT_EQ(rates.get(), (QList<int>{25, 5, 25}));
}
