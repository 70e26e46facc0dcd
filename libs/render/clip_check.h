#pragma once

#include "render_project.h"

namespace render {

// Whether one clip of a project can be rendered: its files open as what they should be and its marks lie
// inside the movie. Empty when it can, else why not.
QString checkClip(const ProjectItem& item);

} // namespace render
