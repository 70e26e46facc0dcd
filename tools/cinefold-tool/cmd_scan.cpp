// cinefold-tool scan --device SANE_DEVICE OUT.bmp: one image from a scanner through the program's own
// TWAIN source manager (TWAIN_32.DLL in the module directory), without the scanner's window.
#include "tool_command.h"

#include "ctwain.h"
#include "dib_file.h"

#include <QFileInfo>
#include <QWidget>

#include <cstdlib>

namespace {
constexpr char kUsage[] = "scan --device SANE_DEVICE OUT.bmp";

// An acquisition that asks for one image and keeps it.
class OneImage : public CTwain
{
public:
    PackedDib image;
    int error = -1;

protected:
    bool NegotiateCapabilities() override
    {
        auto* one = static_cast<TW_ONEVALUE*>(std::malloc(sizeof(TW_ONEVALUE)));
        if (!one) return false;
        *one = {TWTY_INT16, 1};
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, one};
        // A source that cannot count still sends its images; the first is kept.
        CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        std::free(one);
        return true;
    }
    void ReceiveImage(PackedDib dib) override
    {
        if (image.isNull()) image = std::move(dib);
    }
    void ReportError(int code) override { error = code; }
};

int run(const QStringList& args)
{
    QString device, out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--device") && i + 1 < args.size() && device.isEmpty())
            device = args[++i];
        else if (out.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            out = args[i];
        else
            return tool::usage(kUsage);
    }
    if (device.isEmpty() || out.isEmpty()) return tool::usage(kUsage);

    const QString manager = CTwain::ManagerPath();
    if (!QFileInfo::exists(manager))
        return tool::fail(QStringLiteral("there is no TWAIN source manager %1").arg(manager));

    OneImage twain;
    twain.SetShowUI(false);
    // TWAIN's name field holds 33 bytes; the source manager finds a longer listed name by its start.
    twain.SetSourceName(device.toUtf8().left(33));
    QWidget window; // never shown: the source posts its events to it
    if (!twain.Acquire(&window)) {
        switch (twain.error) {
        case 0:
            return tool::fail(QStringLiteral("the TWAIN source manager %1 cannot be opened: %2")
                                  .arg(manager, twain.LastFailure()));
        case 1:
            return tool::fail(
                QStringLiteral("the scanner %1 cannot be opened: %2").arg(device, twain.LastFailure()));
        default:
            return tool::fail(
                QStringLiteral("the scanner %1 cannot be started: %2").arg(device, twain.LastFailure()));
        }
    }
    if (twain.image.isNull()) {
        const QString why = twain.LastFailure().isEmpty() ? QStringLiteral("cancelled") : twain.LastFailure();
        return tool::fail(QStringLiteral("no image came from %1: %2").arg(device, why));
    }
    if (!WriteDibFile(out, twain.image)) return tool::fail(QStringLiteral("%1 cannot be written").arg(out));
    tool::out(
        QStringLiteral("%1: %2 x %3 pixels").arg(out).arg(twain.image.width()).arg(twain.image.height()));
    return 0;
}

const ToolCommand command("scan", kUsage, run);
} // namespace
