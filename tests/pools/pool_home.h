#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QWidget;

// A module directory of a test's own (CINEFOLD_HOME points at it while the object lives): a small
// skin for the pool windows, the settings profile naming it, and a language file with the pool texts.
class PoolHome
{
public:
    PoolHome();
    ~PoolHome();
    PoolHome(const PoolHome&) = delete;
    PoolHome& operator=(const PoolHome&) = delete;

    bool isValid() const { return m_valid; }
    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A 24-bit BMP file showing the number n on a coloured ground.
    QString makeImage(const QString& name, int n) const;
    // A short stamped MJPEG movie.
    QString makeMovie(const QString& name, int frames) const;
    // Any file, for a self-playing movie clip (only its opening is checked).
    QString makeFile(const QString& name, const QByteArray& bytes) const;

    // Grid geometry of the skin, in the frame's and the page's coordinates.
    static constexpr int kGridX = 4, kGridY = 5;
    static constexpr int kFrameX = 5, kFrameY = 5;
    static constexpr int kSliderX = 200, kSliderY = 24, kSliderHeight = 234, kThumbHeight = 20;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_valid = false;
};

// Values in the binary file format, for golden pool files.
class Bytes
{
public:
    Bytes& l(qint32 v);
    Bytes& s(const QByteArray& v);
    Bytes& s(const QString& v) { return s(v.toUtf8()); }
    const QByteArray& data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// Writes bytes to a file; false on failure.
bool WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

// Clicks the push button of a dialog with the control id.
void ClickButton(QWidget* dialog, int id);
// Runs `act` on the next modal dialog of type Dialog as soon as it is shown, so no test waits on one.
void OnNextModal(std::function<void(QWidget*)> act);
template <class Dialog> void OnNextDialog(std::function<void(Dialog*)> act)
{
    OnNextModal([act](QWidget* w) { act(qobject_cast<Dialog*>(w)); });
}
