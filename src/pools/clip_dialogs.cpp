/*
 * Both clip dialog functions ignore their arguments and return without showing anything.
 */
#include "clip_dialogs.h"

void RunDeleteClipDialog(ClipObj*, QWidget*) {}
void RunPropertiesDialog(const QString&, qint32, QWidget*) {}
