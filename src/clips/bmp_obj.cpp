/*
 * Image clips add a display time and a sound path to the base record. Binding and cloning fill
 * both from the current preference and the module directory's default sound.
 */
#include "bmp_obj.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "dib_file.h"

void BmpObj::Save(Serializer& out) const
{
    ClipObj::Save(out);
    out.PutLong(m_displayTime);
    out.PutString(m_soundPath);
}

void BmpObj::Load(DeSerializer& in)
{
    ClipObj::Load(in);
    m_displayTime = in.GetLong();
    m_soundPath = in.GetQString();
}

void BmpObj::SetFile(const QString& path)
{
    ClipObj::SetFile(path);
    m_displayTime = SettingInt("Preference", "ImageDelayTime", 1);
    m_soundPath = ModulePath(QStringLiteral("music.wav"));
}

std::unique_ptr<ClipObj> BmpObj::Clone() const
{
    auto clone = std::make_unique<BmpObj>();
    // Clone binds again rather than copying, so a changed display time or sound does not carry
    // over.
    clone->SetFile(path());
    return clone;
}

void BmpObj::Validate() const
{
    ValidateOpens();
    PackedDib dib;
    if (!ReadDibFile(path(), &dib)) RaiseBadFile("BmpObj assert", "Bad bmp file : %s");
    KeepThumbnailOf(dib);
}

PackedDib BmpObj::SourcePicture() const
{
    PackedDib dib;
    ReadDibFile(path(), &dib);
    return dib;
}
