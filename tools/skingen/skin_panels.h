#pragma once

#include <QImage>

// The skin's pictures that are not buttons: backgrounds, panels, masks, tracks, cursors and the two
// stand-in thumbnails. Children are drawn over the crop of their parent (see cropOf), so each function
// that makes a child takes its parent's finished picture.
namespace skin {

QImage drawMainWindow();
// White where the window is, black where the outline cuts it away.
QImage drawMainMask();
// The card beside the pages: how-to steps on the main window, or the movies card ("Pool page3 bk").
QImage drawHintCard(const QImage& mainWindow, bool movies);

QImage drawPreview(const QImage& mainWindow);
QImage drawClipIndicator(const QImage& preview);
QImage drawClipView();
QImage drawClipSlider(const QImage& preview);

// Pages 1 (videos), 2 (pictures) and 3 (movies), each with its own tab; the mask keeps the page and its
// tab and cuts the places of the other two tabs, where the page buttons stand.
QImage drawPage(const QImage& mainWindow, int page);
QImage drawPageMask(int page);
QImage drawPoolFrame(const QImage& page);
QImage drawPoolGrid(const QImage& frame);
QImage drawPoolSlider(const QImage& frame);

QImage drawStoryboard(const QImage& mainWindow);

QImage drawBadFile();
QImage drawSelfPlayingMovie();
QImage drawCursor(bool dropAllowed);
QImage drawCursorMask(bool dropAllowed);

} // namespace skin
