#pragma once

class QObject;
class QWidget;

// Control ids: the number by which a window's children are told apart (neighbours in keyboard
// navigation, dialog controls, button commands). Kept as a property of the widget.

void SetControlId(QObject* control, int id);
// The control id, or 0 for an object that has none.
int ControlId(const QObject* control);
// The direct child of `parent` with that control id, or null (also for a null parent or id 0).
QWidget* FindControl(const QWidget* parent, int id);
