/*
 * Creates the preview's one-line text label over the "Clip indicator" picture and passes text
 * through to it. create_labels loads the picture into m_bitmap and places the label at the CtrlDim
 * position. When the picture is dark on average, it also gives the label a light text colour. The
 * destructor deletes the label. Until create_labels succeeds, set_text does nothing and text
 * returns an empty string.
 */
#include "clip_indicator.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "bitmap_file.h"
#include "clabel.h"
#include "wnd_serializer.h"

#include <optional>

#include <QImage>

namespace {
constexpr int kLabelId = 0;

// The text stands out from the skin's picture: light on a dark display, the tip colour (dark)
// on a light one or when there is no picture.
std::optional<QColor> textColorOn(const QPixmap& picture)
{
    // With no picture, the label keeps its default colour.
    if (picture.isNull()) return std::nullopt;
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) sum += qGray(line[x]);
    }
    const qint64 pixels = qint64(image.width()) * image.height();
    // The average grey over all pixels decides: an average of 128 or more, or an image with no
    // pixels, counts as light and keeps the default colour. Example: an all-black picture averages
    // 0, so the text turns light.
    if (pixels == 0 || sum / pixels >= 128) return std::nullopt;
    return QColor(0xec, 0xef, 0xf5);
}
} // namespace

Clip_indicator::~Clip_indicator()
{
    delete m_label;
}

bool Clip_indicator::create_labels(QWidget* parent)
{
    try {
        // A picture that does not load is reported but does not stop the label; m_bitmap then
        // stays null and the text keeps its default colour.
        if (!LoadBitmapFile(ModulePath(SettingString("Bitmap", "Clip indicator", "")), &m_bitmap))
            err_wnd() << "Cannot load bitmap file for preview pool indicator.\r\n";
        // The label is held in a unique_ptr until every step has succeeded, so a failed
        // CreateLabel or a throw deletes it; only then does m_label take it over.
        auto label = std::make_unique<CLabel>();
        const int x = SettingInt("CtrlDim", "Clip indicator.x", 0);
        const int y = SettingInt("CtrlDim", "Clip indicator.y", 0);
        if (!label->CreateLabel(parent, LangString("Common", "Stand by", "Ready"), &m_bitmap, x, y, kLabelId))
            return false;
        label->SetAlignment(CLabel::Left);
        if (const std::optional<QColor> color = textColorOn(m_bitmap)) label->SetTextColor(*color);
        m_label = label.release();
        return true;
    } catch (...) {
        err_wnd() << "Clip_indicator::create_labels(), exp\r\n";
        return false;
    }
}

void Clip_indicator::set_text(const QString& text)
{
    if (!m_label) return;
    m_label->SetText(text);
    // Asks for a repaint so the new text is drawn at once.
    m_label->Invalidate();
}

QString Clip_indicator::text() const
{
    return m_label ? m_label->Text() : QString();
}
