#pragma once

#include <QImage>
#include <QWidget>

namespace render {

// Shows the picture being rendered over the whole clip view window while a render runs, so the user
// sees the movie being made. It takes no mouse input.
class RenderPreview : public QWidget
{
    Q_OBJECT
public:
    explicit RenderPreview(QWidget* clipView);
    void show_picture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_picture;
};

} // namespace render
