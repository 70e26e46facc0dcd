/*
 * Builds a fixed 640 x 440 window of glyphs. One background image glyph is the parent of all the
 * others, and every glyph given a callback shares one GalleryCallback, which reports back to
 * NoteEvent, Clicked and SliderMoved. NoteEvent writes each event into the bottom label. Clicked
 * either switches the four command buttons through their updaters or opens a clip dialog on a
 * freshly written sample bitmap. SliderMoved shows the horizontal slider's position. Pictures
 * handed to glyphs by pointer are kept in m_pictures.
 */
#include "gallery_window.h"

#include "bmp_button_updater.h"
#include "bmp_obj.h"
#include "cbmp_button.h"
#include "cglyph_slider.h"
#include "cimage.h"
#include "clabel.h"
#include "delete_clip_db.h"
#include "dib_file.h"
#include "gallery_callback.h"
#include "gallery_pictures.h"
#include "packed_dib.h"
#include "properties_db.h"
#include "window_shape.h"

#include <QPainter>

namespace {
// The record row's ids run 111 to 114 in order, and OnKeyDown steps along the row with id - 1 and
// id + 1.
enum Id
{
    RecordId = 111,
    PlayId,
    StopId,
    SnapshotId,
    ToggleId = 120,
    RoundId = 121,
    PropertiesId = 130,
    DeleteId = 131,
    HSliderId = 100,
    VSliderId = 101,
    ImageId = 140,
    ValueId = 150,
    EventId = 151,
};

const char* eventName(int code)
{
    static const char* const names[] = {"LButtonDown", "LButtonUp", "RButtonDown", "RButtonUp",  "MouseMove",
                                        "Drag",        "Click",     "DoubleClick", "MouseEnter", "MouseLeave",
                                        "KeyDown",     "Tick",      "SetCursor",   "Created"};
    // Codes outside the 14 names give "?".
    return code >= 0 && code < 14 ? names[code] : "?";
}

// A small picture of a film frame for the plain image glyph.
QPixmap filmFrame(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(250, 190, 120));
    sky.setColorAt(1, QColor(120, 60, 120));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 230, 150));
    p.setPen(Qt::NoPen);
    // A sun of radius 18 at two-thirds of the width, ground over the bottom quarter, then sprocket
    // holes every 18 pixels along the top and bottom.
    p.drawEllipse(QPoint(size.width() * 2 / 3, size.height() / 2), 18, 18);
    p.setBrush(QColor(40, 30, 50));
    p.drawRect(0, size.height() * 3 / 4, size.width(), size.height() / 4);
    p.setBrush(Qt::black);
    for (int x = 6; x < size.width(); x += 18) {
        p.drawRect(x, 3, 9, 7);
        p.drawRect(x, size.height() - 10, 9, 7);
    }
    return QPixmap::fromImage(image);
}
} // namespace

GalleryWindow::GalleryWindow()
{
    setWindowTitle(QStringLiteral("Cinefold glyph gallery"));
    m_callback = new GalleryCallback(this);
    m_callback->AddRef(); // the window's own reference, so the callback outlives every glyph

    // One pixel wider and taller than the window, as with the other panels here, since an image
    // glyph hides its last row and column.
    const QPixmap& background = m_pictures.emplace_back(GalleryBackground(QSize(641, 441)));
    m_background = new CImage;
    // Created on the window itself; every later glyph is made with m_background as its parent.
    m_background->CreateAt(this, &background, 0, 0, 1);
    setFixedSize(640, 440);

    // Command buttons, their updaters, and a toggle that switches them.
    const QString tips[] = {QStringLiteral("Record a clip"), QStringLiteral("Play the clip"),
                            QStringLiteral("Stop"), QStringLiteral("Take a snapshot")};
    const QString texts[] = {QStringLiteral("Record"), QStringLiteral("Play"), QStringLiteral("Stop"),
                             QStringLiteral("Snapshot")};
    for (int i = 0; i < 4; ++i) {
        // 96-pixel buttons placed 104 apart leave 8-pixel gaps: x = 16, 120, 224, 328, with ids
        // 111 to 114.
        CBmpButton* button = makeButton(texts[i], 16 + i * 104, 64, RecordId + i, tips[i]);
        m_updaters.push_back(std::make_unique<BmpButton_updater>(button));
    }
    makeButton(QStringLiteral("Disable"), 440, 64, ToggleId,
               QStringLiteral("Switch the four buttons off and on"));
    // A round button, cut to its circle with a mask.
    auto* round = new CBmpButton;
    round->CreateAt(m_background, ButtonStrip(QStringLiteral("Go"), QSize(52, 52), true), 570, 56, RoundId);
    // The mask's black pixels, the area outside the circle, are keyed out.
    SetWindowShape(round, RoundMask(QSize(52, 52)), qRgb(0, 0, 0));
    round->SetCallback(m_callback);
    round->SetTipText(QStringLiteral("A round button: its corners are cut away"));

    // Sliders: horizontal with a value label, vertical beside the film frame.
    m_hslider = new CGlyphSlider;
    m_hslider->CreateAt(m_background, SliderTrack(QSize(400, 26), false), ThumbStrip(QSize(18, 24), false),
                        16, 124, HSliderId, false);
    // 0 to 100, shown by SliderMoved in the value label.
    m_hslider->SetRange(0, 100);
    m_hslider->SetCallback(m_callback);
    m_hslider->SetTipText(QStringLiteral("Drag the thumb or click the track"));
    const QPixmap& valuePanel = m_pictures.emplace_back(LabelPanel(QSize(151, 31)));
    // Starts at "Value 0" to match the slider's lowest value.
    m_value = makeLabel(QStringLiteral("Value 0"), &valuePanel, 430, 122, ValueId, CLabel::Centre, true);

    m_vslider = new CGlyphSlider;
    m_vslider->CreateAt(m_background, SliderTrack(QSize(26, 200), true), ThumbStrip(QSize(24, 18), true), 240,
                        176, VSliderId, true);
    // Only reported through NoteEvent; SliderMoved ignores this slider.
    m_vslider->SetRange(0, 10);
    m_vslider->SetCallback(m_callback);

    // Labels in every alignment.
    const QPixmap& panel = m_pictures.emplace_back(LabelPanel(QSize(139, 31)));
    makeLabel(QStringLiteral("Left"), &panel, 290, 176, 160, CLabel::Left, false);
    makeLabel(QStringLiteral("Centre"), &panel, 290, 212, 161, CLabel::Centre, false);
    makeLabel(QStringLiteral("Right"), &panel, 290, 248, 162, CLabel::Right, false);
    makeLabel(QStringLiteral("Shadowed"), &panel, 290, 284, 163, CLabel::CentreAlways, true);
    makeLabel(QStringLiteral("A text too wide for its label"), &panel, 290, 320, 164, CLabel::Centre, false);

    // A plain image glyph.
    const QPixmap& frame = m_pictures.emplace_back(filmFrame(QSize(209, 161)));
    auto* image = new CImage;
    image->CreateAt(m_background, &frame, 16, 176, ImageId);
    image->SetCallback(m_callback);
    image->SetTipText(QStringLiteral("An image glyph"));

    // The clip dialogs.
    makeButton(QStringLiteral("Properties"), 450, 176, PropertiesId,
               QStringLiteral("Show the clip properties"));
    makeButton(QStringLiteral("Delete"), 450, 222, DeleteId, QStringLiteral("Ask to delete a clip"));

    const QPixmap& eventPanel = m_pictures.emplace_back(LabelPanel(QSize(609, 31)));
    // Assigned last: NoteEvent returns early while m_event is null, so events from glyphs made
    // earlier are not shown.
    m_event = makeLabel(QStringLiteral("Move over a glyph, press, drag, or use the arrow keys"), &eventPanel,
                        16, 392, EventId, CLabel::Left, false);
}

GalleryWindow::~GalleryWindow()
{
    // Cleared first, while the buttons the updaters were made with still exist.
    m_updaters.clear();
    delete m_background; // with every glyph on it, before the pictures they show
    // Released last, once no glyph is left to call it.
    m_callback->Release();
}

CBmpButton* GalleryWindow::makeButton(const QString& text, int x, int y, int id, const QString& tip)
{
    auto* button = new CBmpButton;
    button->CreateAt(m_background, ButtonStrip(text, QSize(96, 36)), x, y, id);
    button->SetCallback(m_callback);
    button->SetTipText(tip);
    // A button takes focus only when clicked, never by Tab.
    button->setFocusPolicy(Qt::ClickFocus); // so the arrow keys can be tried
    return button;
}

CLabel* GalleryWindow::makeLabel(const QString& text, const QPixmap* panel, int x, int y, int id,
                                 int alignment, bool shadow)
{
    auto* label = new CLabel;
    label->SetFontHeight(18);
    label->SetBold(1);
    label->CreateLabel(m_background, text, panel, x, y, id);
    label->SetTextColor(QColor(235, 240, 255));
    label->SetShadowColor(QColor(0, 0, 0));
    label->SetAlignment(alignment);
    label->SetShadow(shadow);
    return label;
}

void GalleryWindow::NoteEvent(const GlyphEvent& event)
{
    if (!m_event) return;
    m_event->SetText(QStringLiteral("Last event: %1 from glyph %2 at (%3, %4)")
                         .arg(QLatin1String(eventName(event.code)))
                         .arg(event.sender ? event.sender->id() : 0)
                         .arg(event.x)
                         .arg(event.y));
    m_event->Invalidate();
}

void GalleryWindow::Clicked(int id)
{
    if (id == ToggleId) {
        // Flips the shared state and passes it to every updater, so the four command buttons
        // change together.
        m_commandsOn = !m_commandsOn;
        for (auto& updater : m_updaters)
            updater->Update(m_commandsOn);
    } else if (id == PropertiesId) {
        // Opens modally on a sample bitmap that was rewritten just now.
        Properties_db dialog(sampleBitmap(), 0, this);
        dialog.DoModal();
    } else if (id == DeleteId) {
        // Asks about a sample clip in a private folder; Yes deletes only that sample.
        BmpObj clip;
        clip.SetFile(sampleBitmap());
        DeleteClip_db ask(this);
        ask.SetClip(&clip);
        // Here the remove-item hook only reports in the event label.
        ask.SetRemoveItem([this] {
            m_event->SetText(QStringLiteral("Yes: the pool would remove its item now"));
            m_event->Invalidate();
        });
        ask.DoModal();
    }
}

void GalleryWindow::SliderMoved(int id)
{
    if (id == HSliderId) {
        m_value->SetText(QStringLiteral("Value %1").arg(m_hslider->GetPos()));
        m_value->Invalidate();
    }
}

QString GalleryWindow::sampleBitmap()
{
    // Rewritten on every call with a fresh 80 x 60 film frame, so each dialog sees the same
    // sample.
    const QString path = m_samples.filePath(QStringLiteral("I00001.bmp"));
    WriteDibFile(path, PackedDib::fromImage(filmFrame(QSize(80, 60)).toImage()));
    return path;
}
