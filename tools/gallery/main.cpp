#include "gallery_window.h"

#include <QApplication>

// glyph-gallery: shows every kind of glyph with generated bitmaps. Try it on a desktop or under Xvfb:
//   xvfb-run -s "-screen 0 800x600x24" glyph-gallery
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    GalleryWindow window;
    window.move(40, 40);
    window.show();
    return app.exec();
}
