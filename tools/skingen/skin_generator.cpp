/*
 * Turns the layout into the skin's files. drawSkin paints every picture into a map keyed by the
 * "Bitmap" keys, drawing each parent before its children, because each child is cut from or
 * painted over the picture it stands on. Button strips are cropped from their parent's finished
 * picture and then drawn over that background. writeBitmaps checks each picture against the
 * layout's size before writing it, and writeSettings appends the sections derived from the layout
 * to a hand-written profile. Each writer reports its first failure through an optional message and
 * returns false.
 */
#include "skin_generator.h"

#include "dib_file.h"
#include "packed_dib.h"
#include "skin_buttons.h"
#include "skin_canvas.h"
#include "skin_layout.h"
#include "skin_panels.h"
#include "skin_style.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace skin {

namespace {

using namespace layout;

// Pairs a part key of the layout with how its button strip is drawn; a key that names no part
// makes part() throw while the skin is drawn.
struct ButtonOfKey
{
    const char* key;
    ButtonSpec spec;
};

const QColor kDanger{0xff, 0x6b, 0x7a};

// Each key must match a Part key in the layout, and drawSkin draws that part's strip over the
// part's parent. Plain buttons carry an empty label and, unless one is given, a
// default-constructed QColor as accent.
std::vector<ButtonOfKey> buttonSpecs()
{
    const auto plain = [](ButtonStyle style, Icon icon, QColor accent = {}) {
        return ButtonSpec{style, icon, {}, accent};
    };
    const auto labelled = [](ButtonStyle style, Icon icon, const char* label, QColor accent) {
        return ButtonSpec{style, icon, QString::fromUtf8(label), accent};
    };
    return {
        {"Bluecast", plain(ButtonStyle::Window, Icon::Home)},
        {"Preference", plain(ButtonStyle::Window, Icon::Gear)},
        {"Help", plain(ButtonStyle::Window, Icon::Help)},
        {"Mini", plain(ButtonStyle::Window, Icon::Minimise)},
        {"Exit", plain(ButtonStyle::WindowClose, Icon::Close)},
        {"Record", plain(ButtonStyle::Transport, Icon::Record, color::record)},
        {"BackToRecord", plain(ButtonStyle::Transport, Icon::LiveCamera, color::record)},
        {"Snapshot", plain(ButtonStyle::Transport, Icon::Snapshot)},
        {"Backward", plain(ButtonStyle::Transport, Icon::StepBack)},
        {"Play", plain(ButtonStyle::Transport, Icon::Play)},
        {"Pause", plain(ButtonStyle::Transport, Icon::Pause)},
        {"Forward", plain(ButtonStyle::Transport, Icon::StepForward)},
        {"Stop", plain(ButtonStyle::Transport, Icon::Stop)},
        {"Markin", plain(ButtonStyle::Transport, Icon::MarkIn)},
        {"Markout", plain(ButtonStyle::Transport, Icon::MarkOut)},
        {"Pool page1 button", labelled(ButtonStyle::Tab, Icon::Film, "Videos", color::videos)},
        {"Pool page2 button", labelled(ButtonStyle::Tab, Icon::Picture, "Pictures", color::pictures)},
        {"Pool page3 button", labelled(ButtonStyle::Tab, Icon::Clapper, "Movies", color::movies)},
        {"Pool spinner up", plain(ButtonStyle::Spinner, Icon::ChevronUp)},
        {"Pool spinner down", plain(ButtonStyle::Spinner, Icon::ChevronDown)},
        {"Insert image", labelled(ButtonStyle::Tool, Icon::AddPicture, "Add picture", color::pictures)},
        {"Select device", labelled(ButtonStyle::Tool, Icon::Scanner, "Choose scanner", color::pictures)},
        {"Acquire image", labelled(ButtonStyle::Tool, Icon::Scan, "Scan picture", color::pictures)},
        {"Delete object", labelled(ButtonStyle::Tool, Icon::Trash, "Delete", kDanger)},
        {"Preview result", labelled(ButtonStyle::Tool, Icon::PlayCircle, "Play movie", color::movies)},
        {"StoryNavigator.left", plain(ButtonStyle::Arrow, Icon::ChevronLeft)},
        {"StoryNavigator.right", plain(ButtonStyle::Arrow, Icon::ChevronRight)},
        {"NewStory",
         labelled(ButtonStyle::Story, Icon::NewStory, "New story", color::brandFrom.lighter(130))},
        {"DelClip", labelled(ButtonStyle::Story, Icon::RemoveClip, "Remove clip", kDanger)},
        {"Render", labelled(ButtonStyle::Primary, Icon::Reel, "Render", color::brandFrom)},
        {"SendMail", labelled(ButtonStyle::Story, Icon::Send, "Send", color::brandTo)},
    };
}

// The picture of the window a part stands on.
QImage parentPicture(const SkinImages& images, const Part& p)
{
    // A part with no parent stands on the main window. The map is const here, so a key that was
    // never drawn yields a null QImage and nothing is inserted.
    return images[p.parent.isEmpty() ? QStringLiteral("Main window") : p.parent];
}

// Stores the message only when the caller gave somewhere to keep it, and returns false so that a
// failed check can end with a single return of this call.
bool fail(QString* why, const QString& text)
{
    if (why) *why = text;
    return false;
}

// A slider thumb rests on the middle of its track; its corners show the track there.
QImage thumbBackground(const QImage& track, QSize thumb, bool vertical)
{
    // Centres the thumb along the track and keeps it flush on the other axis: a 352 x 24 track
    // with a 14 x 24 thumb gives (169, 0), and a 24 x 216 track with a 24 x 34 thumb gives (0,
    // 91).
    const QPoint at = vertical ? QPoint(0, (track.height() - thumb.height()) / 2)
                               : QPoint((track.width() - thumb.width()) / 2, 0);
    return cropOf(track, QRect(at, thumb));
}

} // namespace

SkinImages drawSkin()
{
    SkinImages images;
    // The main window comes first because the hint card, preview, pages and storyboard all take it
    // as their background.
    const QImage main = drawMainWindow();
    images[QStringLiteral("Main window")] = main;
    images[QStringLiteral("Main window mask")] = drawMainMask();
    images[QStringLiteral("Pool page3 bk")] = drawHintCard(main, true);

    // The indicator and the clip slider sit on the preview panel, so they are drawn from its
    // picture; the slider picture then supplies the ground behind its thumb.
    const QImage preview = drawPreview(main);
    images[QStringLiteral("Preview")] = preview;
    images[QStringLiteral("Clip indicator")] = drawClipIndicator(preview);
    images[QStringLiteral("Clip view")] = drawClipView();
    const QImage clipSlider = drawClipSlider(preview);
    images[QStringLiteral("Clip slider")] = clipSlider;
    images[QStringLiteral("Clip slider thumb")] =
        thumbStrip(thumbBackground(clipSlider, kClipThumb, false), false);

    // Makes "Pool page1" to "Pool page3", each with a " mask" partner under the same key plus "
    // mask".
    for (int page = 1; page <= 3; ++page) {
        const QString key = QStringLiteral("Pool page%1").arg(page);
        images[key] = drawPage(main, page);
        images[key + QStringLiteral(" mask")] = drawPageMask(page);
    }
    // Frame, grid and slider are shared by the three pages, whose bodies are alike where the frame stands.
    const QImage frame = drawPoolFrame(images[QStringLiteral("Pool page1")]);
    images[QStringLiteral("Clip pool")] = frame;
    images[QStringLiteral("Clip pool impl")] = drawPoolGrid(frame);
    const QImage poolSlider = drawPoolSlider(frame);
    images[QStringLiteral("Pool slider")] = poolSlider;
    images[QStringLiteral("Pool slider thumb")] =
        thumbStrip(thumbBackground(poolSlider, kPoolThumb, true), true);

    images[QStringLiteral("Storyboard")] = drawStoryboard(main);
    images[QStringLiteral("BadFile")] = drawBadFile();
    images[QStringLiteral("DefExe")] = drawSelfPlayingMovie();
    images[QStringLiteral("Cursor 132")] = drawCursor(true);
    images[QStringLiteral("Cursor 132 mask")] = drawCursorMask(true);
    images[QStringLiteral("Cursor 133")] = drawCursor(false);
    images[QStringLiteral("Cursor 133 mask")] = drawCursorMask(false);

    // Runs after every panel is drawn, so each parent picture is final. For "Play", with parent
    // "Preview" and rect (152, 386, 38, 38), that square is cropped from the preview picture and
    // the strip is drawn over it.
    for (const ButtonOfKey& button : buttonSpecs()) {
        const Part& p = part(QString::fromUtf8(button.key));
        images[p.key] = buttonStrip(cropOf(parentPicture(images, p), p.rect), button.spec);
    }
    return images;
}

bool writeBitmaps(const QString& folder, const SkinImages& images, QString* why)
{
    // Walks the layout, not the map, so pictures the layout does not list are never written. A
    // listed key missing from the map gives a null picture whose 0 x 0 size fails the check.
    // Writing stops at the first failure and leaves the files already written in place.
    for (const Part& p : parts()) {
        const QImage image = images.value(p.key);
        // A strip must be four pictures wide: "Play" at 38 x 38 needs a 152 x 38 picture.
        if (image.size() != p.fileSize())
            return fail(why, QStringLiteral("the picture \"%1\" is %2 x %3, the layout needs %4 x %5")
                                 .arg(p.key)
                                 .arg(image.width())
                                 .arg(image.height())
                                 .arg(p.fileSize().width())
                                 .arg(p.fileSize().height()));
        const QString path = folder + QLatin1Char('/') + p.file;
        // File names carry a subfolder such as "skin/", which is created when it is missing.
        if (!QDir().mkpath(QFileInfo(path).path()))
            return fail(why, QStringLiteral("cannot create the folder of %1").arg(path));
        if (!WriteDibFile(path, PackedDib::fromImage(image)))
            return fail(why, QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

bool writeSettings(const QString& path, const QString& settingsSource, QString* why)
{
    QFile source(settingsSource);
    if (!source.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("cannot read %1").arg(settingsSource));
    // Splitting on LF and then dropping a trailing CR gives the same lines whether the source ends
    // its lines with CRLF or LF.
    QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // Trailing blank lines are dropped, so each appended section is set off by exactly the one
    // blank line that section() adds.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // Appends a blank line, a "; " comment line and the "[name]" header, in that order.
    const auto section = [&lines](const char* name, const char* comment) {
        lines << QString() << QStringLiteral("; ") + QString::fromUtf8(comment)
              << QStringLiteral("[%1]").arg(QString::fromUtf8(name));
    };
    const auto value = [&lines](const QString& key, const QString& text) {
        lines << key + QLatin1Char('=') + text;
    };
    const auto number = [&value](const QString& key, int n) { value(key, QString::number(n)); };

    // With the layout's numbers this writes row=1, col=8, item_cx=80, item_cy=60, item_xgap=16,
    // item_ygap=0, left_xgap=14 and top_ygap=10.
    section("Storyboard param", "The storyboard grid: one row of cells scrolled by columns");
    value(QStringLiteral("dir"), QStringLiteral("horiz"));
    number(QStringLiteral("row"), kStoryRows);
    number(QStringLiteral("col"), kStoryColumns);
    number(QStringLiteral("item_cx"), kCell.width());
    number(QStringLiteral("item_cy"), kCell.height());
    number(QStringLiteral("item_xgap"), kStoryGap);
    number(QStringLiteral("item_ygap"), 0);
    number(QStringLiteral("left_xgap"), kStoryLeft);
    number(QStringLiteral("top_ygap"), kStoryTop);

    section("Bitmap", "Skin pictures, relative to the program folder");
    for (const Part& p : parts())
        value(p.key, p.file);

    section("CtrlDim", "Control positions inside the window each control stands on");
    QSet<QString> written;
    // Parts with an empty position get no entry, and a position shared by several parts is written
    // once, from the first such part. Values are the rect's corner in the parent: "Play" gives
    // Play.x=152 and Play.y=386, relative to the preview panel.
    for (const Part& p : parts()) {
        if (p.position.isEmpty() || written.contains(p.position)) continue;
        written.insert(p.position);
        number(p.position + QStringLiteral(".x"), p.rect.x());
        number(p.position + QStringLiteral(".y"), p.rect.y());
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any earlier profile as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return fail(why, QStringLiteral("cannot write %1").arg(path));
    // Lines are joined with CRLF, and the last line gets its own CRLF end.
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    if (!out.commit()) return fail(why, QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool copyFile(const QString& from, const QString& to, QString* why)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return fail(why, QStringLiteral("cannot read %1").arg(from));
    if (!QDir().mkpath(QFileInfo(to).path()))
        return fail(why, QStringLiteral("cannot create the folder of %1").arg(to));
    QSaveFile out(to);
    // The whole source is read into memory and written in one call; a failed open, a negative
    // write count or a failed commit each report the target.
    if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) < 0 || !out.commit())
        return fail(why, QStringLiteral("cannot write %1").arg(to));
    return true;
}

bool writePng(const QString& path, const QImage& image, QString* why)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return fail(why, QStringLiteral("cannot create the folder of %1").arg(path));
    QSaveFile out(path);
    // The picture is encoded straight into the QSaveFile, so a failed encode skips commit and the
    // target stays unchanged.
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
        return fail(why, QStringLiteral("cannot write %1").arg(path));
    return true;
}

} // namespace skin
