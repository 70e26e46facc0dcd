#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <mutex>

// The picture a playback worker hands to the screen: written on the worker thread, painted on the
// user-interface thread.
struct FrameSlot
{
    std::mutex mutex;
    QImage image;
};

// The child widget a playback session draws into: the latest picture scaled to the whole widget.
// Mouse input passes through to the window below.
class MovieDisplay : public QWidget
{
    Q_OBJECT
public:
    MovieDisplay(QWidget* parent, std::shared_ptr<FrameSlot> slot);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<FrameSlot> m_slot;
};
