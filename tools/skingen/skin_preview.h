#pragma once

#include "skin_generator.h"

#include <QImage>

namespace skin {

// The main window as the program will show it with `page` (1 to 3) current: every control's picture
// at its position, hidden buttons left out, the outline cut by the mask, and sample clips in the cells.
QImage mockUp(const SkinImages& images, int page);
// The window at the first start: live camera, empty pools and storyboard, the buttons that have nothing
// to work on disabled.
QImage firstStartMockUp(const SkinImages& images);

// Every picture of the skin on one sheet, labelled with its key, file and size.
QImage contactSheet(const SkinImages& images);

} // namespace skin
