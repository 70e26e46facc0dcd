// cinefold-tool cameras: the cameras the capture library finds, with what each offers.
#include "tool_command.h"

#include "qvideo.h"
#include "settings_device_choice.h"

namespace {
constexpr char kUsage[] = "cameras";

// The code is packed low byte first: 0x56595559 reads "YUYV". Unprintable bytes become '?', and
// trimming drops padding spaces.
QString fourccText(quint32 fourcc)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((fourcc >> (8 * i)) & 0xff);
        text += QLatin1Char(c >= 0x20 && c < 0x7f ? c : '?');
    }
    return text.trimmed();
}

int run(const QStringList& args)
{
    if (!args.isEmpty()) return tool::usage(kUsage);
    const QList<video::CameraInfo> cameras = video::listCameras();
    for (const video::CameraInfo& c : cameras) {
        tool::out(QStringLiteral("%1\t%2").arg(c.device, c.name));
        for (const video::CameraMode& m : c.modes) {
            QStringList rates;
            for (int r : m.rates)
                rates.append(QString::number(r));
            // Prints one indented line per mode: format, WxH and, when rates are known, " R1, R2
            // fps".
            tool::out(QStringLiteral("\t%1 %2x%3%4")
                          .arg(fourccText(m.fourcc))
                          .arg(m.width)
                          .arg(m.height)
                          .arg(rates.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" %1 fps").arg(rates.join(QLatin1String(", ")))));
        }
    }
    // Printed after the real cameras, even when none were found.
    tool::out(QStringLiteral("test\tTest pattern (built in)"));
    // What the program would open: its --camera is not known here, so the settings decide.
    SettingsDeviceChoice::Use();
    const QString setting = video::ChosenCamera();
    const QString chosen = video::ResolveCaptureDevice(setting, cameras);
    tool::out(QStringLiteral("configured\t%1 -> %2")
                  .arg(setting, chosen.isEmpty() ? QStringLiteral("no camera") : chosen));
    return 0;
}

const ToolCommand command("cameras", kUsage, run);
} // namespace
