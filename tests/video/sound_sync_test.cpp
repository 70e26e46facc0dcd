// A recording from the two test sources, measured in the file: the test camera's clock is read from
// each picture, the test microphone's beeps are found in the sound, and every beep must sit on the
// first frame of its second (within one frame).
#include "capture_engine.h"
#include "movie_facts.h"
#include "test_pattern.h"
#include "test_tone_source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace video;

namespace {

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

template <typename Condition> bool waitUntil(Condition c, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!c()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// How far the picture's clock area is from the test pattern drawn for clockMs (sum of grey-level
// differences; JPEG leaves a little everywhere, a wrong digit a lot).
qint64 ClockDistance(const QImage& picture, qint64 clockMs)
{
    const QImage expected = TestPattern::image(picture.width(), picture.height(), clockMs);
    const QRect box = TestPattern::clockBox(picture.width(), picture.height());
    qint64 sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            sum += std::abs(qGray(picture.pixel(x, y)) - qGray(expected.pixel(x, y)));
    }
    return sum;
}

// The clock a picture shows, to the hundredth, searched around a guess.
qint64 ReadClock(const QImage& picture, qint64 guessMs, qint64 spanMs)
{
    qint64 best = -1, bestDistance = 0;
    for (qint64 ms = std::max<qint64>(0, (guessMs - spanMs) / 10 * 10); ms <= guessMs + spanMs; ms += 10) {
        const qint64 d = ClockDistance(picture, ms);
        if (best < 0 || d < bestDistance) best = ms, bestDistance = d;
    }
    return best;
}

// The sample indexes where a beep starts: loud after at least half a second of silence.
std::vector<qint64> BeepStarts(const std::vector<qint16>& sound, int rate)
{
    std::vector<qint64> starts;
    qint64 quietSince = -rate; // a beep at the very start counts too
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(int(sound[i])) < 2000) continue;
        if (qint64(i) - quietSince >= rate / 2) starts.push_back(qint64(i));
        quietSince = qint64(i);
    }
    return starts;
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
    const qint64 startClockMs = (steadyMicros() - TestClockOriginUs()) / 1000;
    QString why;
    ASSERT_TRUE(engine.startRecording(path, kRate, 4 * kRate, &why)) << why.toStdString();
    ASSERT_TRUE(waitUntil([&] { return events.ended == 1; }, 15000));
    EXPECT_EQ(events.soundProblems, 0);
    const RecordStats stats = engine.recordStats();
    EXPECT_EQ(stats.written, 4 * kRate);
    EXPECT_EQ(stats.dropped, 0);

    const MovieFacts m = MovieFacts::read(path);
    ASSERT_EQ(m.frames.size(), 4 * kRate);
    ASSERT_EQ(m.soundRate, kSoundRate);
    EXPECT_EQ(qint64(m.sound.size()), qint64(4) * kSoundRate);

    // The frames where the clock's second changes, in the file's time (seconds).
    std::vector<double> secondStarts;
    qint64 clock = ReadClock(decodeJpeg(m.frames[0]), startClockMs + 200, 400);
    for (int f = 1; f < m.frames.size(); ++f) {
        const qint64 next = ReadClock(decodeJpeg(m.frames[f]), clock + 1000 / kRate, 60);
        if (next / 1000 != clock / 1000) secondStarts.push_back(double(f) / kRate);
        clock = next;
    }
    const std::vector<qint64> beeps = BeepStarts(m.sound, m.soundRate);
    ASSERT_GE(secondStarts.size(), 3u);
    // A beep may fall in the last frame's time, after which no new second is shown.
    ASSERT_GE(beeps.size(), secondStarts.size());
    for (std::size_t i = 0; i < secondStarts.size(); ++i) {
        const double beep = double(beeps[i]) / m.soundRate;
        EXPECT_LE(std::abs(beep - secondStarts[i]), 1.0 / kRate)
            << "second " << i << ": picture at " << secondStarts[i] << " s, beep at " << beep << " s";
    }
}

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
    ASSERT_TRUE(engine.startRecording(path, 10, 10, &why)) << why.toStdString();
    ASSERT_TRUE(waitUntil([&] { return events.ended == 1; }, 10000));
    EXPECT_EQ(events.soundProblems, 1);
    const MovieFacts m = MovieFacts::read(path);
    EXPECT_EQ(m.frames.size(), 10);
    EXPECT_EQ(m.soundRate, 0);
}
