#include "render_preview.h"

#include <QPainter>

namespace render {

RenderPreview::RenderPreview(QWidget* clipView) : QWidget(clipView)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(clipView->rect());
    hide(); // until the first picture
}

void RenderPreview::show_picture(const QImage& picture)
{
    m_picture = picture;
    if (parentWidget()) setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
}

void RenderPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_picture.isNull()) return;
    // The picture keeps its shape; the view's own size may differ from the movie's.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_picture);
}

} // namespace render
