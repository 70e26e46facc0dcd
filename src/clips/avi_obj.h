#pragma once

#include "clip_obj.h"

#include <memory>

// A video clip: a movie file with the part in use, from mark-in to mark-out (frames), and the file's
// frame duration, which the render project writes as the clip's rate.
class AviObj : public ClipObj
{
public:
    QByteArray TypeName() const override { return QByteArrayLiteral("AviObj"); }
    // Record: path, size, mark-in, mark-out, timing.
    void Save(Serializer& out) const override;
    void Load(DeSerializer& in) override;
    // Same path, size and marks; the timing is read again from the file.
    std::unique_ptr<ClipObj> Clone() const override;
    // The file opens and gives its first frame.
    void Validate() const override;

    // The base binding, then the whole movie marked (0 to the frame count) and the file's timing. When
    // only decoding the whole file can count its frames, that runs on a worker thread and the mark-out
    // stays 0 until the count arrives (on the user-interface thread, unless the marks were set meanwhile).
    void SetFile(const QString& path) override;
    // Stores both marks, the smaller as mark-in.
    void SetMarks(qint32 markIn, qint32 markOut);

    qint32 markIn() const { return m_markIn; }
    qint32 markOut() const { return m_markOut; }
    qint32 timing() const { return m_timing; }

protected:
    PackedDib SourcePicture() const override;

private:
    // The clip a count on its way is for; not carried over by a copy, gone with the clip.
    struct PendingCount
    {
        std::shared_ptr<AviObj*> clip;
        PendingCount() = default;
        PendingCount(const PendingCount&) {}
        PendingCount& operator=(const PendingCount&) { return *this; }
    };

    PendingCount m_pendingCount;
    qint32 m_markIn = 0;
    qint32 m_markOut = 0;
    qint32 m_timing = 0; // microseconds per frame
};
