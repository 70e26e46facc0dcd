#include "test_tone_source.h"

#include "frame_source.h"
#include "test_pattern.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace video {
namespace {

qint64 sampleTimeUs(qint64 index)
{
    return TestClockOriginUs() + index * 1000000 / kSoundRate;
}

} // namespace

qint16 TestToneSource::sampleAt(qint64 index)
{
    const qint64 inSecond = index % kSoundRate;
    if (inSecond >= qint64(kSoundRate) * kBeepMs / 1000) return 0;
    const double phase = 2 * M_PI * double(kBeepHz) * double(inSecond) / kSoundRate;
    return qint16(std::lround(kBeepAmplitude * std::sin(phase)));
}

std::vector<qint64> TestToneSource::beepStarts(const std::vector<qint16>& sound, int rate)
{
    std::vector<qint64> starts;
    qint64 quietSince = -rate; // a beep at the very start counts too
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(int(sound[i])) < kBeepAmplitude / 6) continue;
        if (qint64(i) - quietSince >= rate / 2) starts.push_back(qint64(i));
        quietSince = qint64(i);
    }
    return starts;
}

bool TestToneSource::open(QString*)
{
    // The first whole sample after now on the clock's timeline.
    const qint64 since = steadyMicros() - TestClockOriginUs();
    m_next = std::max<qint64>(0, (since * kSoundRate + 999999) / 1000000);
    m_open = true;
    return true;
}

SoundSource::Read TestToneSource::read(SoundChunk& out)
{
    if (!m_open) return Read::Lost;
    // A chunk is ready once its last sample has been "heard", as with a real device.
    const qint64 due = sampleTimeUs(m_next + kChunk);
    const qint64 now = steadyMicros();
    if (now < due) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<qint64>(due - now, 20000)));
        if (steadyMicros() < due) return Read::Again;
    }
    out.samples.resize(kChunk);
    for (int i = 0; i < kChunk; ++i)
        out.samples[size_t(i)] = sampleAt(m_next + i);
    out.timeUs = sampleTimeUs(m_next);
    m_next += kChunk;
    return Read::Chunk;
}

} // namespace video
