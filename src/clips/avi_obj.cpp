/*
 * Keeps a video clip's marks and frame timing. The base record gets three more longs. Binding
 * counts the frames at once when it can, or else on a worker. The first frame serves both the
 * validity check and the thumbnail.
 */
#include "avi_obj.h"

#include "aviman.h"

#include <QCoreApplication>

#include <utility>

void AviObj::Save(Serializer& out) const
{
    ClipObj::Save(out);
    // Must stay in the order Load reads them back: mark-in, mark-out, timing.
    out.PutLong(m_markIn);
    out.PutLong(m_markOut);
    out.PutLong(m_timing);
}

void AviObj::Load(DeSerializer& in)
{
    ClipObj::Load(in);
    m_markIn = in.GetLong();
    m_markOut = in.GetLong();
    m_timing = in.GetLong();
}

void AviObj::SetFile(const QString& path)
{
    ClipObj::SetFile(path);
    m_markIn = 0;
    m_markOut = 0;
    // Dropping the only owner of an earlier request's pointer expires that request's weak pointer,
    // so a late answer for it is ignored.
    m_pendingCount.clip.reset();
    quint32 count = 0;
    // A count the file gives without decoding sets the mark-out at once.
    if (AviMan::TryFrameCount(path, &count)) {
        m_markOut = qint32(count);
    } else if (QCoreApplication::instance()) {
        // The clip's address behind an owner that only the clip holds: the callback's weak pointer
        // fails once the clip is destroyed or binds again.
        m_pendingCount.clip = std::make_shared<AviObj*>(this);
        AviMan::RequestFrameCount(
            path, QCoreApplication::instance(),
            [pending = std::weak_ptr<AviObj*>(m_pendingCount.clip), path](quint32 counted) {
                const auto clip = pending.lock();
                if (!clip) return; // the clip is gone
                AviObj* self = *clip;
                self->m_pendingCount.clip.reset();
                // A count for a path the clip no longer has, or marks set while counting, are left
                // alone.
                if (self->path() == path && self->m_markIn == 0 && self->m_markOut == 0)
                    self->m_markOut = qint32(counted);
            });
    } else {
        m_markOut = qint32(AviMan::GetFrameCount(path)); // a tool: nothing to keep turning
    }
    m_timing = qint32(AviMan::GetFileTiming(path));
}

void AviObj::SetMarks(qint32 markIn, qint32 markOut)
{
    m_markIn = markIn;
    m_markOut = markOut;
    if (m_markIn > m_markOut) std::swap(m_markIn, m_markOut);
}

std::unique_ptr<ClipObj> AviObj::Clone() const
{
    auto clone = std::make_unique<AviObj>();
    clone->CopyBinding(*this);
    clone->m_markIn = m_markIn;
    clone->m_markOut = m_markOut;
    clone->m_timing = qint32(AviMan::GetFileTiming(path()));
    return clone;
}

void AviObj::Validate() const
{
    ValidateOpens();
    const PackedDib first = AviMan::GetFrameBitmap(path(), 0);
    if (first.isNull()) RaiseBadFile("AviObj assert", "Bad avi file : %s");
    KeepThumbnailOf(first); // the thumbnail is this very picture: no second decode when it is drawn
}

PackedDib AviObj::SourcePicture() const
{
    return AviMan::GetFrameBitmap(path(), 0);
}
