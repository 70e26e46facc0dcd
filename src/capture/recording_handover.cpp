#include "recording_handover.h"

#include "app_paths.h"
#include "aviman.h"
#include "counter_names.h"
#include "file_naming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Renames the file to a free name beside itself; the name it ends up under.
QString MoveAside(const QString& source)
{
    const QFileInfo info(source);
    const QString dir = info.absolutePath();
    const QString aside =
        JoinName(dir, UnusedName(dir, info.completeBaseName(), info.suffix()), info.suffix());
    return QFile::rename(source, aside) ? aside : source;
}

} // namespace

RecordingHandover HandOverRecording(const QString& source)
{
    RecordingHandover result;
    const QString dir = ResultPoolDir();
    QDir().mkpath(dir);
    result.target = JoinName(dir, FreeVideoName(dir, QStringLiteral("avi")), QStringLiteral("avi"));
    QFile file(source);
    if (file.rename(result.target)) {
        result.moved = true;
        return result;
    }
    result.why = file.errorString();
    result.kept = MoveAside(source);
    return result;
}

QString CaptureFile()
{
    return ModulePath(QStringLiteral("Cinefold.avi"));
}

RecordingHandover TakeLeftoverCapture()
{
    const QString capture = CaptureFile();
    const QFileInfo info(capture);
    if (!info.exists() || info.isDir()) return {};
    // Killed before its first picture: nothing to keep.
    if (info.isFile() && info.size() == 0 && QFile::remove(capture)) return {};
    // The file of a recording cut short ends without its index; the reader finds the pictures by
    // walking the file, so a picture at the start is what makes it a recording worth keeping.
    if (info.isFile() && !AviMan::GetFrameBitmap(capture, 0).isNull()) return HandOverRecording(capture);
    RecordingHandover result;
    result.why = QStringLiteral("it holds no readable picture");
    result.kept = MoveAside(capture);
    return result;
}
