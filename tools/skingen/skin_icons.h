#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace skin {

// The icons of the skin, drawn as vector shapes on a 24 x 24 design grid.
enum class Icon
{
    None,
    Record,
    LiveCamera,
    Snapshot,
    Play,
    Pause,
    Stop,
    StepBack,
    StepForward,
    MarkIn,
    MarkOut,
    Minimise,
    Close,
    Help,
    Gear,
    Home,
    Film,
    Picture,
    Clapper,
    AddPicture,
    Scanner,
    Scan,
    Trash,
    PlayCircle,
    NewStory,
    RemoveClip,
    Reel,
    Send,
    ChevronLeft,
    ChevronRight,
    ChevronUp,
    ChevronDown,
    Broken,
    Plus,
};

// Draws an icon into a square box (the design grid scaled to the box) in one colour.
void drawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color);

} // namespace skin
