#pragma once

#include "sound_source.h"

namespace video {

// The built-in test microphone (device "test"): silence with a short beep at every whole second of
// the test camera's clock (TestClockOriginUs), paced like a real device, so that a recording from the
// two test sources shows where picture and sound meet.
class TestToneSource : public SoundSource
{
public:
    bool open(QString* why) override;
    void close() override { m_open = false; }
    Read read(SoundChunk& out) override;

    // The beep: a sine tone of this pitch and length at the start of every second.
    static constexpr int kBeepHz = 1000;
    static constexpr int kBeepMs = 100;
    static constexpr int kBeepAmplitude = 12000;
    // Samples per chunk: 10 milliseconds.
    static constexpr int kChunk = kSoundRate / 100;

    // The sample of the test clock's timeline, counted from its origin.
    static qint16 sampleAt(qint64 index);
    // Where beeps start in recorded sound: the indexes of loud samples after at least half a second
    // of quiet. For tests and benchmarks that check recorded files.
    static std::vector<qint64> beepStarts(const std::vector<qint16>& sound, int rate);

private:
    bool m_open = false;
    qint64 m_next = 0; // the next sample's index on the test clock's timeline
};

} // namespace video
