#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The one palette of the skin: a dark studio surface, one violet-to-pink brand gradient, and an accent
// colour per pool (videos blue, pictures mint, movies amber). Every bitmap takes its colours from here.
namespace skin::color {
inline const QColor base{0x12, 0x15, 0x1c};      // window surface
inline const QColor topBar{0x19, 0x1d, 0x27};    // title bar
inline const QColor panel{0x1b, 0x1f, 0x29};     // cards: preview, pool page, storyboard
inline const QColor panelEdge{0x2a, 0x31, 0x40}; // one-pixel card outline
inline const QColor well{0x11, 0x14, 0x1a};      // recessed areas: screen, grid, film strip
inline const QColor slot{0x1f, 0x24, 0x30};      // an empty thumbnail cell
inline const QColor slotEdge{0x2e, 0x35, 0x46};
inline const QColor face{0x27, 0x2d, 0x3b}; // button face
inline const QColor faceHover{0x32, 0x3a, 0x4c};
inline const QColor facePressed{0x1a, 0x1e, 0x28};
inline const QColor faceDisabled{0x1c, 0x20, 0x29};
inline const QColor faceEdge{0x36, 0x3e, 0x51};
inline const QColor text{0xec, 0xef, 0xf5};
inline const QColor textMuted{0x9a, 0xa3, 0xb6};
inline const QColor textDim{0x6b, 0x74, 0x88};
inline const QColor iconDisabled{0x47, 0x4e, 0x5f};
inline const QColor brandFrom{0x7c, 0x5c, 0xff}; // violet
inline const QColor brandTo{0xff, 0x5c, 0x8a};   // pink
inline const QColor record{0xff, 0x4d, 0x5e};
inline const QColor videos{0x4d, 0x9b, 0xff};
inline const QColor pictures{0x2e, 0xd3, 0xa5};
inline const QColor movies{0xff, 0xb5, 0x47};
inline const QColor display{0x0b, 0x0e, 0x13}; // the status display, darker than the wells: the program writes
inline const QColor displayEdge{0x2e, 0x35, 0x46}; // light text on it, as it finds the picture dark
} // namespace skin::color

namespace skin {

// Loads the DejaVu fonts from the system font folder; false (with `why`) when they are missing.
bool loadFonts(QString* why);

// The skin's typeface at a pixel size: DejaVu Sans, with hinting off so that every run draws the same pixels.
QFont font(int pixelSize, bool bold = false);

} // namespace skin
