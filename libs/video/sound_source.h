#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace video {

// Sound is recorded as 16-bit signed samples, one channel, at this rate.
constexpr int kSoundRate = 48000;
constexpr int kSoundChannels = 1;
constexpr int kSoundBytesPerSecond = kSoundRate * kSoundChannels * 2;

// A run of samples as a sound source delivers it.
struct SoundChunk
{
    std::vector<qint16> samples;
    qint64 timeUs = 0; // steady clock, microseconds: when the first sample was taken
};

// A microphone: opened once per recording, read on the sound thread.
class SoundSource
{
public:
    enum class Read
    {
        Chunk,
        Again,
        Lost
    };

    virtual ~SoundSource() = default;
    // False with a reason when the device is not there, busy or cannot give our format.
    virtual bool open(QString* why) = 0;
    virtual void close() = 0;
    // Waits at most a few tens of milliseconds for the next samples: Again when there are none yet,
    // Lost when the device went away.
    virtual Read read(SoundChunk& out) = 0;
};

// A microphone as the device dialog lists it.
struct MicrophoneInfo
{
    QString device; // what the settings hold: "test", "pulse:NAME", "alsa:NAME"
    QString name;   // for people
};

// The sound sources a setting can name: "test" (beeps on the test camera's clock), "pulse" or
// "pulse:SOURCE" (PulseAudio or PipeWire), "alsa" or "alsa:DEVICE". Null for anything else.
std::unique_ptr<SoundSource> MakeSoundSource(const QString& device);

// The microphone a setting names: "auto" (or empty) is the desktop's default microphone (PulseAudio
// or PipeWire when a server answers, else ALSA's "default"), "none" none, anything else as it stands.
// Empty when it names none.
QString ResolveSoundDevice(const QString& setting);

// The microphones found: the PulseAudio sources when a server answers, ALSA's default, and the test
// source. Never blocks for long.
QList<MicrophoneInfo> ListMicrophones();

} // namespace video
