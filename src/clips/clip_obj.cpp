/*
 * Base of every clip kind: binds a clip to its file, writes path and size at the front of each
 * record, and caches a thumbnail. Each kind gives its source picture. MakeThumbnail scales that
 * picture, or the bad-file skin picture, into 80 x 60. A kind's Validate may hand a picture it has
 * already read to KeepThumbnailOf, and the draw methods make the thumbnail on demand.
 */
#include "clip_obj.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "bitmap_draw.h"
#include "dib_file.h"
#include "error.h"
#include "message_box.h"
#include "plain_file.h"
#include "scale_dib.h"

#include <QFile>
#include <QPainter>

#include <limits>

ClipObj::~ClipObj()
{
    // Run during destruction, this call is ClipObj's own FreeThumbnail, whichever kind the clip
    // is.
    if (!m_thumbnail.isNull()) FreeThumbnail();
}

void ClipObj::Save(Serializer& out) const
{
    out.PutString(m_path);
    out.PutLong(m_size);
}

void ClipObj::Load(DeSerializer& in)
{
    m_path = in.GetQString();
    m_size = in.GetLong();
}

void ClipObj::SetFile(const QString& path)
{
    m_path = path;
    QFile file;
    QString why;
    if (!OpenPlainFile(file, path, &why)) {
        m_size = 0;
        // The reason is cut to 255 characters before it fills the message.
        ShowMessageBox(LangFormat("String format", "Delete item",
                                  QStringLiteral("%s\n\nPlease delete this item."), {why.left(255)}));
        return;
    }
    // The record holds a signed 32-bit size: larger files are recorded as the largest size it holds.
    m_size = qint32(std::min<qint64>(file.size(), std::numeric_limits<qint32>::max()));
}

void ClipObj::ValidateOpens() const
{
    QFile file;
    QString why;
    if (!OpenPlainFile(file, m_path, &why)) Raise(Error(why));
}

void ClipObj::RaiseBadFile(const char* key, const char* def) const
{
    Raise(Error(LangFormat("String format", key, QString::fromUtf8(def), {m_path})));
}

QString ClipObj::SkinFile(const char* key)
{
    // Skin pictures are named relative to the module directory, wherever the program was started from.
    const QString name = SettingString("Bitmap", key, "");
    return name.isEmpty() ? QString() : ModulePath(name);
}

PackedDib ClipObj::ThumbnailOf(const PackedDib& source)
{
    PackedDib thumbnail;
    if (source.isNull()) return thumbnail;
    const QRect frame(0, 0, kThumbWidth, kThumbHeight);
    const QRect fitted = FitPicture(source.pictureSize(), frame);
    // When the fitted rectangle is the whole frame, the picture is scaled straight to 80 x 60 with
    // no canvas; a failed scaling gives null.
    if (fitted == frame)
        return ScaleDib(&source, kThumbWidth, kThumbHeight, &thumbnail) > 0 ? std::move(thumbnail)
                                                                            : PackedDib();
    // A picture of another shape keeps it, with black bars on the sides it does not fill.
    PackedDib scaled;
    if (ScaleDib(&source, fitted.width(), fitted.height(), &scaled) <= 0) return thumbnail;
    QImage canvas(frame.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.drawImage(fitted.topLeft(), scaled.toImage());
    }
    // The canvas is the finished 80 x 60 picture: the scaled image at the fitted offset on black.
    return PackedDib::fromImage(canvas);
}

void ClipObj::MakeThumbnail()
{
    PackedDib source = SourcePicture();
    // Without a file picture the bad-file skin stands in; if that reads nothing too, the source
    // stays null and no thumbnail results.
    if (source.isNull()) ReadDibFile(SkinFile("BadFile"), &source);
    PackedDib thumbnail = ThumbnailOf(source); // a failed scaling leaves none
    if (!m_thumbnail.isNull()) FreeThumbnail();
    m_thumbnail = std::move(thumbnail);
}

void ClipObj::KeepThumbnailOf(const PackedDib& source) const
{
    // An existing thumbnail is kept and a null picture ignored; a failed scaling leaves the cache
    // unchanged.
    if (!m_thumbnail.isNull() || source.isNull()) return;
    PackedDib thumbnail = ThumbnailOf(source);
    if (!thumbnail.isNull()) m_thumbnail = std::move(thumbnail);
}

void ClipObj::FreeThumbnail()
{
    m_thumbnail = PackedDib();
}

void ClipObj::DrawThumbnail(QPainter* dc, int left, int top, int right, int bottom)
{
    // Made on first draw; a clip whose thumbnail cannot be made tries again on each draw.
    if (m_thumbnail.isNull()) MakeThumbnail();
    if (m_thumbnail.isNull() || !dc) return;
    // Copied in Source mode, so the thumbnail replaces what was under it rather than blending.
    DrawDibPart(dc, left, top, right - left, bottom - top, m_thumbnail, 0, 0,
                QPainter::CompositionMode_Source);
}

void ClipObj::DrawFramed(QPainter* dc, int left, int top, int right, int bottom)
{
    DrawThumbnail(dc, left, top, right, bottom);
    if (!dc || !dc->isActive()) return;
    dc->save();
    // Clipped to the rectangle, right and bottom exclusive, so the 2-pixel pen, centred one pixel
    // inside the edge, draws nothing outside it.
    dc->setClipRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), Qt::IntersectClip);
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    dc->setBrush(Qt::NoBrush);
    const QPoint outline[5] = {{left + 1, top + 1},
                               {right - 1, top + 1},
                               {right - 1, bottom - 1},
                               {left + 1, bottom - 1},
                               {left + 1, top + 1}};
    dc->drawPolyline(outline, 5);
    dc->restore();
}

void ClipObj::DrawPlain(QPainter* dc, int left, int top, int right, int bottom)
{
    DrawThumbnail(dc, left, top, right, bottom);
}
