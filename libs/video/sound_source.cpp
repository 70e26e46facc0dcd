/*
 * Turns microphone settings into sound sources and lists the microphones on offer.
 * ResolveSoundDevice normalises what the user typed into a device string. MakeSoundSource turns
 * that string into a TestToneSource, or a DeviceSoundSource holding an ordered list of
 * format/device candidates. ListMicrophones produces entries in the same "pulse:NAME", "alsa" and
 * "test" forms that MakeSoundSource accepts.
 */
#include "sound_source.h"

#include "device_sound_source.h"
#include "test_tone_source.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

#include <mutex>

namespace video {

std::unique_ptr<SoundSource> MakeSoundSource(const QString& device)
{
    using Candidate = DeviceSoundSource::Candidate;
    const QString pulse = QStringLiteral("pulse"), alsa = QStringLiteral("alsa"),
                  def = QStringLiteral("default");
    if (device == QLatin1String("test")) return std::make_unique<TestToneSource>();
    // Two candidates: PulseAudio's default source is tried first, then ALSA's default device.
    if (device == QLatin1String("auto"))
        return std::make_unique<DeviceSoundSource>(QList<Candidate>{{pulse, def}, {alsa, def}});
    for (const QString& format : {pulse, alsa}) {
        if (device == format) return std::make_unique<DeviceSoundSource>(QList<Candidate>{{format, def}});
        // "pulse:mic" gives the candidate {pulse, "mic"}. The size check rejects "pulse:" with
        // nothing after it, which falls through to null.
        if (device.startsWith(format + QLatin1Char(':')) && device.size() > format.size() + 1)
            return std::make_unique<DeviceSoundSource>(
                QList<Candidate>{{format, device.mid(format.size() + 1)}});
    }
    return nullptr;
}

QString ResolveSoundDevice(const QString& setting)
{
    const QString s = setting.trimmed();
    if (s.isEmpty() || s.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("auto");
    if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return {};
    if (s.compare(QLatin1String("test"), Qt::CaseInsensitive) == 0) return QStringLiteral("test");
    // The keywords above ignore case, but these prefixes do not, so "Pulse" becomes "pulse:Pulse".
    if (s == QLatin1String("pulse") || s == QLatin1String("alsa") || s.startsWith(QLatin1String("pulse:")) ||
        s.startsWith(QLatin1String("alsa:")))
        return s;
    // A bare name is a PulseAudio source as the desktop's sound settings list it.
    return QStringLiteral("pulse:") + s;
}

QList<MicrophoneInfo> ListMicrophones()
{
    // Input devices must be registered before av_find_input_format can find "pulse"; call_once
    // does it once even when several threads list microphones.
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
    QList<MicrophoneInfo> list;
    AVDeviceInfoList* found = nullptr;
    // Fails at once when no PulseAudio (or PipeWire) server runs.
    if (avdevice_list_input_sources(av_find_input_format("pulse"), nullptr, nullptr, &found) >= 0 && found) {
        for (int i = 0; i < found->nb_devices; ++i) {
            const AVDeviceInfo* d = found->devices[i];
            if (!d || !d->device_name) continue;
            const QString name = QString::fromUtf8(d->device_name);
            const QString description =
                d->device_description ? QString::fromUtf8(d->device_description) : name;
            list.append({QStringLiteral("pulse:") + name, description});
        }
    }
    avdevice_free_list_devices(&found);
    // The ALSA default and the test source are listed whether or not PulseAudio answered.
    list.append({QStringLiteral("alsa"), QStringLiteral("Default sound card (ALSA)")});
    list.append({QStringLiteral("test"), QStringLiteral("Test beeps")});
    return list;
}

} // namespace video
