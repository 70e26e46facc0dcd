/*
 * Builds a throwaway skin directory for pool tests and points CINEFOLD_HOME at it for as long as
 * the PoolHome lives. The constructor writes the grid, frame, slider, spinner and page bitmaps
 * plus the settings and language files, and isValid reports whether every write worked. The
 * destructor puts the variable back as it was. The make helpers drop further files into the same
 * directory and return their paths, or an empty string on failure. Bytes, WriteBytes and ReadBytes
 * build and compare raw serialized records, and ClickButton and OnNextModal drive dialogs that
 * block the test while they run.
 */
#include "pool_home.h"

#include "control_id.h"
#include "dib_file.h"
#include "frame_stamp.h"
#include "movie_writer.h"
#include "packed_dib.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QtEndian>
#include <QTimer>

namespace {

bool WriteBmp(const QString& path, const QImage& image)
{
    // Succeeds only when WriteDibFile returns 1.
    return WriteDibFile(path, PackedDib::fromImage(image)) == 1;
}

QImage Plain(int w, int h, QColor fill, QColor edge)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    QPainter p(&image);
    p.setPen(edge);
    // Drawing to w - 1 and h - 1 keeps the one-pixel outline inside the image.
    p.drawRect(0, 0, w - 1, h - 1);
    return image;
}

// Four pictures side by side (normal, pressed, highlighted, disabled) with an arrow or a bar.
QImage Strip(int w, int h, bool up, bool arrow)
{
    // The colours are, in order, the normal, pressed, highlighted and disabled faces, one per
    // w-wide slice of a 4 * w image.
    const QColor colours[4] = {QColor(90, 110, 160), QColor(40, 60, 120), QColor(130, 150, 210),
                               QColor(120, 120, 120)};
    QImage image(4 * w, h, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < 4; ++i) {
        p.fillRect(i * w, 0, w, h, colours[i]);
        p.setPen(Qt::white);
        if (arrow) {
            const int cx = i * w + w / 2;
            // The arrow points to y 3 when up or h - 4 when down, with a half-width of 5 pixels
            // around each slice's centre.
            const QPoint tri[3] = {{cx, up ? 3 : h - 4}, {cx - 5, up ? h - 5 : 4}, {cx + 5, up ? h - 5 : 4}};
            p.setBrush(Qt::white);
            p.drawPolygon(tri, 3);
        } else {
            p.drawLine(i * w + 3, h / 2, i * w + w - 4, h / 2);
        }
    }
    return image;
}

// The page's shape: everything but the black corners.
QImage Mask(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // Without antialiasing the mask holds only pure black and white pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(0, 0, w, h, 12, 12);
    return image;
}

// Maps each pool picture name to a file this class writes, places the controls, and sets
// ImageDelayTime, which the saved BmpObj records in the tests show as 4.
const char* kSettings = R"([Bitmap]
Clip pool impl=pool_grid.bmp
Clip pool=pool_frame.bmp
Pool slider=pool_slider.bmp
Pool slider thumb=pool_thumb.bmp
Pool spinner up=pool_up.bmp
Pool spinner down=pool_down.bmp
Pool page1=page1.bmp
Pool page1 mask=page_mask.bmp
Pool page2=page2.bmp
Pool page2 mask=page_mask.bmp
Pool page3=page3.bmp
Pool page3 mask=page_mask.bmp
[CtrlDim]
Pool_impl.x=4
Pool_impl.y=5
Clip Pool.x=5
Clip Pool.y=5
Pool slider.x=200
Pool slider.y=24
Pool spinner up.x=200
Pool spinner up.y=5
Pool spinner down.x=200
Pool spinner down.y=261
Pool page1.x=0
Pool page1.y=0
Pool page2.x=0
Pool page2.y=0
Pool page3.x=0
Pool page3.y=0
[Preference]
ImageDelayTime=4
)";

// Holds the message and tip formats the pool tests compare against, such as the tip, the delete
// request and the storyboard refusal.
const char* kLanguage = R"([String format]
ClipInfoTip=%d: %s (%s)
Delete item=%s Please delete this item.
Clip used in Storyboard=The clip is used in the storyboard at position %d.
[String foramt]
Remvoe item from pool=%s - removed from the pool.
[Common]
Bad Video pool=The video pool file belongs to another installation.
Bad Image pool=The image pool file belongs to another installation.
Bad MyMovie pool=The movie pool file belongs to another installation.
Bad database=Clip database version is wrong, operation is ignored.
Select item before del it=Select an item first.
Cannot save pool=Could not write %s.
[tooltip]
pool page1=Video Page
)";

} // namespace

PoolHome::PoolHome()
{
    // The old value is saved before anything else, so the destructor can restore it even when the
    // directory is invalid and nothing was written.
    m_oldHome = qgetenv("CINEFOLD_HOME");
    if (!m_dir.isValid()) return;
    qputenv("CINEFOLD_HOME", m_dir.path().toUtf8());
    const QColor ground(34, 40, 56), page(52, 62, 86);
    QImage frame = Plain(226, 282, QColor(60, 70, 96), QColor(120, 130, 170));
    // The && chain stops at the first failed write, and m_valid then stays false.
    m_valid = WriteBmp(path(QStringLiteral("pool_grid.bmp")), Plain(190, 272, ground, QColor(80, 90, 120))) &&
              WriteBmp(path(QStringLiteral("pool_frame.bmp")), frame) &&
              WriteBmp(path(QStringLiteral("pool_slider.bmp")),
                       Plain(16, kSliderHeight, QColor(28, 32, 44), QColor(90, 100, 130))) &&
              WriteBmp(path(QStringLiteral("pool_thumb.bmp")), Strip(16, kThumbHeight, false, false)) &&
              WriteBmp(path(QStringLiteral("pool_up.bmp")), Strip(16, 16, true, true)) &&
              WriteBmp(path(QStringLiteral("pool_down.bmp")), Strip(16, 16, false, true)) &&
              WriteBmp(path(QStringLiteral("page1.bmp")), Plain(236, 292, page, QColor(140, 150, 190))) &&
              WriteBmp(path(QStringLiteral("page2.bmp")), Plain(236, 292, page.lighter(115), Qt::white)) &&
              WriteBmp(path(QStringLiteral("page3.bmp")), Plain(236, 292, page.darker(115), Qt::white)) &&
              WriteBmp(path(QStringLiteral("page_mask.bmp")), Mask(236, 292)) &&
              WriteBytes(path(QStringLiteral("qCinefold.ini")), kSettings) &&
              WriteBytes(path(QStringLiteral("qCinefold.str.us")), kLanguage);
}

PoolHome::~PoolHome()
{
    // A variable that was unset before is unset again rather than left empty.
    if (m_oldHome.isNull())
        qunsetenv("CINEFOLD_HOME");
    else
        qputenv("CINEFOLD_HOME", m_oldHome);
}

QString PoolHome::makeImage(const QString& name, int n) const
{
    QImage image(160, 120, QImage::Format_RGB32);
    // The hue is n * 37 modulo 360. For example, n 1 gives 37 and n 10 gives 10, so neighbouring
    // numbers get clearly different colours.
    image.fill(QColor::fromHsv((n * 37) % 360, 150, 220));
    QPainter p(&image);
    QFont font = p.font();
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    // The painter is ended before the image is written, so the drawn number is complete.
    p.end();
    const QString file = path(name);
    return WriteBmp(file, image) ? file : QString();
}

QString PoolHome::makeMovie(const QString& name, int frames) const
{
    const QString file = path(name);
    MovieWriter::Settings settings;
    settings.size = QSize(160, 120);
    return MovieWriter::writeStamped(file, settings, frames) ? file : QString();
}

QString PoolHome::makeFile(const QString& name, const QByteArray& bytes) const
{
    const QString file = path(name);
    return WriteBytes(file, bytes) ? file : QString();
}

Bytes& Bytes::l(qint32 v)
{
    char b[4];
    // For example, 3 is written as the bytes 03 00 00 00.
    qToLittleEndian(v, b);
    m_data.append(b, 4);
    return *this;
}

Bytes& Bytes::s(const QByteArray& v)
{
    // For example, "BmpObj" is written as 06 00 00 00 followed by its six characters.
    l(qint32(v.size()));
    m_data.append(v);
    return *this;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Fails unless every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, which looks the same as an empty
    // file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ClickButton(QWidget* dialog, int id)
{
    // Does nothing if the control is missing or is not a push button.
    if (auto* button = qobject_cast<QPushButton*>(FindControl(dialog, id))) button->click();
}

void OnNextModal(std::function<void(QWidget*)> act)
{
    // The dialog may not be modal yet when the event loop first turns (a loaded machine), so wait for it
    // a while rather than act on nothing and leave it open.
    auto* timer = new QTimer(qApp);
    // Allocated on the heap so the lambda can share it across calls. It is deleted when the timer
    // stops.
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [act, timer, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && waited->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        delete waited;
        if (!modal) return; // no dialog came: the test's own checks say so
        act(modal);
        // A dialog left open would hold the test: close whatever is still modal.
        if (QWidget* still = QApplication::activeModalWidget(); still && still == modal) still->close();
    });
    timer->start(0);
}
