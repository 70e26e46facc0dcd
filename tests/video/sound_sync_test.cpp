// A recording from the two test sources, measured in the file: the test camera's clock is read from
// each picture, the test microphone's beeps are found in the sound, and every beep must sit on the
// first frame of its second (within one frame).
#include "capture_engine.h"
#include "movie_facts.h"
#include "test_pattern.h"
#include "test_sync_check.h"
#include "test_tone_source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace video;

namespace {

// Counts only ended recordings and sound problems; the counters are atomic so the polling loops
// can read them while the engine's callbacks update them.
struct Events : CaptureEngine::Listener
{
    std::atomic<int> ended{0};
    std::atomic<int> soundProblems{0};
    void onPictureReady() override {}
    void onStateChanged() override {}
    void onRecordingBegan() override {}
    void onRecordingEnded(const RecordStats&, RecordEnd, const QString&) override { ++ended; }
    void onSoundProblem(const QString&) override { ++soundProblems; }
};

// Checks c every 5 ms and returns true as soon as it holds, or false once ms have passed without
// it holding.
template <typename Condition> bool waitUntil(Condition c, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!c()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(SoundSync, EveryBeepIsOnTheFirstFrameOfItsSecond)
{
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.avi"));
    Events events;
    CaptureEngine engine(&events, QSize(352, 288));
    engine.setDevice(QStringLiteral("test"));
    engine.setSoundDevice(QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return engine.state() == SourceState::Live; }, 5000));
    constexpr int kRate = 30;
    // Test-clock time in milliseconds just before the recording starts.
    const qint64 startClockMs = (steadyMicros() - TestClockOriginUs()) / 1000;
    QString why;
    // A limit of 4 * kRate = 120 frames, four seconds at 30 fps; the engine stops by itself, hence
    // the wait for the end event.
    ASSERT_TRUE(engine.startRecording(path, kRate, 4 * kRate, &why)) << why.toStdString();
    ASSERT_TRUE(waitUntil([&] { return events.ended == 1; }, 15000));
    EXPECT_EQ(events.soundProblems, 0);
    const RecordStats stats = engine.recordStats();
    EXPECT_EQ(stats.written, 4 * kRate);
    EXPECT_EQ(stats.dropped, 0);

    const MovieFacts m = MovieFacts::read(path);
    ASSERT_EQ(m.frames.size(), 4 * kRate);
    ASSERT_EQ(m.soundRate, kSoundRate);
    // Four seconds of first-channel samples at kSoundRate, counted exactly.
    EXPECT_EQ(qint64(m.sound.size()), qint64(4) * kSoundRate);

    const SyncMeasure sync = MeasureTestSync(path, startClockMs + 200);
    ASSERT_TRUE(sync.ok) << sync.why.toStdString();
    EXPECT_EQ(sync.frames, 4 * kRate);
    // Four seconds of frames must show at least three second boundaries.
    ASSERT_GE(sync.secondStarts.size(), 3u);
    // A beep may fall in the last frame's time, after which no new second is shown.
    EXPECT_GE(sync.beeps.size(), sync.secondStarts.size());
    // The allowed distance is one frame, 1/30 s or about 33 ms.
    for (std::size_t i = 0; i < sync.secondStarts.size(); ++i)
        EXPECT_LE(std::abs(sync.distances[i]), 1.0 / kRate)
            << "second " << i << ": picture at " << sync.secondStarts[i] << " s, beep "
            << sync.distances[i] * 1000 << " ms from it";
}

// An absent ALSA card is reported once through onSoundProblem, while the video is still recorded,
// with no sound stream.
TEST(SoundSync, AMicrophoneThatIsNotThereLeavesPicturesAlone)
{
    av_log_set_level(AV_LOG_QUIET);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("silent.avi"));
    Events events;
    CaptureEngine engine(&events, QSize(352, 288));
    engine.setDevice(QStringLiteral("test"));
    engine.setSoundDevice(QStringLiteral("alsa:no-such-card-here"));
    ASSERT_TRUE(waitUntil([&] { return engine.state() == SourceState::Live; }, 5000));
    QString why;
    // 10 frames at 10 fps.
    ASSERT_TRUE(engine.startRecording(path, 10, 10, &why)) << why.toStdString();
    ASSERT_TRUE(waitUntil([&] { return events.ended == 1; }, 10000));
    EXPECT_EQ(events.soundProblems, 1);
    const MovieFacts m = MovieFacts::read(path);
    EXPECT_EQ(m.frames.size(), 10);
    // A soundRate of 0 means the file holds no PCM S16LE sound stream.
    EXPECT_EQ(m.soundRate, 0);
}

// The meter's level, read as the preview reads it, is loud just after each whole second of the test
// clock (the beep) and quiet in the second's latter half, live and while recording.
TEST(SoundSync, TheLevelFollowsTheBeeps)
{
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    Events events;
    CaptureEngine engine(&events, QSize(352, 288));
    engine.setDevice(QStringLiteral("test"));
    engine.setSoundDevice(QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return engine.state() == SourceState::Live; }, 5000));
    // Live: the meter shows the microphone before any recording.
    EXPECT_TRUE(waitUntil([&] { return engine.soundLevel() > TestToneSource::kBeepAmplitude / 2; }, 2000));
    QString why;
    // A frame limit of 0 here; the recording runs until stopRecording below.
    ASSERT_TRUE(engine.startRecording(dir.filePath(QStringLiteral("level.avi")), 30, 0, &why))
        << why.toStdString();
    int loudAfterSecond = 0, quietLate = 0, loudLate = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2600);
    while (std::chrono::steady_clock::now() < end) {
        const int level = engine.soundLevel();
        // Position within the current second of the test clock, 0 to 999 ms.
        const qint64 phaseMs = (steadyMicros() - TestClockOriginUs()) / 1000 % 1000;
        if (phaseMs < 200 && level > TestToneSource::kBeepAmplitude / 2) ++loudAfterSecond;
        // Samples from 200 to 550 ms and from 950 ms on are not counted, leaving room for the beep
        // to rise and decay. A level of -1 counts as loud here.
        if (phaseMs >= 550 && phaseMs < 950) (level >= 0 && level < 300 ? quietLate : loudLate)++;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    engine.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return events.ended == 1; }, 5000));
    EXPECT_GT(loudAfterSecond, 0);
    EXPECT_GT(quietLate, 0);
    EXPECT_EQ(loudLate, 0);
    engine.setSoundDevice(QString());
    // With no sound device, the meter reports -1.
    EXPECT_EQ(engine.soundLevel(), -1);
}

// Going by these checks, NextSoundLevel takes the peak absolute sample, clamps -32768 to 32767,
// gives 0 from -1 with no samples, and decays: 30 silent blocks of 480 samples bring 20000 below
// 300, while one quiet sample after 20000 keeps it above 10000.
TEST(SoundSync, TheLevelHoldsItsPeakAndFalls)
{
    EXPECT_EQ(NextSoundLevel(0, {0, -20000, 300}), 20000);
    EXPECT_EQ(NextSoundLevel(-1, {}), 0);
    EXPECT_EQ(NextSoundLevel(0, {-32768}), 32767);
    int level = 20000;
    for (int i = 0; i < 30; ++i) level = NextSoundLevel(level, std::vector<qint16>(480, 0));
    EXPECT_LT(level, 300);
    EXPECT_GT(NextSoundLevel(20000, {100}), 10000);
}
