/*
 * Builds a self-playing executable in a QSaveFile. It first copies the player program, then
 * re-encodes the movie right behind it through an AVIOContext whose seek callback counts positions
 * from the movie's first byte. Last it appends a trailer holding the movie's offset and length.
 * Errors from the file are mapped to Outcome values: ResourceError gives DiskFull, and a cancelled
 * repack gives Stopped. Nothing is committed before the final step, so every early return discards
 * the temporary file.
 */
#include "exe_packer.h"

#include "exe_trailer.h"
#include "movie_repacker.h"
#include "plain_file.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

#include <QSaveFile>

#include <sys/stat.h>

#include <cerrno>

namespace {
// The movie is written behind the player: the muxer sees positions from the movie's first byte.
struct MovieSink
{
    QSaveFile* file;
    // File position of the movie's first byte, which equals the player's length.
    qint64 base;
    // Set when a write failed for lack of space, so pack() can report DiskFull.
    bool full = false;
};

int writeMovie(void* opaque, uint8_t* data, int size)
{
    auto* sink = static_cast<MovieSink*>(opaque);
    if (sink->file->write(reinterpret_cast<const char*>(data), size) != size) {
        // A short write counts as ENOSPC only when Qt reports a resource error; any other short
        // write becomes EIO.
        sink->full = sink->file->error() == QFileDevice::ResourceError;
        return sink->full ? AVERROR(ENOSPC) : AVERROR(EIO);
    }
    return size;
}

int64_t seekMovie(void* opaque, int64_t offset, int whence)
{
    auto* sink = static_cast<MovieSink*>(opaque);
    // Movie length so far. For example, with base 1000 and a file size of 1500, end is 500.
    const qint64 end = sink->file->size() - sink->base;
    // AVSEEK_SIZE asks only for the size; nothing moves.
    if (whence & AVSEEK_SIZE) return end;
    qint64 to = offset;
    // AVSEEK_FORCE is a hint and is masked off. For example, SEEK_CUR with offset 10 at file
    // position 1200 and base 1000 gives 210, so the file seeks to 1210.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        to += sink->file->pos() - sink->base;
        break;
    case SEEK_END:
        to += end;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (to < 0 || !sink->file->seek(sink->base + to)) return AVERROR(EIO);
    return to;
}

struct AvioDeleter
{
    void operator()(AVIOContext* c) const
    {
        // The context does not own its buffer, which may have been replaced while in use, so the
        // current c->buffer is freed before the context.
        if (c) av_freep(&c->buffer);
        avio_context_free(&c);
    }
};

// Everyone who may read the file may run it, as with a program the linker made.
bool makeExecutable(QSaveFile& file)
{
    struct stat st;
    if (fstat(file.handle(), &st) != 0) return false;
    const mode_t mode = st.st_mode & 07777;
    // Read bits shifted right by two become execute bits. For example, 0644 gives 0644 | 0111 =
    // 0755.
    return fchmod(file.handle(), mode | ((mode & 0444) >> 2)) == 0;
}
} // namespace

ExePacker::Outcome ExePacker::fail(Outcome outcome, const QString& text)
{
    m_error = text;
    return outcome;
}

// The player is copied before the repacker opens, the movie is written after it, and the trailer
// comes last.
ExePacker::Outcome ExePacker::pack(const Job& job, const std::atomic_bool& cancel)
{
    m_error.clear();
    QFile playerFile;
    QString why;
    if (!OpenPlainFile(playerFile, job.player, &why))
        return fail(Outcome::Failed, QStringLiteral("the player %1: %2").arg(job.player, why));
    const QByteArray player = playerFile.readAll();
    if (player.isEmpty())
        return fail(Outcome::Failed, QStringLiteral("the player %1 is empty").arg(job.player));

    MovieRepacker repacker(job.quality);
    if (!repacker.open(job.source)) return fail(Outcome::Failed, repacker.errorString());
    // Called once the movie is open, before any frame is written.
    if (begin) begin(repacker.expectedFrames());

    QSaveFile out(job.destination);
    if (!out.open(QIODevice::WriteOnly))
        return fail(Outcome::Failed,
                    QStringLiteral("cannot create %1: %2").arg(job.destination, out.errorString()));
    if (out.write(player) != player.size())
        return fail(out.error() == QFileDevice::ResourceError ? Outcome::DiskFull : Outcome::Failed,
                    QStringLiteral("cannot write %1: %2").arg(job.destination, out.errorString()));

    // Taken after the player is written, so the movie starts there.
    MovieSink sink{&out, out.pos()};
    constexpr int kBuffer = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    std::unique_ptr<AVIOContext, AvioDeleter> io(
        buffer ? avio_alloc_context(buffer, kBuffer, 1, &sink, nullptr, writeMovie, seekMovie) : nullptr);
    if (!io) {
        av_free(buffer);
        return fail(Outcome::Failed, QStringLiteral("out of memory"));
    }
    const bool ok = repacker.run(io.get(), cancel, progress);
    io.reset();
    // Without commit() the temporary file is removed when `out` goes.
    if (repacker.cancelled()) return fail(Outcome::Stopped, QStringLiteral("stopped"));
    if (sink.full) return fail(Outcome::DiskFull, QStringLiteral("the disk is full"));
    if (!ok) return fail(Outcome::Failed, repacker.errorString());

    const qint64 end = out.size();
    // The trailer records where the movie starts and how many bytes it has.
    const QByteArray trailer = EncodeExeTrailer({sink.base, end - sink.base});
    // The muxer may have left the position earlier in the file, so the trailer is placed at the
    // end explicitly.
    if (!out.seek(end) || out.write(trailer) != trailer.size())
        return fail(out.error() == QFileDevice::ResourceError ? Outcome::DiskFull : Outcome::Failed,
                    QStringLiteral("cannot write %1: %2").arg(job.destination, out.errorString()));
    // The permissions are set on the open temporary file before commit() moves it into place.
    if (!out.flush() || !makeExecutable(out))
        return fail(Outcome::Failed,
                    QStringLiteral("cannot finish %1: %2").arg(job.destination, out.errorString()));
    if (!out.commit())
        return fail(out.error() == QFileDevice::ResourceError ? Outcome::DiskFull : Outcome::Failed,
                    QStringLiteral("cannot finish %1: %2").arg(job.destination, out.errorString()));
    return Outcome::Packed;
}
