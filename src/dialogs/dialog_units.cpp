/*
 * Converts dialog-template units to pixels from the dialog font's measured average width and
 * height, and places controls with the result.
 */
#include "dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Rounded to the nearest pixel, as the platform did.
    const int width = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return QSize(qMax(1, width), qMax(1, metrics.height()));
}

QRect DialogRect(const QFont& font, int x, int y, int width, int height)
{
    const QSize base = DialogBaseUnits(font);
    // Rounded quarters and eighths: with a base of 7 x 14, 241 units across give 422 pixels and
    // 117 down give 205.
    const auto across = [&](int units) { return (units * base.width() + 2) / 4; };
    const auto down = [&](int units) { return (units * base.height() + 4) / 8; };
    return QRect(across(x), down(y), across(width), down(height));
}

void PlaceInDialogUnits(QWidget* control, int x, int y, int width, int height)
{
    const QWidget* dialog = control->window();
    control->setGeometry(DialogRect(dialog->font(), x, y, width, height));
}

QFont DialogFont(const QString& face)
{
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}
