#pragma once

#include <QPixmap>
#include <QString>

class CLabel;
class QWidget;

// The one-line text field of the preview for state words, times and sizes: a label drawn over the
// "Clip indicator" picture. Not a window itself; the label is a child of the preview.
class Clip_indicator
{
public:
    Clip_indicator() = default;
    ~Clip_indicator();
    Clip_indicator(const Clip_indicator&) = delete;
    Clip_indicator& operator=(const Clip_indicator&) = delete;

    // Makes the label at CtrlDim "Clip indicator.x/.y" showing "Common"/"Stand by". False when the
    // label cannot be made (a picture that does not load is reported to the error sink first).
    bool create_labels(QWidget* parent);

    // Shows the text at once.
    void set_text(const QString& text);
    QString text() const;
    CLabel* label() const { return m_label; }

private:
    QPixmap m_bitmap;
    CLabel* m_label = nullptr;
};
