#pragma once

#include <QWidget>

// A plain main window with the application's title and window class name, shown until the skinned
// main window takes its place.
class PlaceholderFrame : public QWidget
{
    Q_OBJECT
public:
    PlaceholderFrame();
};
