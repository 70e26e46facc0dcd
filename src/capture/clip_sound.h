#pragma once

#include "sound_pacer.h"
#include "sound_reader.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class QAudioSink;

// The sound of the clip the clip view plays, heard through the desktop's default sound output while
// the pictures play. It always starts at the pictures' position, so pausing, stepping or stopping
// simply ends it and the next play begins it again where the pictures are. While it plays, it is
// written a little at a time and kept from falling behind the pictures (see SoundPacer), so an output that
// starts late, stalls or keeps its own time is heard with the pictures all the same. Without a sound
// output, or for a clip without sound, the pictures play silently and nothing is said.
class ClipSound
{
public:
    // A clip's sound from a time on, as it is written to the sound output: 16-bit stereo at kRate.
    class Stream : public QIODevice
    {
    public:
        static constexpr int kRate = 44100;
        // False (with why) when the file has no sound that can be read.
        bool open(const QString& path, qint64 fromUs, QString* why);
        // Passes over `frames` stereo pairs unheard.
        void skip(qint64 frames);
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        render::SoundReader m_reader;
    };

    ClipSound();
    ~ClipSound();
    ClipSound(const ClipSound&) = delete;
    ClipSound& operator=(const ClipSound&) = delete;

    // Starts the clip's sound at fromUs (ending any before it); true when it is heard.
    bool play(const QString& path, qint64 fromUs);
    void stop();
    bool isPlaying() const { return m_sink != nullptr; }

private:
    // Writes what the output takes now, as the pacer plans it.
    void feed();

    std::unique_ptr<Stream> m_stream;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_output = nullptr; // the sink's own device, written to while it plays
    QTimer m_feeder;
    QElapsedTimer m_clock; // the pictures' clock: play began when the sound did
    std::optional<SoundPacer> m_pacer;
    std::vector<std::int16_t> m_samples;
};
