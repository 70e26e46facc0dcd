#pragma once

#include "glyph_event.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

class CBmpButton;
class CGlyphSlider;
class CImage;
class CLabel;
class GalleryCallback;
class UI_updater;

// The gallery: one of each kind of glyph on a skinned background, wired to a shared callback that
// shows the last event, with updaters switching the command buttons and two buttons that open the
// clip dialogs.
class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    GalleryWindow();
    ~GalleryWindow() override;

    void NoteEvent(const GlyphEvent& event);
    void Clicked(int id);
    void SliderMoved(int id);

private:
    CBmpButton* makeButton(const QString& text, int x, int y, int id, const QString& tip);
    CLabel* makeLabel(const QString& text, const QPixmap* panel, int x, int y, int id, int alignment,
                      bool shadow);
    QString sampleBitmap();

    std::deque<QPixmap> m_pictures; // what the image glyphs show: kept in place while they live
    CImage* m_background = nullptr;
    CGlyphSlider* m_hslider = nullptr;
    CGlyphSlider* m_vslider = nullptr;
    CLabel* m_value = nullptr;
    CLabel* m_event = nullptr;
    GalleryCallback* m_callback = nullptr;
    std::vector<std::unique_ptr<UI_updater>> m_updaters;
    bool m_commandsOn = true;
    QTemporaryDir m_samples;
};
