#pragma once

#include "ffmpeg_ptr.h"
#include "sound_source.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace video {

// A microphone through libavdevice: PulseAudio (or PipeWire's PulseAudio server) with the "pulse"
// input, or ALSA with the "alsa" input. Samples come in our format, converted when the device gives
// another rate or channel count.
class DeviceSoundSource : public SoundSource
{
public:
    struct Candidate
    {
        QString format; // "pulse" or "alsa"
        QString device; // "default" or a source's name
    };
    // The candidates are tried in order when opening: "auto" is PulseAudio's default source, then
    // ALSA's default device.
    explicit DeviceSoundSource(QList<Candidate> candidates) : m_candidates(std::move(candidates)) {}
    ~DeviceSoundSource() override { close(); }

    bool open(QString* why) override;
    void close() override;
    Read read(SoundChunk& out) override;

private:
    bool openOne(const Candidate& c, QString* why);
    bool convert(const AVPacket* packet, std::vector<qint16>& out);

    QList<Candidate> m_candidates;
    av::InputFormatPtr m_input;
    int m_stream = -1;
    int m_inRate = 0;
    int m_inChannels = 0;
    SwrContext* m_resampler = nullptr; // null when the device gives our format as it is
};

} // namespace video
