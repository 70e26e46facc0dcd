// skingen: draws the skin of Cinefold Studio and writes it, with the settings and language profiles and
// the help, into the program folder. The build runs it; the same input always gives the same bytes.
//
//   skingen PROGRAM-FOLDER SKIN-SOURCE-FOLDER [--preview FOLDER]
//
// --preview also writes a contact sheet of every picture and a mock-up of the window for each page.

#include "skin_generator.h"
#include "skin_preview.h"
#include "skin_style.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: skingen PROGRAM-FOLDER SKIN-SOURCE-FOLDER [--preview FOLDER]\n");
    return 2;
}

int failed(const QString& why)
{
    std::fprintf(stderr, "skingen: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no screen; the build machine may have none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    QString previewFolder;
    const int previewAt = args.indexOf(QStringLiteral("--preview"));
    if (previewAt >= 0) {
        if (previewAt + 1 >= args.size()) return usage();
        previewFolder = args.at(previewAt + 1);
        args.remove(previewAt, 2);
    }
    if (args.size() != 2) return usage();
    const QString out = args.at(0), source = args.at(1);

    QString why;
    if (!skin::loadFonts(&why)) return failed(why);
    const skin::SkinImages images = skin::drawSkin();
    if (!skin::writeBitmaps(out, images, &why)) return failed(why);
    if (!skin::writeSettings(out + QStringLiteral("/qCinefold.ini"), source + QStringLiteral("/settings.ini"),
                             &why))
        return failed(why);
    for (const char* file : {"qCinefold.str.us", "qCinefold.html", "mail-help.rtf"}) {
        const QString name = QString::fromUtf8(file);
        if (!skin::copyFile(source + QLatin1Char('/') + name, out + QLatin1Char('/') + name, &why))
            return failed(why);
    }
    if (!skin::writePng(out + QStringLiteral("/help/main-window.png"), skin::mockUp(images, 1), &why))
        return failed(why);

    if (!previewFolder.isEmpty()) {
        if (!skin::writePng(previewFolder + QStringLiteral("/contact-sheet.png"), skin::contactSheet(images),
                            &why))
            return failed(why);
        if (!skin::writePng(previewFolder + QStringLiteral("/mock-up-first-start.png"),
                            skin::firstStartMockUp(images), &why))
            return failed(why);
        for (int page = 1; page <= 3; ++page)
            if (!skin::writePng(previewFolder + QStringLiteral("/mock-up-page%1.png").arg(page),
                                skin::mockUp(images, page), &why))
                return failed(why);
    }
    return 0;
}
