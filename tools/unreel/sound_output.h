#pragma once

#include <cstddef>
#include <string>

// Plays 16-bit PCM through PulseAudio's simple API or ALSA, whichever the machine has. Both client
// libraries are loaded when the movie starts, not linked: a machine without sound still plays the
// pictures, silently.
class SoundOutput
{
public:
    SoundOutput() = default;
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // False when no sound system takes the format (`why` says why); the movie then plays silently.
    bool open(int sampleRate, int channels, std::string* why);
    // Blocks until the samples are queued. False when the sound system failed.
    bool write(const unsigned char* data, std::size_t bytes);
    // How long what was written so far still takes to be heard, in microseconds; -1 when the sound
    // system does not say.
    long long delayUs();
    // Waits until everything queued was heard.
    void drain();
    void close();

private:
    bool openPulse(int sampleRate, int channels);
    bool openAlsa(int sampleRate, int channels);

    void* m_library = nullptr;
    void* m_stream = nullptr;
    int m_frameBytes = 4;
    int m_rate = 0;
    bool m_pulse = false;
};
