/*
 * A fixed-size widget that owns a CaptureEngine, forwards the device, connection, sound and
 * recording calls to it, and paints the engine's latest picture, or the state text, over which it
 * draws recording counts, a sound meter and a sound-problem band. The listener callbacks run on
 * the engine's threads and are each re-posted as queued calls onto the widget's thread, where they
 * repaint, emit signals and post window messages to the parent. A refused start and a real end
 * both go through notifyEnded, so the parent sees one end notice for every start attempt except a
 * start refused because a recording already runs.
 */
#include "capture_window.h"

#include "dib_file.h"
#include "qvideo.h"
#include "window_message.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using video::RecordEnd;
using video::SourceState;

CaptureWindow::CaptureWindow(QWidget* parent, const QString& device) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The listener is a private base, so the cast to it is made here inside the class.
    m_engine = std::make_unique<video::CaptureEngine>(static_cast<Listener*>(this), QSize(kWidth, kHeight));
    m_engine->setDevice(device);
}

CaptureWindow::~CaptureWindow()
{
    // The threads go first: after this no listener call can arrive.
    m_engine.reset();
}

QString CaptureWindow::device() const
{
    return m_engine->device();
}

void CaptureWindow::setDevice(const QString& device)
{
    m_engine->setDevice(device);
}

void CaptureWindow::connectSource(bool connected)
{
    m_engine->setConnected(connected);
}

bool CaptureWindow::isConnected() const
{
    return m_engine->isConnected();
}

void CaptureWindow::setSoundDevice(const QString& device)
{
    m_engine->setSoundDevice(device);
}

QString CaptureWindow::soundDevice() const
{
    return m_engine->soundDevice();
}

SourceState CaptureWindow::state() const
{
    return m_engine->state();
}

QString CaptureWindow::stateText() const
{
    switch (m_engine->state()) {
    case SourceState::Live:
        return {};
    case SourceState::Idle:
    // Idle and Opening show the same text, so the user sees "connecting" until the engine reports
    // another state.
    case SourceState::Opening:
        return tr("Connecting to the camera...");
    case SourceState::NoCamera:
        return tr("No camera: %1 is not there").arg(m_engine->device());
    case SourceState::Busy:
        return tr("The camera is busy: another program is using it");
    case SourceState::Unplugged:
        return tr("The camera was unplugged");
    case SourceState::Failed:
        return tr("The camera cannot be used: %1").arg(m_engine->stateDetail());
    case SourceState::Released:
        return tr("The camera is released");
    }
    return {};
}

QImage CaptureWindow::picture() const
{
    return m_engine->picture();
}

bool CaptureWindow::grabFrameToFile(const QString& path) const
{
    const QImage image = m_engine->picture();
    // True only when there is a picture and WriteDibFile returns 1; a call before the first
    // picture fails without touching the file.
    return !image.isNull() && WriteDibFile(path, PackedDib::fromImage(image)) == 1;
}

void CaptureWindow::setDisplayFlag(bool on)
{
    m_displayFlag = on;
    update();
}

void CaptureWindow::freezeDisplay(bool frozen)
{
    m_frozen = frozen;
    m_engine->setDisplayActive(!frozen);
    if (!frozen) update();
}

void CaptureWindow::setCaptureRate(int rate)
{
    // For example 0 becomes 1 and 240 becomes 120. Only the clamped value is used when a recording
    // starts.
    m_rate = std::clamp(rate, 1, 120);
}

bool CaptureWindow::setCaptureSize(int width, int height)
{
    // Nothing is changed; the call only reports whether the size asked for is the fixed 352 x 288.
    return width == kWidth && height == kHeight;
}

QString CaptureWindow::captureFile() const
{
    return m_captureFile;
}

bool CaptureWindow::startCapture(int rate, QString* why)
{
    QString reason;
    const QString path = captureFile();
    if (m_engine->isRecording()) {
        if (why) *why = tr("a recording is running");
        return false; // the running recording's end notice follows in its time
    }
    bool ok = false;
    if (!m_captureFlag)
        reason = tr("recording is not enabled");
    else if (path.isEmpty())
        reason = tr("no file to record into was given");
    else if (m_engine->device().isEmpty())
        reason = tr("there is no camera");
    else {
        // The rate is stored first, so a refused engine start still leaves captureRate() showing
        // the rate asked for.
        setCaptureRate(rate);
        // Cleared before starting, so an earlier recording's problem is not shown on the new one.
        m_soundProblem.clear();
        ok = m_engine->startRecording(path, m_rate, m_frameLimit, &reason);
    }
    if (!ok) {
        m_endText = reason;
        if (why) *why = reason;
        // The refusal is reported as an ended recording with 0 frames, and m_recordingFile keeps
        // the previous recording's path.
        notifyEnded(0, RecordEnd::NotStarted, path);
        return false;
    }
    m_recordingFile = path;
    return true;
}

void CaptureWindow::stopCapture()
{
    m_engine->stopRecording();
}

bool CaptureWindow::isRecording() const
{
    return m_engine->isRecording();
}

video::RecordStats CaptureWindow::recordStats() const
{
    return m_engine->recordStats();
}

void CaptureWindow::notifyEnded(int frames, RecordEnd reason, const QString& path)
{
    // The parent gets the frame count and the reason as the message's two numbers, and the path as
    // its text.
    PostWindowMessage(parentWidget(), kCapNoticeRecordEnded, frames, qintptr(reason), path);
    emit recordingEnded(frames, int(reason));
}

// The meter in the skin's display style: a dark inset panel with light segments, green for speech,
// amber near full and red at the top. Its scale is decibels from -60 to 0 below full scale.
static void DrawSoundMeter(QPainter& p, const QRect& r, int level)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, QColor(16, 18, 22, 220));
    p.setPen(QColor(90, 96, 108));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // Level 3277 is 20·log10(0.1) = -20 dB, so lit = 40/60 ≈ 0.67 and segments 0 to 7 are bright,
    // since 8/12 is not below 0.67. Level 0 is taken as -100 dB and lights nothing.
    const double db = level > 0 ? 20.0 * std::log10(level / 32768.0) : -100.0;
    const double lit = std::clamp((db + 60.0) / 60.0, 0.0, 1.0);
    constexpr int kSegments = 12;
    const QRect inner = r.adjusted(2, 2, -2, -2);
    const double step = inner.height() / double(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        const double from = i / double(kSegments);
        // Of the 12 segments counted from the bottom, segment 11 is red, 9 and 10 are amber and
        // the rest green.
        const QColor on = i >= kSegments - 1 ? QColor(235, 70, 60)
                          : i >= kSegments - 3 ? QColor(240, 190, 60)
                                               : QColor(110, 220, 120);
        // An unlit segment is drawn at a fifth of its colour, so the scale stays visible.
        const QColor color = lit > from ? on : QColor(on.red() / 5, on.green() / 5, on.blue() / 5);
        const int bottom = inner.bottom() - int(i * step);
        // The +2 leaves a two-pixel gap between stacked segments.
        const int top = inner.bottom() - int((i + 1) * step) + 2;
        p.fillRect(QRect(QPoint(inner.left(), top), QPoint(inner.right(), bottom)), color);
    }
    p.restore();
}

void CaptureWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage image = m_engine->picture();
    const QString text = stateText();
    // While frozen, the held picture stays on screen even if the camera has since gone; otherwise
    // any state text replaces the picture.
    if (!image.isNull() && (text.isEmpty() || m_frozen)) {
        p.drawImage(rect(), image);
    } else {
        p.fillRect(rect(), QColor(24, 24, 28));
        p.setPen(QColor(220, 220, 220));
        p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    if (m_displayFlag && m_engine->isRecording()) {
        const video::RecordStats s = m_engine->recordStats();
        p.setPen(QColor(255, 64, 64));
        p.drawText(
            rect().adjusted(6, 4, -6, -4), Qt::AlignTop | Qt::AlignLeft,
            tr("REC %1 frames, %2 repeated, %3 dropped").arg(s.written).arg(s.repeated).arg(s.dropped));
    }
    const int level = m_engine->soundLevel();
    // A level of -1 means no microphone is being read, and then no meter is drawn.
    if (level >= 0) DrawSoundMeter(p, soundMeterRect(), level);
    // Said on the picture for as long as the recording runs, so it is seen once and never stops it.
    if (!m_soundProblem.isEmpty() && m_engine->isRecording()) {
        const QRect band(0, height() - 22, width(), 22);
        p.fillRect(band, QColor(0, 0, 0, 160));
        p.setPen(QColor(255, 210, 90));
        p.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(tr("Recording without sound: %1").arg(m_soundProblem),
                                              Qt::ElideRight, band.width() - 12));
    }
}

int CaptureWindow::soundLevel() const
{
    return m_engine->soundLevel();
}

QRect CaptureWindow::soundMeterRect() const
{
    // A slim upright meter at the right edge, above the band that tells of sound problems.
    const int h = std::max(40, height() / 2);
    // At 352 x 288, h = 144 and the meter spans x 334 to 345, y 114 to 257, ending 30 pixels above
    // the bottom edge.
    return QRect(width() - 18, height() - 30 - h, 12, h);
}

void CaptureWindow::keyPressEvent(QKeyEvent* event)
{
    // A camera's snapshot button arrives as the camera key.
    if (event->key() == Qt::Key_Camera || event->key() == Qt::Key_WebCam) {
        PostWindowMessage(parentWidget(), kCapNoticeTakePicture);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Listener calls arrive on the library's threads; each one hops to the widget's thread.

void CaptureWindow::onPictureReady()
{
    // Only one repaint is queued at a time: pictures that arrive while one is pending are dropped,
    // and the queued call paints whatever picture is latest when it runs.
    if (m_updateQueued.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is reset before painting, so a picture that arrives during this call queues
            // the next repaint.
            m_updateQueued = false;
            if (!m_frozen) update();
            emit pictureArrived();
        },
        Qt::QueuedConnection);
}

void CaptureWindow::onStateChanged()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            update();
            emit stateChanged();
        },
        Qt::QueuedConnection);
}

void CaptureWindow::onRecordingBegan()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            PostWindowMessage(parentWidget(), kCapNoticeRecordBegan);
            emit recordingBegan();
        },
        Qt::QueuedConnection);
}

void CaptureWindow::onSoundProblem(const QString& why)
{
    QMetaObject::invokeMethod(
        this,
        [this, why] {
            m_soundProblem = why;
            update();
            emit soundLost(why);
        },
        Qt::QueuedConnection);
}

void CaptureWindow::onRecordingEnded(const video::RecordStats& stats, RecordEnd reason, const QString& why)
{
    QMetaObject::invokeMethod(
        this,
        [this, frames = stats.written, reason, why] {
            m_endText = why;
            notifyEnded(frames, reason, m_recordingFile);
        },
        Qt::QueuedConnection);
}
