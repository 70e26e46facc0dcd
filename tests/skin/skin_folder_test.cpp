// The program folder as the build stages it: every skin bitmap the program loads, the positions of the
// controls, and the settings and language texts the program reads.

#include "dib_file.h"
#include "packed_dib.h"
#include "profile.h"
#include "safe_format.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// The folder the build staged the program into; the tests read their files from there.
QString stageDir()
{
    return qEnvironmentVariable("CINEFOLD_STAGE_DIR");
}
// A fresh Profile of the settings file on each call.
Profile settings()
{
    return Profile(stageDir() + QStringLiteral("/qCinefold.ini"));
}
// The language texts the program shows, read the same way.
Profile language()
{
    return Profile(stageDir() + QStringLiteral("/qCinefold.str.us"));
}

// Every key of section "Bitmap" that the program loads (the two drag cursors included).
const char* const kBitmapKeys[] = {"Main window",
                                   "Main window mask",
                                   "Pool page3 bk",
                                   "Bluecast",
                                   "Preference",
                                   "Pool page1 button",
                                   "Pool page2 button",
                                   "Pool page3 button",
                                   "Exit",
                                   "Help",
                                   "Mini",
                                   "Insert image",
                                   "Select device",
                                   "Acquire image",
                                   "Delete object",
                                   "Preview result",
                                   "NewStory",
                                   "DelClip",
                                   "Render",
                                   "SendMail",
                                   "Pool page1",
                                   "Pool page1 mask",
                                   "Pool page2",
                                   "Pool page2 mask",
                                   "Pool page3",
                                   "Pool page3 mask",
                                   "Clip pool",
                                   "Clip pool impl",
                                   "Pool slider",
                                   "Pool slider thumb",
                                   "Pool spinner up",
                                   "Pool spinner down",
                                   "Preview",
                                   "Clip view",
                                   "Clip indicator",
                                   "Clip slider",
                                   "Clip slider thumb",
                                   "Record",
                                   "BackToRecord",
                                   "Play",
                                   "Pause",
                                   "Stop",
                                   "Backward",
                                   "Forward",
                                   "Markin",
                                   "Markout",
                                   "Snapshot",
                                   "Storyboard",
                                   "StoryNavigator.left",
                                   "StoryNavigator.right",
                                   "BadFile",
                                   "DefExe",
                                   "Cursor 132",
                                   "Cursor 132 mask",
                                   "Cursor 133",
                                   "Cursor 133 mask"};

// Buttons and slider thumbs: four state pictures side by side.
const QSet<QString> kStrips = [] {
    // Built once by the lambda before any test runs; only keys in this set have their width
    // divided by four.
    QSet<QString> s;
    for (const char* key : {"Bluecast",
                            "Preference",
                            "Exit",
                            "Help",
                            "Mini",
                            "Pool page1 button",
                            "Pool page2 button",
                            "Pool page3 button",
                            "Insert image",
                            "Select device",
                            "Acquire image",
                            "Delete object",
                            "Preview result",
                            "NewStory",
                            "DelClip",
                            "Render",
                            "SendMail",
                            "Pool slider thumb",
                            "Pool spinner up",
                            "Pool spinner down",
                            "Clip slider thumb",
                            "Record",
                            "BackToRecord",
                            "Play",
                            "Pause",
                            "Stop",
                            "Backward",
                            "Forward",
                            "Markin",
                            "Markout",
                            "Snapshot",
                            "StoryNavigator.left",
                            "StoryNavigator.right"})
        s.insert(QString::fromUtf8(key));
    return s;
}();

// Returns an empty image when the key is missing from section "Bitmap" or its file cannot be read,
// so size checks then fail on a 0 x 0 size instead of stopping the test.
QImage bitmap(const QString& key)
{
    // Find gives no value for a missing key, which is told apart from an empty one.
    const std::optional<QString> file = settings().Find("Bitmap", key);
    if (!file) return {};
    PackedDib dib;
    // The file name in the settings is relative to the staged folder.
    if (!ReadDibFile(stageDir() + QLatin1Char('/') + *file, &dib)) return {};
    return dib.toImage();
}

// The size one control takes: a strip's picture is a quarter of the bitmap.
QSize controlSize(const QString& key)
{
    // A 160 x 30 strip, for example, gives a 40 x 30 control; any other bitmap is its own size.
    const QSize size = bitmap(key).size();
    return kStrips.contains(key) ? QSize(size.width() / 4, size.height()) : size;
}

// Only the colour bits count; the top byte, which QImage::pixel uses for alpha, is dropped. Black
// marks where an outline cuts the window away.
bool isBlack(const QImage& mask, QPoint p)
{
    return (mask.pixel(p) & 0xffffff) == 0;
}

// -1 when the key is missing, which fails the size and position checks that use it.
int setting(const char* section, const char* key)
{
    return settings().GetProfileInt(section, key, -1);
}

} // namespace

TEST(SkinFolder, EveryBitmapIsAReadableBmp)
{
    // Each key must name a non-empty file in section "Bitmap" that reads as a 24-bit bitmap.
    for (const char* key : kBitmapKeys) {
        SCOPED_TRACE(key);
        const std::optional<QString> file = settings().Find("Bitmap", key);
        ASSERT_TRUE(file && !file->isEmpty());
        PackedDib dib;
        QString why;
        // ReadDibFile must return 1 here; on failure, why holds its reason and is printed with it.
        ASSERT_EQ(ReadDibFile(stageDir() + QLatin1Char('/') + *file, &dib, &why), 1) << why.toStdString();
        EXPECT_EQ(dib.bitCount(), 24);
        if (kStrips.contains(QString::fromUtf8(key))) {
            // A width divisible by four gives each of the four state pictures the same whole
            // number of columns.
            EXPECT_EQ(dib.width() % 4, 0) << "four equal pictures";
        }
    }
}

TEST(SkinFolder, BitmapsHaveTheSizesTheProgramNeeds)
{
    const QSize main = bitmap(QStringLiteral("Main window")).size();
    // The main window must fit within 1024 x 680.
    EXPECT_LE(main.width(), 1024);
    EXPECT_LE(main.height(), 680);
    // The capture and playback picture is 352 x 288; stand-in thumbnails are clip-thumbnail sized.
    EXPECT_EQ(bitmap(QStringLiteral("Clip view")).size(), QSize(352, 288));
    EXPECT_EQ(bitmap(QStringLiteral("BadFile")).size(), QSize(80, 60));
    EXPECT_EQ(bitmap(QStringLiteral("DefExe")).size(), QSize(80, 60));

    // A mask has its picture's size; the three pages stand on one another.
    for (const char* key :
         {"Main window", "Pool page1", "Pool page2", "Pool page3", "Cursor 132", "Cursor 133"}) {
        SCOPED_TRACE(key);
        const QString k = QString::fromUtf8(key);
        // Each mask and its picture share one size, so every pixel of the picture has a mask
        // pixel.
        EXPECT_EQ(bitmap(k + QStringLiteral(" mask")).size(), bitmap(k).size());
    }
    // The three pages take the same place in turn, so they share page1's size.
    EXPECT_EQ(bitmap(QStringLiteral("Pool page2")).size(), bitmap(QStringLiteral("Pool page1")).size());
    EXPECT_EQ(bitmap(QStringLiteral("Pool page3")).size(), bitmap(QStringLiteral("Pool page1")).size());
    // Buttons that take turns in one place have one size.
    EXPECT_EQ(controlSize(QStringLiteral("BackToRecord")), controlSize(QStringLiteral("Record")));
    EXPECT_EQ(controlSize(QStringLiteral("Pause")), controlSize(QStringLiteral("Play")));

    // The pool grid: 2 columns and 4 rows of 80 x 60 cells from (9, 5), gaps 11 and 7.
    const QSize grid = bitmap(QStringLiteral("Clip pool impl")).size();
    // Left margin 9, two 80-pixel cells and one gap of 11 make 180 pixels across; margin 5, four
    // 60-pixel rows and three gaps of 7 make 266 down.
    EXPECT_GE(grid.width(), 9 + 2 * 80 + 11);
    EXPECT_GE(grid.height(), 5 + 4 * 60 + 3 * 7);
    // The storyboard holds its grid of cells, laid out from section "Storyboard param".
    const QSize story = bitmap(QStringLiteral("Storyboard")).size();
    // The storyboard cells come from the settings, so the check follows whatever grid the settings
    // describe.
    const int cols = setting("Storyboard param", "col"), rows = setting("Storyboard param", "row");
    ASSERT_GT(cols, 0);
    ASSERT_GT(rows, 0);
    EXPECT_EQ(setting("Storyboard param", "item_cx"), 80);
    EXPECT_EQ(setting("Storyboard param", "item_cy"), 60);
    // Left margin, the cells and the gaps between them must fit: with 5 columns, left_xgap 10 and
    // item_xgap 8 that is 10 + 400 + 32 = 442 pixels. The rows are checked the same way downward.
    EXPECT_LE(setting("Storyboard param", "left_xgap") + cols * 80 +
                  (cols - 1) * setting("Storyboard param", "item_xgap"),
              story.width());
    EXPECT_LE(setting("Storyboard param", "top_ygap") + rows * 60 +
                  (rows - 1) * setting("Storyboard param", "item_ygap"),
              story.height());
    // A thumb must be shorter than its track, or the slider has no travel.
    EXPECT_LT(controlSize(QStringLiteral("Clip slider thumb")).width(),
              bitmap(QStringLiteral("Clip slider")).width());
    // The clip slider runs across, so its thumb is compared by width; the pool slider runs up and
    // down, so its thumb is compared by height.
    EXPECT_LT(controlSize(QStringLiteral("Pool slider thumb")).height(),
              bitmap(QStringLiteral("Pool slider")).height());
}

// Each control's rectangle is checked inside the window it stands on, and then against the outline
// masks in main-window and page coordinates.
TEST(SkinFolder, EveryControlStandsInsideItsWindowAndTheOutline)
{
    struct Placement
    {
        const char* position; // prefix of the ".x"/".y" keys in section "CtrlDim"
        const char* picture;  // key in section "Bitmap" that sizes it
        const char* parent;   // position prefix of the window it stands on; "" for the main window
    };
    // A control with a parent has its position in that parent's coordinates. The pool's parts nest
    // three deep: Pool_impl on Clip Pool, on Pool page1, on the main window.
    const Placement placements[] = {
        {"Pool page3 bk", "Pool page3 bk", ""},
        {"Bluecast", "Bluecast", ""},
        {"Preference", "Preference", ""},
        {"Help", "Help", ""},
        {"Mini", "Mini", ""},
        {"Exit", "Exit", ""},
        {"Preview", "Preview", ""},
        {"Pool btn1", "Pool page1 button", ""},
        {"Pool btn2", "Pool page2 button", ""},
        {"Pool btn3", "Pool page3 button", ""},
        {"Pool page1", "Pool page1", ""},
        {"Pool page2", "Pool page2", ""},
        {"Pool page3", "Pool page3", ""},
        {"Insert image", "Insert image", ""},
        {"Select device", "Select device", ""},
        {"Acquire image", "Acquire image", ""},
        {"Delete object", "Delete object", ""},
        {"Preview result", "Preview result", ""},
        {"Storyboard", "Storyboard", ""},
        {"StoryNavigator.left", "StoryNavigator.left", ""},
        {"StoryNavigator.right", "StoryNavigator.right", ""},
        {"NewStory", "NewStory", ""},
        {"DelClip", "DelClip", ""},
        {"Render", "Render", ""},
        {"SendMail", "SendMail", ""},
        {"Clip indicator", "Clip indicator", "Preview"},
        {"Clip view", "Clip view", "Preview"},
        {"Clip slider", "Clip slider", "Preview"},
        {"Record", "Record", "Preview"},
        {"BackToRecord", "BackToRecord", "Preview"},
        {"Play", "Play", "Preview"},
        {"Pause", "Pause", "Preview"},
        {"Stop", "Stop", "Preview"},
        {"Backward", "Backward", "Preview"},
        {"Forward", "Forward", "Preview"},
        {"Markin", "Markin", "Preview"},
        {"Markout", "Markout", "Preview"},
        {"Snapshot", "Snapshot", "Preview"},
        {"Clip Pool", "Clip pool", "Pool page1"},
        {"Pool_impl", "Clip pool impl", "Clip Pool"},
        {"Pool slider", "Pool slider", "Clip Pool"},
        {"Pool spinner up", "Pool spinner up", "Clip Pool"},
        {"Pool spinner down", "Pool spinner down", "Clip Pool"},
    };
    std::map<QString, QRect> local;    // by position prefix, in the parent's coordinates
    std::map<QString, QString> parent; // by position prefix
    // Every placement is read before any is checked, so a parent is found whatever its place in
    // the list. A missing .x or .y key stops the test at once.
    for (const Placement& p : placements) {
        const QString key = QString::fromUtf8(p.position);
        const std::optional<QString> x = settings().Find("CtrlDim", key + QStringLiteral(".x"));
        const std::optional<QString> y = settings().Find("CtrlDim", key + QStringLiteral(".y"));
        ASSERT_TRUE(x && y) << p.position;
        // toInt gives 0 for text that is not a number.
        local[key] = QRect(QPoint(x->toInt(), y->toInt()), controlSize(QString::fromUtf8(p.picture)));
        parent[key] = QString::fromUtf8(p.parent);
    }
    // The main mask judges each control; the page-one mask also judges the clip pool and its
    // parts.
    const QImage mainMask = bitmap(QStringLiteral("Main window mask"));
    const QImage pageMask = bitmap(QStringLiteral("Pool page1 mask"));
    // The map visits controls in key order, not list order, which is fine because each parent is
    // already in local.
    for (const auto& [key, rect] : local) {
        SCOPED_TRACE(key.toStdString());
        const QString up = parent[key];
        // A top-level control must fit the main window's mask size; a nested one must fit its
        // parent's rectangle, taken from 0, 0 in the parent's own coordinates.
        const QSize parentSize = up.isEmpty() ? mainMask.size() : local[up].size();
        EXPECT_TRUE(QRect(QPoint(0, 0), parentSize).contains(rect)) << "outside the window it stands on";
        QRect onMain = rect;
        // Adds each ancestor's top-left to reach main-window coordinates: for Pool_impl, the
        // offsets of Clip Pool and then of Pool page1.
        for (QString p = up; !p.isEmpty(); p = parent[p])
            onMain.translate(local[p].topLeft());
        // No control may stand where the window's outline cuts the window away.
        for (QPoint corner : {onMain.topLeft(), onMain.topRight(), onMain.bottomLeft(), onMain.bottomRight()})
            EXPECT_FALSE(isBlack(mainMask, corner)) << "corner cut away by the main window's outline";
        // Clip Pool stands directly on the page, so its own rectangle is already in page
        // coordinates; its children are moved by Clip Pool's top-left. Only two opposite corners
        // are checked against the page mask.
        if (up == QStringLiteral("Clip Pool") || key == QStringLiteral("Clip Pool")) {
            QRect onPage = key == QStringLiteral("Clip Pool") ? rect : rect.translated(local[up].topLeft());
            for (QPoint corner : {onPage.topLeft(), onPage.bottomRight()})
                EXPECT_FALSE(isBlack(pageMask, corner)) << "cut away by the page's outline";
        }
    }
}

TEST(SkinFolder, EachPageShowsItsOwnTabAndLeavesThePageButtonsVisible)
{
    // The pages are created after the page buttons and lie on top of them: a page's mask must cut the
    // places of the other two buttons, and keep the place of its own (hidden) button as its tab.
    const auto at = [](const char* prefix) {
        // Reads the ".x" and ".y" keys of a position prefix; a missing key gives -1.
        const QString k = QString::fromUtf8(prefix);
        return QPoint(setting("CtrlDim", (k + QStringLiteral(".x")).toUtf8().constData()),
                      setting("CtrlDim", (k + QStringLiteral(".y")).toUtf8().constData()));
    };
    // Pages and buttons are numbered 1 to 3, and page N owns button N.
    for (int page = 1; page <= 3; ++page) {
        const QString pageKey = QStringLiteral("Pool page%1").arg(page);
        const QImage mask = bitmap(pageKey + QStringLiteral(" mask"));
        const QPoint pageAt = at(pageKey.toUtf8().constData());
        for (int button = 1; button <= 3; ++button) {
            SCOPED_TRACE(QStringLiteral("page %1, button %2").arg(page).arg(button).toStdString());
            // The button's place, moved from main-window coordinates into the page's by
            // subtracting where the page stands.
            const QRect place = QRect(at(QStringLiteral("Pool btn%1").arg(button).toUtf8().constData()),
                                      controlSize(QStringLiteral("Pool page%1 button").arg(button)))
                                    .translated(-pageAt);
            // Only the part of the button that lies on the page mask is counted; a button partly
            // beside the page is judged on the overlap.
            const QRect inside = place.intersected(mask.rect());
            int black = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    black += isBlack(mask, {x, y});
            // Over the page's own button fewer than a quarter of the pixels may be black: a 40 x
            // 20 overlap of 800 pixels allows at most 199. Over another button every pixel must be
            // black, so that button shows through.
            if (button == page)
                EXPECT_LT(black, inside.width() * inside.height() / 4) << "the page's own tab is missing";
            else
                EXPECT_EQ(black, inside.width() * inside.height()) << "the page covers another page's button";
        }
    }
}

TEST(SkinFolder, SettingsProfileHoldsEveryKeyTheProgramReads)
{
    const Profile ini = settings();
    const std::pair<const char*, const char*> keys[] = {{"Language param", "string"},
                                                        {"debug", "drop files"},
                                                        {"debug", "delete temp files"},
                                                        {"debug", "video on"},
                                                        {"capture", "time"},
                                                        {"capture", "device"},
                                                        {"Pool param", "Video.max"},
                                                        {"Pool param", "Image.max"},
                                                        {"Pool param", "MyMovie.max"},
                                                        {"Preference", "OutputFormat"},
                                                        {"Preference", "OutputFrameRate"},
                                                        {"Preference", "OutputFrameRateMin"},
                                                        {"Preference", "OutputFrameRateMax"},
                                                        {"Preference", "CaptureFrameRate"},
                                                        {"Preference", "CaptureFrameRateMin"},
                                                        {"Preference", "CaptureFrameRateMax"},
                                                        {"Preference", "ImageDelayTime"},
                                                        {"Preference", "ImageDelayTimeMin"},
                                                        {"Preference", "ImageDelayTimeMax"},
                                                        {"Preference", "MailClient"},
                                                        {"Preference", "MailClient.NotShowAgain"},
                                                        {"Preference", "Show setup mail db"},
                                                        {"MailText db", "Not show again"},
                                                        {"MAILTEXT", "total"},
                                                        {"Message", "Load bmp err"},
                                                        {"Storyboard param", "dir"},
                                                        {"Storyboard param", "row"},
                                                        {"Storyboard param", "col"},
                                                        {"Storyboard param", "item_cx"},
                                                        {"Storyboard param", "item_cy"},
                                                        {"Storyboard param", "item_xgap"},
                                                        {"Storyboard param", "item_ygap"},
                                                        {"Storyboard param", "left_xgap"},
                                                        {"Storyboard param", "top_ygap"}};
    // A key with an empty value fails like a missing one.
    for (const auto& [section, key] : keys) {
        const std::optional<QString> value = ini.Find(section, key);
        EXPECT_TRUE(value && !value->isEmpty()) << section << "/" << key;
    }
    // The values the program's own defaults and checks rely on.
    // Photos and movies mostly come in dropped from a file manager.
    EXPECT_EQ(ini.GetProfileString("debug", "drop files", "?"), QStringLiteral("enable"));
    // The "?" default would show in the failure message if the key were missing.
    EXPECT_EQ(ini.GetProfileString("Storyboard param", "dir", "?"), QStringLiteral("horiz"));
    EXPECT_EQ(ini.GetProfileString("Message", "Load bmp err", "?"),
              QStringLiteral("Failed to load bitmap for creating controls."));
    // Recordings at the camera's full 30 frames per second, movies rendered at 15.
    EXPECT_EQ(ini.GetProfileInt("Preference", "CaptureFrameRate", -1), 30);
    EXPECT_EQ(ini.GetProfileInt("Preference", "OutputFrameRate", -1), 15);
    // Each of the three preferences must lie in its Min to Max range, both ends included; a
    // missing Max reads as -1 and fails.
    for (const char* rate : {"OutputFrameRate", "CaptureFrameRate", "ImageDelayTime"}) {
        const QByteArray k(rate);
        const int value = ini.GetProfileInt("Preference", rate, -1);
        EXPECT_GE(value, ini.GetProfileInt("Preference", (k + "Min").constData(), -1)) << rate;
        EXPECT_LE(value, ini.GetProfileInt("Preference", (k + "Max").constData(), -1)) << rate;
    }
    // The language file it names is there.
    EXPECT_TRUE(
        QFile::exists(stageDir() + QLatin1Char('/') + ini.GetProfileString("Language param", "string", "")));
}

TEST(SkinFolder, LanguageFileHasAFittingTextForEveryKey)
{
    // Section, key, and the arguments the program fills in: s a text, d a number.
    struct Text
    {
        const char* section;
        const char* key;
        const char* args;
    };
    // Each entry gives section, key and the arguments in the order the program passes them: "dss"
    // is a number and then two texts. Section and key names are used exactly as written here.
    const Text texts[] = {
        {"Common", "Stand by", ""},
        {"Common", "init recording", ""},
        {"Common", "HD is not enough", ""},
        {"Common", "Record timeout", ""},
        {"Common", "Video error", ""},
        {"Common", "Unknown error", ""},
        {"Common", "Query quit", ""},
        {"Common", "Bad Video pool", ""},
        {"Common", "Bad Image pool", ""},
        {"Common", "Bad MyMovie pool", ""},
        {"Common", "Bad database", ""},
        {"Common", "Select item before del it", ""},
        {"Common", "Cannot edit exe", ""},
        {"Common", "Can only edit AviBmp", ""},
        {"Common", "Cannot edit a clip on Preview", ""},
        {"Common", "Too many clips on SB", ""},
        {"Common", "Remove bad item from SB", ""},
        {"Common", "Bad output file type", ""},
        {"Common", "Interrupt render", ""},
        {"Common", "Interrupt compress", ""},
        {"Common", "NO MAPI", ""},
        {"Common", "Unknown mail client", ""},
        {"Common", "Failed to acquire image", ""},
        {"Common", "Image error", ""},
        {"Common", "No associated file", ""},
        {"Common", "Cannot save pool", "s"},
        {"String format", "Cannot move recording", "ss"},
        {"String format", "Recording ended early", "s"},
        {"String format", "Video pool over limit", "d"},
        {"String format", "Cannot open help", "s"},
        {"String format", "AviObj assert", "s"},
        {"String format", "BmpObj assert", "s"},
        {"String format", "Delete item", "s"},
        {"String format", "ClipInfoTip", "dss"},
        {"String format", "ClipMenu.SendMail", "s"},
        {"String format", "ClipMenu.Delete", "s"},
        {"String format", "Clip used in Storyboard", "d"},
        {"String format", "Video pool size limit", "d"},
        {"String format", "Image pool size limit", "d"},
        {"String format", "MyMovie pool size limit", "d"},
        {"String format", "File size", "s"},
        {"String format", "AVI clip tip", "dd"},
        {"String format", "BMP clip tip", "dd"},
        {"String format", "Remove item from SB", "s"},
        {"String format", "Check difference of marks", "d"},
        {"String format", "Check difference of marks - 2", "d"},
        {"String format", "NO _Unreel.exe", ""},
        {"String format", "Render failed", "s"},
        {"String format", "Render disk full", ""},
        {"String format", "Failed to insert Image pool", ""},
        {"String format", "Failed to insert Movie pool", ""},
        {"String format", "Failed to open file", "s"},
        {"String format", "NO TWAIN_32.DLL", ""},
        {"String format", "Remove item from MyMovie", "s"},
        {"String format", "Cannot run EXE obj", "s"},
        {"String format", "Begin render", ""},
        {"String format", "Rendering", "d"},
        {"String format", "Begin convert", "s"},
        {"String format", "Begin compress", ""},
        {"String format", "Compressing", "d"},
        {"String format", "Unknown file format", "s"},
        {"String format", "Ignore op", ""},
        {"String format", "Use AVI as attachment", "ss"},
        {"String foramt", "Remvoe item from pool", "s"},
        {"String foramt", "Check items on SB", "ds"},
        {"Message", "Create ctrl err", ""},
        {"Message", "alert_render_prj", ""},
        {"Insert image dialog", "title", ""},
        {"Insert image dialog", "filter", ""},
        {"StopRender db", "message", ""},
        {"StopRender db", "Cancel button", ""},
        {"Avi2Exe notice db", "message", ""},
        {"Avi2Exe notice db", "Cancel button", ""},
        {"MailText db", "Caption", ""},
        {"MailText db", "OK button", ""},
        {"MailText db", "Not show again", ""},
        {"MailText db", "rtf", ""},
        {"SetupMail db", "Caption", ""},
        {"SetupMail db", "IDC_Frame", ""},
        {"SetupMail db", "IDC_UsePlume", ""},
        {"SetupMail db", "IDC_UseMAPI", ""},
        {"SetupMail db", "IDC_UseAOL", ""},
        {"SetupMail db", "IDOK", ""},
        {"SetupMail db", "IDC_NotShowAgain", ""},
        {"DelClip db", "Caption", ""},
        {"DelClip db", "IDC_Info", ""},
        {"DelClip db", "IDC_ItemTitle", ""},
        {"DelClip db", "IDC_FileTitle", ""},
        {"DelClip db", "IDC_Msg", ""},
        {"DelClip db", "IDC_DelFileCheck", ""},
        {"DelClip db", "IDOK", ""},
        {"DelClip db", "IDCANCEL", ""},
        {"Properties dialog", "Caption", ""},
        {"Properties dialog", "Name Title", ""},
        {"Properties dialog", "Type Title", ""},
        {"Properties dialog", "Location Title", ""},
        {"Properties dialog", "Size Title", ""},
        {"Properties dialog", "OK button", ""},
        {"Properties dialog", "Bitmap type str", ""},
        {"Properties dialog", "AVI file type str", ""},
        {"Properties dialog", "Self-Extractor type str", ""},
        {"Properties dialog", "Wave file type str", ""},
        {"Properties dialog", "Unknown type str", ""},
        {"Preference db", "Caption", ""},
        {"Preference db", "IDC_OutputParamFrame", ""},
        {"Preference db", "IDC_OutputFormatText", ""},
        {"Preference db", "IDC_OutputFrameRateText", ""},
        {"Preference db", "IDC_ImageDelayTimeText", ""},
        {"Preference db", "IDC_VideoSettingsText", ""},
        {"Preference db", "IDC_CaptureFrameRateText", ""},
        {"Preference db", "IDC_VideoSourceButton", ""},
        {"Preference db", "IDC_ShowSetupMail_db", ""},
        {"Preference db", "IDC_MailClientText", ""},
        {"Preference db", "IDC_MailClientPlume", ""},
        {"Preference db", "IDC_MailClientMAPI", ""},
        {"Preference db", "IDC_MailClientAOL", ""},
        {"Preference db", "IDOK", ""},
        {"Preference db", "IDCANCEL", ""},
        {"Preference db", "Bad capture frame rate", ""},
        {"Preference db", "Bad image display time", ""},
        {"Preference db", "Bad output frame rate", ""},
        {"tooltip", "pool page1", ""},
        {"tooltip", "pool page2", ""},
        {"tooltip", "pool page3", ""},
        {"tooltip", "mini", ""},
        {"tooltip", "exit", ""},
        {"tooltip", "help", ""},
        {"tooltip", "Insert image", ""},
        {"tooltip", "Select device", ""},
        {"tooltip", "Acquire image", ""},
        {"tooltip", "Delete object", ""},
        {"tooltip", "Preview result", ""},
        {"tooltip", "NewStory", ""},
        {"tooltip", "DelClip", ""},
        {"tooltip", "Render", ""},
        {"tooltip", "SendMail", ""},
        {"tooltip", "Bluecast", ""},
        {"tooltip", "Preference", ""},
        {"tooltip", "pool slider", ""},
        {"tooltip", "pool spinner up", ""},
        {"tooltip", "pool spinner down", ""},
        {"tooltip", "Record", ""},
        {"tooltip", "BackToRecord", ""},
        {"tooltip", "Play", ""},
        {"tooltip", "Pause", ""},
        {"tooltip", "Stop", ""},
        {"tooltip", "Backward", ""},
        {"tooltip", "Forward", ""},
        {"tooltip", "Markin", ""},
        {"tooltip", "Markout", ""},
        {"tooltip", "Snapshot", ""},
        {"tooltip", "StoryNavigator.left", ""},
        {"tooltip", "StoryNavigator.right", ""},
    };
    const Profile lang = language();
    // The sample text argument; numbers are passed as 1, or as 1 and 2 when there are two.
    const QString s = QStringLiteral("x");
    for (const Text& t : texts) {
        SCOPED_TRACE(std::string(t.section) + "/" + t.key);
        const std::optional<QString> text = lang.Find(t.section, t.key);
        // A missing key stops this entry, since the checks below read the text.
        ASSERT_TRUE(text.has_value());
        // Spaces alone count as empty.
        EXPECT_FALSE(text->trimmed().isEmpty());
        // 199 characters pass; 200 fail.
        EXPECT_LE(text->size(), 199) << "the program reads at most 199 characters";
        // The text must take exactly the arguments the program passes, or the program falls back to its
        // built-in default; a plain text must not carry a placeholder at all.
        const std::string args = t.args;
        // Starts false, so an argument pattern not handled below fails the check instead of
        // passing unnoticed.
        bool fits = false;
        if (args.empty())
            fits = FormatMatches(*text, {});
        else if (args == "s")
            fits = FormatMatches(*text, {s});
        else if (args == "d")
            fits = FormatMatches(*text, {1});
        else if (args == "ss")
            fits = FormatMatches(*text, {s, s});
        else if (args == "dd")
            fits = FormatMatches(*text, {1, 2});
        else if (args == "ds")
            fits = FormatMatches(*text, {1, s});
        else if (args == "dss")
            fits = FormatMatches(*text, {1, s, s});
        EXPECT_TRUE(fits) << "placeholders do not fit the arguments " << args << ": " << text->toStdString();
    }
}

TEST(SkinFolder, ProfilesHaveNoRepeatedSectionsOrKeys)
{
    // A reader takes the first section of a name and the first key in it: a repeat would be ignored.
    for (const char* file : {"qCinefold.ini", "qCinefold.str.us"}) {
        SCOPED_TRACE(file);
        QFile in(stageDir() + QLatin1Char('/') + QString::fromUtf8(file));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QSet<QString> sections, keys;
        QString section;
        // Lines are split on '\n' and trimmed, so a trailing '\r' and indentation do not matter;
        // empty lines and lines starting with ';' are skipped.
        for (const QByteArray& raw : in.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
            if (line.startsWith(QLatin1Char('['))) {
                // Section names are compared in lower case, so "[Common]" and "[common]" count as
                // a repeat.
                section = line.toLower();
                EXPECT_FALSE(sections.contains(section)) << section.toStdString();
                sections.insert(section);
                continue;
            }
            // A key is compared with its section in front, so the same key in two sections is
            // allowed; a key before any section gets an empty section. A line with no '=' gives
            // the whole line as its key, and the check below fails it.
            const QString key =
                section + QLatin1Char('/') + line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            EXPECT_TRUE(line.contains(QLatin1Char('='))) << line.toStdString();
            EXPECT_FALSE(keys.contains(key)) << key.toStdString();
            keys.insert(key);
        }
    }
}

TEST(SkinFolder, GeneratorWritesTheSameBytesEveryRun)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess skingen;
    // SKINGEN_PROGRAM and SKIN_SOURCE_DIR come from the build; the generator writes into an empty
    // temporary directory.
    skingen.start(QStringLiteral(SKINGEN_PROGRAM), {out.path(), QStringLiteral(SKIN_SOURCE_DIR)});
    // Waits at most 60 seconds for the generator.
    ASSERT_TRUE(skingen.waitForFinished(60000));
    ASSERT_EQ(skingen.exitCode(), 0) << skingen.readAllStandardError().toStdString();

    int compared = 0;
    for (QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString fresh = it.next();
        // The path after the temporary directory, leading slash kept, names the staged file to
        // compare against.
        const QString staged = stageDir() + fresh.mid(out.path().size());
        SCOPED_TRACE(staged.toStdString());
        QFile a(fresh), b(staged);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // A file the generator makes but the stage lacks fails to open above; files only in the
        // stage are not looked at.
        EXPECT_TRUE(a.readAll() == b.readAll()) << "differs from the build's run";
        ++compared;
    }
    // Zero files compared would mean the generator wrote nothing, which must not pass.
    EXPECT_GT(compared, 0);
}
