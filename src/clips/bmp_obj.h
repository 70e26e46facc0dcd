#pragma once

#include "clip_obj.h"

// An image clip: a BMP file shown for a number of seconds, with the sound file that goes with it.
class BmpObj : public ClipObj
{
public:
    QByteArray TypeName() const override { return QByteArrayLiteral("BmpObj"); }
    // Record: path, size, display time, sound path.
    void Save(Serializer& out) const override;
    void Load(DeSerializer& in) override;
    // Bound afresh to the same path: today's display time preference and the default sound.
    std::unique_ptr<ClipObj> Clone() const override;
    // The file opens and reads as a packed bitmap.
    void Validate() const override;

    // The base binding, then the "ImageDelayTime" preference and the module directory's "music.wav".
    void SetFile(const QString& path) override;

    qint32 displayTime() const { return m_displayTime; }
    const QString& soundPath() const { return m_soundPath; }

protected:
    PackedDib SourcePicture() const override;

private:
    qint32 m_displayTime = 1;
    QString m_soundPath;
};
