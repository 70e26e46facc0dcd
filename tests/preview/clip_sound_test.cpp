// The clip view's sound: the stream the sound output pulls starts at the pictures' time, a clip
// without sound is refused with a reason, and without a sound output the pictures play silently.
#include "capture_engine.h"
#include "clip_sound.h"
#include "test_tone_source.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace video;

namespace {

struct Events : CaptureEngine::Listener
{
    std::atomic<int> ended{0};
    void onPictureReady() override {}
    void onStateChanged() override {}
    void onRecordingBegan() override {}
    void onRecordingEnded(const RecordStats&, RecordEnd, const QString&) override { ++ended; }
};

// Two seconds from the test camera, with the test microphone's beeps or without sound.
QString Record(const QTemporaryDir& dir, const QString& name, const QString& microphone)
{
    av_log_set_level(AV_LOG_ERROR);
    Events events;
    CaptureEngine engine(&events, QSize(176, 144));
    engine.setDevice(QStringLiteral("test"));
    engine.setSoundDevice(microphone);
    for (int i = 0; i < 500 && engine.state() != SourceState::Live; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QString path = dir.filePath(name);
    QString why;
    if (!engine.startRecording(path, 30, 60, &why)) return {};
    for (int i = 0; i < 1000 && events.ended == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return events.ended ? path : QString();
}

} // namespace

TEST(ClipSound, TheStreamStartsAtThePicturesTime)
{
    QTemporaryDir dir;
    const QString path = Record(dir, QStringLiteral("beeps.avi"), QStringLiteral("test"));
    ASSERT_FALSE(path.isEmpty());
    // The recording's first beep: where it lies from the file's start.
    ClipSound::Stream whole;
    QString why;
    ASSERT_TRUE(whole.open(path, 0, &why)) << why.toStdString();
    const QByteArray all = whole.read(ClipSound::Stream::kRate * 4 * 2);
    std::vector<qint16> left;
    for (qsizetype i = 0; i + 3 < all.size(); i += 4)
        left.push_back(*reinterpret_cast<const qint16*>(all.constData() + i));
    const std::vector<qint64> starts = TestToneSource::beepStarts(left, ClipSound::Stream::kRate);
    // The first beep that begins inside the recording, not at its start.
    auto inside = std::find_if(starts.begin(), starts.end(), [](qint64 s) { return s > ClipSound::Stream::kRate / 10; });
    ASSERT_NE(inside, starts.end()) << "no beep in the recording";
    const qint64 beepUs = *inside * 1000000 / ClipSound::Stream::kRate;

    // Started 50 ms before the beep, the stream has the beep 50 ms in.
    ClipSound::Stream later;
    ASSERT_TRUE(later.open(path, beepUs - 50000, &why)) << why.toStdString();
    const QByteArray part = later.read(ClipSound::Stream::kRate * 4 / 5);
    qint64 loud = -1;
    for (qsizetype i = 0; i + 3 < part.size() && loud < 0; i += 4)
        if (std::abs(*reinterpret_cast<const qint16*>(part.constData() + i)) > TestToneSource::kBeepAmplitude / 4)
            loud = i / 4;
    ASSERT_GE(loud, 0);
    EXPECT_NEAR(double(loud) / ClipSound::Stream::kRate, 0.050, 0.002);
}

TEST(ClipSound, AClipWithoutSoundOrNoOutputPlaysSilently)
{
    QTemporaryDir dir;
    const QString path = Record(dir, QStringLiteral("silent.avi"), QString());
    ASSERT_FALSE(path.isEmpty());
    ClipSound::Stream stream;
    QString why;
    EXPECT_FALSE(stream.open(path, 0, &why));
    EXPECT_FALSE(why.isEmpty());

    int argc = 1;
    char name[] = "clip_sound_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ClipSound sound;
    EXPECT_FALSE(sound.play(path, 0));
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_FALSE(sound.play(dir.filePath(QStringLiteral("missing.avi")), 0));
    // A clip with sound is heard where there is a sound output; where there is none (as on build
    // machines) its pictures play alone.
    const QString beeps = Record(dir, QStringLiteral("beeps.avi"), QStringLiteral("test"));
    const bool output = !QMediaDevices::defaultAudioOutput().isNull();
    RecordProperty("sound_output", output ? "yes" : "no");
    EXPECT_EQ(sound.play(beeps, 500000), output);
    EXPECT_EQ(sound.isPlaying(), output);
    sound.stop();
    EXPECT_FALSE(sound.isPlaying());
}
