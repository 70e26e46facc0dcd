/*
 * Opens files for reading only after checking that the opened descriptor is a regular file, and
 * replaces files by writing a hidden temporary file beside them and renaming it over the target.
 * OpenRegularFile opens the file with O_NONBLOCK and checks the type with fstat on that same
 * descriptor. It then clears O_NONBLOCK and hands the descriptor to the QFile. WriteFileAtomically
 * creates the temporary file with mkostemp in the target's folder, sets its mode, writes every
 * part, syncs, closes and renames it; when any step fails, the temporary file is removed. Both
 * functions report failure as false, with the errno text or a fixed message in the optional `why`.
 */
#include "regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Stores the reason only when the caller asked for one, and returns false so that callers can
// write `return fail(...)`.
bool fail(QString* why, const QString& text)
{
    if (why) *why = text;
    return false;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

mode_t currentUmask()
{
    // The umask can only be read by setting it; put it straight back.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}
} // namespace

bool OpenRegularFile(QFile& file, const QString& path, QString* why)
{
    if (path.isEmpty()) return fail(why, QStringLiteral("no file name"));
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(why, systemError(errno));
    struct stat st
    {
    };
    // The type is checked on the open descriptor rather than on the name, so the file that was
    // checked is the one that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(why, QStringLiteral("not a plain file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // With AutoCloseHandle, the QFile closes fd itself from here on; fd is closed here only when
    // the handover fails.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(why, file.errorString());
    }
    return true;
}

bool WriteFileAtomically(const QString& path, std::initializer_list<QByteArrayView> parts, QString* why, int mode)
{
    if (path.isEmpty()) return fail(why, QStringLiteral("no file name"));
    const QByteArray target = QFile::encodeName(path);
    const qsizetype slash = target.lastIndexOf('/');
    // Example: "a/b/c.txt" gives dir "a/b" and name "c.txt", "/c.txt" gives dir "/", and "c.txt"
    // gives dir "."; "a/" gives an empty name, which is refused below.
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty()) return fail(why, QStringLiteral("no file name"));

    // mkstemp makes the fresh name with O_EXCL: nothing planted under it is ever opened.
    QByteArray fresh = dir + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) return fail(why, systemError(errno));
    // Closes the descriptor, removes the temporary file and reports the errno that was saved
    // before the cleanup could change it.
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(fresh.constData());
        return fail(why, systemError(error));
    };
    // mkostemp creates the file with mode 0600, so the final mode is set here. Example: a umask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t wanted = mode >= 0 ? mode_t(mode) : (0666 & ~currentUmask());
    if (::fchmod(fd, wanted) != 0) return abandon(errno);
    for (const QByteArrayView part : parts) {
        const char* data = part.data();
        qsizetype left = part.size();
        // write may take only part of the data, so the loop goes on from where it stopped. A call
        // interrupted by a signal is retried, and a write of 0 bytes is reported as a full disk.
        while (left > 0) {
            const ssize_t n = ::write(fd, data, size_t(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return abandon(n < 0 ? errno : ENOSPC);
            data += n;
            left -= n;
        }
    }
    // EINVAL, which fsync gives for a file that cannot be synced, is passed over because the data
    // has already been written.
    if (::fsync(fd) != 0 && errno != EINVAL) return abandon(errno);
    // close can report a deferred write error; the temporary file is then removed and the target
    // is left untouched.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(fresh.constData());
        return fail(why, systemError(error));
    }
    // rename replaces the name itself: a link there is replaced, its target left alone.
    if (::rename(fresh.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(fresh.constData());
        return fail(why, systemError(error));
    }
    return true;
}
