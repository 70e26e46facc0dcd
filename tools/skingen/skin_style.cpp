#include "skin_style.h"

#include <QFontDatabase>

namespace skin {

bool loadFonts(QString* why)
{
    // The fonts-dejavu-core package puts them here; the skin is drawn with exactly these files so that
    // every build gives the same pixels.
    const QString folder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const QString path = folder + QString::fromUtf8(name);
        if (QFontDatabase::addApplicationFont(path) < 0) {
            if (why) *why = QStringLiteral("cannot load the font %1 (install fonts-dejavu-core)").arg(path);
            return false;
        }
    }
    return true;
}

QFont font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setKerning(true);
    return f;
}

} // namespace skin
