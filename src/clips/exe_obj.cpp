#include "exe_obj.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "dib_file.h"
#include "exe_picture.h"

#include <QDir>

std::unique_ptr<ClipObj> ExeObj::Clone() const
{
    auto clone = std::make_unique<ExeObj>();
    clone->SetFile(path());
    return clone;
}

void ExeObj::Validate() const
{
    ValidateOpens();
}

QString ExeObj::PictureFile()
{
    return TempDir() + QStringLiteral("/$cvt_exe.bmp");
}

PackedDib ExeObj::SourcePicture() const
{
    // The temporary directory is made at start-up; a tool or a test may come here first.
    if (!QDir(TempDir()).exists()) MakeTempDir();
    const QString picture = PictureFile();
    const QString file = ExeToBitmap(path(), picture) == 1 ? picture : SettingString("Bitmap", "DefExe", "");
    PackedDib dib;
    ReadDibFile(file, &dib);
    return dib;
}
