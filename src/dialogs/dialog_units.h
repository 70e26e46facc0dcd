#pragma once

#include "control_id.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>

// Dialog units: dialogs are laid out in units of the dialog font, a quarter of its average character
// width across and an eighth of its height down, so they grow with the font.

// The font's average character width (over the 52 letters) and its height, in pixels.
QSize DialogBaseUnits(const QFont& font);
// A rectangle given in dialog units, in pixels.
QRect DialogRect(const QFont& font, int x, int y, int width, int height);
// Places a control of a dialog at a rectangle in dialog units.
void PlaceInDialogUnits(QWidget* control, int x, int y, int width, int height);
// The dialog font: the face, at the size dialog templates use.
QFont DialogFont(const QString& face);

// Makes a control of a dialog with its control id at a rectangle in dialog units.
template <class Control>
Control* MakeDialogControl(QWidget* dialog, int id, int x, int y, int width, int height)
{
    auto* control = new Control(dialog);
    SetControlId(control, id);
    PlaceInDialogUnits(control, x, y, width, height);
    return control;
}
