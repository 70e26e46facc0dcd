#pragma once

#include "sound_reader.h"

#include <QIODevice>
#include <QString>

#include <memory>

class QAudioSink;

// The sound of the clip the clip view plays, heard through the desktop's default sound output while
// the pictures play. It always starts at the pictures' position, so pausing, stepping or stopping
// simply ends it and the next play begins it again where the pictures are. Without a sound output,
// or for a clip without sound, the pictures play silently and nothing is said.
class ClipSound
{
public:
    // A clip's sound from a time on, as the sound output pulls it: 16-bit stereo at kRate.
    class Stream : public QIODevice
    {
    public:
        static constexpr int kRate = 44100;
        // False (with why) when the file has no sound that can be read.
        bool open(const QString& path, qint64 fromUs, QString* why);
        bool isSequential() const override { return true; }
        qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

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
    std::unique_ptr<Stream> m_stream;
    std::unique_ptr<QAudioSink> m_sink;
};
