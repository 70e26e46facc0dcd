#pragma once

#include <QRect>
#include <QString>

#include <vector>

// Where every control of the main window stands. Positions are in the client coordinates of the window
// the control is a child of, exactly as the settings profile's section "CtrlDim" states them; sizes are
// those of the control's picture (a button strip is four pictures wide).
namespace skin::layout {

constexpr QSize kMain{900, 664};
constexpr int kCorner = 18; // radius of the window's rounded outline

// Title bar and its buttons (children of the main window).
constexpr int kTopBarHeight = 56;
constexpr QSize kWindowButton{32, 32};
constexpr QPoint kBluecast{680, 12};
constexpr QPoint kPreference{720, 12};
constexpr QPoint kHelp{760, 12};
constexpr QPoint kMini{812, 12};
constexpr QPoint kExit{852, 12};

// The preview panel and its children (positions inside the panel).
constexpr QRect kPreview{16, 64, 384, 438};
constexpr QRect kIndicator{16, 14, 352, 30};
constexpr QRect kClipView{16, 52, 352, 288};
constexpr QRect kClipSlider{16, 350, 352, 24};
constexpr QSize kClipThumb{14, 24};
constexpr QSize kTransport{38, 38};
constexpr int kTransportY = 386;
// Record and BackToRecord share a place (only one is shown), and so do Play and Pause.
constexpr int kRecordX = 16, kSnapshotX = 58;
constexpr int kBackwardX = 110, kPlayX = 152, kForwardX = 194, kStopX = 236;
constexpr int kMarkinX = 288, kMarkoutX = 330;

// The three pool pages stand on top of each other; each shows its own tab, the page buttons fill the
// other two tab places.
constexpr QRect kPage{416, 64, 264, 438};
constexpr QSize kTab{88, 38};
constexpr QRect kTabRect(int page)
{
    return {kPage.x() + (page - 1) * kTab.width(), kPage.y(), kTab.width(), kTab.height()};
}
// The pool frame inside a page, the grid, slider and spinners inside the frame.
constexpr QRect kFrame{12, 96, 240, 296};
constexpr QRect kGrid{8, 12, 190, 272};
constexpr QSize kSpinner{24, 24};
constexpr QPoint kSpinnerUp{206, 12};
constexpr QRect kPoolSlider{206, 40, 24, 216};
constexpr QSize kPoolThumb{24, 34};
constexpr QPoint kSpinnerDown{206, 260};
// The grid's cells are fixed by the program: 2 columns and 4 rows of 80 x 60 at (9, 5), gaps 11 and 7.
constexpr int kGridLeft = 9, kGridTop = 5, kGridHGap = 11, kGridVGap = 7, kGridColumns = 2, kGridRows = 4;
constexpr QSize kCell{80, 60};

// The library tools beside the pages.
constexpr int kToolsX = 696;
constexpr QSize kToolButton{188, 36};
constexpr int kToolsY = 102, kToolsStep = 44;
constexpr QRect kHintCard{696, 328, 188, 174}; // "Pool page3 bk" covers it while the movies page is shown

// The storyboard panel along the bottom.
constexpr QRect kStoryPanel{16, 514, 868, 134};
constexpr QSize kStoryButton{126, 34};
constexpr int kStoryButtonsY = 520, kStoryButtonsX = 344, kStoryButtonsStep = 132;
constexpr QRect kStoryboard{60, 560, 780, 80};
constexpr QRect kArrowLeft{24, 560, 28, 80};
constexpr QRect kArrowRight{848, 560, 28, 80};
// Storyboard cells: one row of eight 80 x 60 cells, scrolled by columns.
constexpr int kStoryColumns = 8, kStoryRows = 1, kStoryLeft = 14, kStoryTop = 10, kStoryGap = 16;

constexpr QSize kCursor{32, 32};
constexpr QPoint kCursorHotSpot{1, 1};
constexpr QSize kThumbnail{80, 60}; // "BadFile" and "DefExe" are shown as clip thumbnails

} // namespace skin::layout

namespace skin {

// One bitmap of the skin: its key in section "Bitmap", its file, and where it stands.
struct Part
{
    QString key;      // key in section "Bitmap"
    QString file;     // file name inside the program folder
    QString position; // prefix of its ".x"/".y" keys in section "CtrlDim"; empty when it has none
    QString parent;   // key of the picture of the window it stands on; empty for the main window
    QRect rect;       // position in the parent, and the size of one picture
    int pictures = 1; // 4 for a button strip or slider thumb

    // The whole bitmap: a strip is `pictures` pictures side by side.
    QSize fileSize() const { return {rect.width() * pictures, rect.height()}; }
};

// Every bitmap of the skin, parents before their children.
const std::vector<Part>& parts();
const Part& part(const QString& key);

} // namespace skin
