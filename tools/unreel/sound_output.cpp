/*
 * Plays 16-bit little-endian interleaved PCM through PulseAudio's simple API, or through ALSA when
 * that cannot open, both loaded with dlopen at run time so the player starts on machines without
 * them. open tries Pulse first and records in m_pulse which one answered; write, delayUs, drain
 * and close then look that backend's functions up by name from m_library on every call. delayUs
 * reports how long written sound still waits before it is heard, which the caller turns into the
 * movie time heard. open calls close first, so a second open starts from nothing.
 */
#include "sound_output.h"

#include <alsa/asoundlib.h>
#include <pulse/simple.h>

#include <dlfcn.h>

#include <algorithm>

namespace {
// The few entry points used, looked up in the library loaded at run time.
using PaNew = pa_simple* (*)(const char*, const char*, pa_stream_direction_t, const char*, const char*,
                             const pa_sample_spec*, const pa_channel_map*, const pa_buffer_attr*, int*);
using PaWrite = int (*)(pa_simple*, const void*, size_t, int*);
using PaDrain = int (*)(pa_simple*, int*);
using PaLatency = pa_usec_t (*)(pa_simple*, int*);
using PaFree = void (*)(pa_simple*);

using AlsaOpen = int (*)(snd_pcm_t**, const char*, snd_pcm_stream_t, int);
using AlsaSetParams = int (*)(snd_pcm_t*, snd_pcm_format_t, snd_pcm_access_t, unsigned, unsigned, int,
                              unsigned);
using AlsaWrite = snd_pcm_sframes_t (*)(snd_pcm_t*, const void*, snd_pcm_uframes_t);
using AlsaRecover = int (*)(snd_pcm_t*, int, int);
using AlsaDrain = int (*)(snd_pcm_t*);
using AlsaDelay = int (*)(snd_pcm_t*, snd_pcm_sframes_t*);
using AlsaClose = int (*)(snd_pcm_t*);
using AlsaSetErrorHandler = int (*)(snd_lib_error_handler_t);

// ALSA prints its configuration errors (no card, no default device) straight to standard error.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// dlsym gives a null pointer for a missing name; openPulse and openAlsa check the names that write
// and close later call unchecked.
template <class F> F symbol(void* library, const char* name)
{
    return reinterpret_cast<F>(dlsym(library, name));
}
} // namespace

SoundOutput::~SoundOutput()
{
    close();
}

bool SoundOutput::open(int sampleRate, int channels, std::string* why)
{
    close();
    // One frame is one 2-byte sample per channel: 4 bytes for stereo, used by write to count ALSA
    // frames.
    m_frameBytes = 2 * channels;
    m_rate = sampleRate;
    if (openPulse(sampleRate, channels) || openAlsa(sampleRate, channels)) return true;
    if (why) *why = "no sound system answered; the movie plays without sound";
    return false;
}

bool SoundOutput::openPulse(int sampleRate, int channels)
{
    // RTLD_NOW resolves the library's symbols at load and RTLD_LOCAL keeps them out of the global
    // namespace.
    void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    const auto create = symbol<PaNew>(library, "pa_simple_new");
    // Latency and drain are not required here; delayUs and drain check for them on each call.
    if (!create || !symbol<PaWrite>(library, "pa_simple_write") ||
        !symbol<PaFree>(library, "pa_simple_free")) {
        dlclose(library);
        return false;
    }
    pa_sample_spec spec{PA_SAMPLE_S16LE, std::uint32_t(sampleRate), std::uint8_t(channels)};
    int error = 0;
    // Null server, device, channel map and buffer attributes leave all of them to the server's
    // defaults.
    pa_simple* stream = create(nullptr, "Cinefold movie", PA_STREAM_PLAYBACK, nullptr, "movie", &spec,
                               nullptr, nullptr, &error);
    if (!stream) {
        dlclose(library);
        return false;
    }
    m_library = library;
    m_stream = stream;
    m_pulse = true;
    return true;
}

bool SoundOutput::openAlsa(int sampleRate, int channels)
{
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    // Installed before snd_pcm_open, so even a missing card's messages are silenced.
    if (const auto setHandler = symbol<AlsaSetErrorHandler>(library, "snd_lib_error_set_handler"))
        setHandler(quietAlsa);
    const auto openPcm = symbol<AlsaOpen>(library, "snd_pcm_open");
    const auto setParams = symbol<AlsaSetParams>(library, "snd_pcm_set_params");
    const auto closePcm = symbol<AlsaClose>(library, "snd_pcm_close");
    snd_pcm_t* pcm = nullptr;
    if (!openPcm || !setParams || !closePcm || !symbol<AlsaWrite>(library, "snd_pcm_writei") ||
        openPcm(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        dlclose(library);
        return false;
    }
    // Half a second of buffer: enough against hiccups, little enough to stay in step with the pictures.
    if (setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(channels),
                  unsigned(sampleRate), 1, 500000) < 0) {
        closePcm(pcm);
        dlclose(library);
        return false;
    }
    m_library = library;
    m_stream = pcm;
    m_pulse = false;
    return true;
}

bool SoundOutput::write(const unsigned char* data, std::size_t bytes)
{
    if (!m_stream) return false;
    if (m_pulse) {
        int error = 0;
        return symbol<PaWrite>(m_library, "pa_simple_write")(static_cast<pa_simple*>(m_stream), data, bytes,
                                                             &error) == 0;
    }
    const auto writei = symbol<AlsaWrite>(m_library, "snd_pcm_writei");
    const auto recover = symbol<AlsaRecover>(m_library, "snd_pcm_recover");
    auto* pcm = static_cast<snd_pcm_t*>(m_stream);
    // Bytes short of a whole frame are dropped: 4-byte frames and 882 bytes give 220 frames.
    snd_pcm_uframes_t frames = bytes / m_frameBytes;
    while (frames > 0) {
        // snd_pcm_writei may take fewer frames than asked, so the loop advances by what it took
        // and writes the rest.
        snd_pcm_sframes_t n = writei(pcm, data, frames);
        if (n < 0) {
            // An underrun after a slow picture is recovered from; anything else ends the sound.
            if (!recover || recover(pcm, int(n), 1) < 0) return false;
            continue;
        }
        data += std::size_t(n) * m_frameBytes;
        frames -= snd_pcm_uframes_t(n);
    }
    return true;
}

long long SoundOutput::delayUs()
{
    if (!m_stream || m_rate <= 0) return -1;
    if (m_pulse) {
        const auto latency = symbol<PaLatency>(m_library, "pa_simple_get_latency");
        int error = 0;
        const pa_usec_t us = latency ? latency(static_cast<pa_simple*>(m_stream), &error) : pa_usec_t(-1);
        // Either failure gives -1, so the caller skips that measurement instead of using it.
        return us == pa_usec_t(-1) ? -1 : static_cast<long long>(us);
    }
    const auto delay = symbol<AlsaDelay>(m_library, "snd_pcm_delay");
    snd_pcm_sframes_t frames = 0;
    if (!delay || delay(static_cast<snd_pcm_t*>(m_stream), &frames) < 0) return -1;
    // Frames to microseconds, with a negative delay counted as none: 22050 frames at 44100 Hz
    // gives 500000.
    return static_cast<long long>(std::max<snd_pcm_sframes_t>(frames, 0)) * 1000000 / m_rate;
}

void SoundOutput::drain()
{
    // Both drains wait until all that was written has played, so the caller runs this only when
    // playback was not stopped.
    if (!m_stream) return;
    if (m_pulse) {
        int error = 0;
        if (const auto drain = symbol<PaDrain>(m_library, "pa_simple_drain"))
            drain(static_cast<pa_simple*>(m_stream), &error);
    } else if (const auto drain = symbol<AlsaDrain>(m_library, "snd_pcm_drain")) {
        drain(static_cast<snd_pcm_t*>(m_stream));
    }
}

void SoundOutput::close()
{
    if (m_stream) {
        if (m_pulse)
            symbol<PaFree>(m_library, "pa_simple_free")(static_cast<pa_simple*>(m_stream));
        else
            symbol<AlsaClose>(m_library, "snd_pcm_close")(static_cast<snd_pcm_t*>(m_stream));
        // Clearing the stream lets the destructor call close again after an explicit close without
        // freeing twice.
        m_stream = nullptr;
    }
    if (m_library) dlclose(m_library);
    m_library = nullptr;
}
