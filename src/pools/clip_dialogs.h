#pragma once

#include <QtGlobal>

class ClipObj;
class QString;
class QWidget;

// The clip dialogs as the pool's commands open them, modally.
// The delete dialog for a clip of the pool; its Yes removes the clip through the current page.
void RunDeleteClipDialog(ClipObj* clip, QWidget* parent);
// The properties of a clip's file.
void RunPropertiesDialog(const QString& path, qint32 size, QWidget* parent);
