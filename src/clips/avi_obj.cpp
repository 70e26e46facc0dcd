#include "avi_obj.h"

#include "aviman.h"

#include <utility>

void AviObj::Save(Serializer& out) const
{
    ClipObj::Save(out);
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
    m_markOut = qint32(AviMan::GetFrameCount(path));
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
    if (AviMan::GetFrameBitmap(path(), 0).isNull()) RaiseBadFile("AviObj assert", "Bad avi file : %s");
}

PackedDib AviObj::SourcePicture() const
{
    return AviMan::GetFrameBitmap(path(), 0);
}
