#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class CGlyph;

// A small bordered pop-up that shows a text once the pointer has rested on one spot of a glyph for the
// show delay (500 ms). It appears 24 pixels below that spot and goes away on any key pressed in the
// application, on a press, when the pointer moves over it outside the small hot square around the
// spot, or when another tip is shown.
class TFXDataTip : public QWidget
{
    Q_OBJECT

public:
    // Identifier of the pending show timer.
    static constexpr int kShowTimer = 1010;

    TFXDataTip();
    ~TFXDataTip() override;

    // Makes the pop-up window (hidden, 10 x 10 at 0,0), owned by `parent` when one is given.
    virtual bool CreateTip(QWidget* parent);
    virtual void HideTip();
    virtual void ShowTip();

    // Called on every pointer move over a glyph (x, y in its client coordinates): (re)starts the show
    // delay unless the pointer is still on the spot already waiting.
    void ScheduleTip(CGlyph* glyph, int x, int y, const QString& text);

    bool IsCreated() const { return m_created; }
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    const QString& Text() const { return m_text; }
    QPoint Anchor() const { return m_anchor; }
    QRect HotRect() const { return m_hotRect; }
    // The Qt timer of the pending show, 0 when none is pending.
    int PendingTimer() const { return m_timer; }

    // The tip on screen now, or null.
    static TFXDataTip* ShownTip();
    // The show delay in milliseconds (500).
    static int ShowDelay();
    static void SetShowDelay(int milliseconds);
    static QFont TipFont();

protected:
    // Where the tip window goes for the current anchor and text (screen coordinates).
    QRect TipBox() const;
    void PlaceAndShow(const QRect& box);
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_parent = nullptr;
    // The window of the glyph the tip was last scheduled for.
    QPointer<QWidget> m_owner;
    QString m_text;
    QRect m_hotRect;
    QPoint m_anchor{0, 0};
    bool m_created = false;
    bool m_active = false;
    int m_timer = 0;
};
