/*
 * Builds a plain 640 by 480 window, named and titled after the application, that shows the title
 * centred in a label at twice the label's default point size.
 */
#include "placeholder_frame.h"

#include "app_paths.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderFrame::PlaceholderFrame()
{
    setObjectName(WindowClassName());
    setWindowTitle(AppTitle());
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(AppTitle(), this);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(font.pointSize() * 2);
    label->setFont(font);
    layout->addWidget(label);
    resize(640, 480);
}
