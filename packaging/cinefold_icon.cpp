// cinefold_icon: draws the program's icon (the brand's violet-to-pink tile with a play symbol, as in the
// window's title bar) into PNG files, one per size: cinefold_icon SIZE FILE [SIZE FILE ...].
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cstdio>

namespace {

QImage DrawIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid, like the skin's icons.
    p.scale(size / 24.0, size / 24.0);

    const QRectF tile(1, 1, 22, 22);
    QLinearGradient brand(tile.topLeft(), tile.bottomRight());
    brand.setColorAt(0.0, QColor(0x7c, 0x5c, 0xff)); // violet
    brand.setColorAt(1.0, QColor(0xff, 0x5c, 0x8a)); // pink
    QPainterPath body;
    body.addRoundedRect(tile, 6.5, 6.5);
    p.fillPath(body, brand);

    // The play symbol with softened corners, a little right of the centre so it looks centred.
    QPainterPath play;
    play.moveTo(9.2, 6.8);
    play.lineTo(17.6, 12);
    play.lineTo(9.2, 17.2);
    play.closeSubpath();
    QPainterPathStroker round;
    round.setWidth(1.6);
    round.setJoinStyle(Qt::RoundJoin);
    p.fillPath(play.united(round.createStroke(play)), Qt::white);
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: cinefold_icon SIZE FILE [SIZE FILE ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        const QString file = QString::fromLocal8Bit(argv[i + 1]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "cinefold_icon: size %s is not between 16 and 1024\n", argv[i]);
            return 2;
        }
        if (!DrawIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "cinefold_icon: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
