#include "pool_page.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "clip_pool.h"
#include "error.h"
#include "exe_obj.h"
#include "file_deserializer.h"
#include "file_serializer.h"
#include "message_box.h"
#include "skin_picture.h"
#include "window_shape.h"
#include "wnd_serializer.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct PageInfo
{
    int id;
    const char* bitmapKey;
    const char* tipKey;
    const char* tipDefault;
    const char* fileName;
    const char* rejectedKey; // section "Common"
    const char* rejectedDefault;
};

constexpr PageInfo kPages[] = {
    {Pool_page::kVideoPage, "Pool page1", "pool page1", "Video Page", "VideoPool.dat", "Bad Video pool",
     "The video pool file belongs to another installation; the video pool starts empty."},
    {Pool_page::kImagePage, "Pool page2", "pool page2", "Image page", "ImagePool.dat", "Bad Image pool",
     "The image pool file belongs to another installation; the image pool starts empty."},
    {Pool_page::kResultPage, "Pool page3", "pool page3", "Result page", "ResultPool.dat", "Bad MyMovie pool",
     "The MyMovie pool file belongs to another installation; the MyMovie pool starts empty."},
};

const PageInfo* FindPage(int id)
{
    for (const PageInfo& p : kPages) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

} // namespace

Pool_page::Pool_page(QWidget* parent, int id) : m_id(id)
{
    const PageInfo* info = FindPage(id);
    if (!info || !make_window(parent, QString::fromLatin1(info->bitmapKey), id)) Raise(Error("Pool_page()"));
    m_frame = new ClipPool(this);
    setToolTip(LangString("tooltip", info->tipKey, info->tipDefault));
    load_pool();
}

Pool_page::~Pool_page()
{
    save_pool();
}

bool Pool_page::make_window(QWidget* parent, const QString& bitmapKey, int id)
{
    if (!LoadSkinPicture(bitmapKey, &m_page)) {
        err_wnd() << "Cannot load bitmap file for clip pool page.\r\n";
        return false;
    }
    const int x = SettingInt("CtrlDim", bitmapKey + QStringLiteral(".x"), 0);
    const int y = SettingInt("CtrlDim", bitmapKey + QStringLiteral(".y"), 0);
    if (!CImage::Create(parent, &m_page, x, y, x + m_page.width(), y + m_page.height(), id)) return false;
    SetCallback(new Page_callback(this));
    if (!LoadSkinPicture(bitmapKey + QStringLiteral(" mask"), &m_mask)) {
        err_wnd() << "Cannot load bitmap file for clip pool page mask.\r\n";
        return false;
    }
    SetWindowShape(this, m_mask, qRgb(0, 0, 0));
    return true;
}

QString Pool_page::pool_file_name(int id)
{
    const PageInfo* info = FindPage(id);
    return info ? QString::fromLatin1(info->fileName) : QString();
}

QString Pool_page::pool_path() const
{
    return ModulePath(pool_file_name(m_id));
}

// --- the pool file ---------------------------------------------------------------------------------

void Pool_page::load_pool()
{
    const QString path = pool_path();
    if (!QFileInfo::exists(path)) return; // the first start
    if (!QFileInfo(path).isFile()) {
        // A FIFO or a device would never end, a folder is no file: refused as it stands, not copied.
        err_wnd() << "Pool_page::load_pool(), not a regular file: " << path << "\r\n";
        ShowMessageBox(LangFormat("Common", "Pool not a file",
                                  QStringLiteral("%s is not a regular file. The pool starts empty."),
                                  {path}));
        return;
    }
    try {
        FileDeSerializer in(path);
        // The file begins with its own path, so a file from another installation is not taken.
        if (in.GetString() != path.toUtf8()) {
            keep_rejected(path);
            const PageInfo* info = FindPage(m_id);
            ShowMessageBox(LangString("Common", info->rejectedKey, info->rejectedDefault));
            return;
        }
        if (!m_frame->read(in)) keep_rejected(path);
    } catch (const Error& e) {
        // A truncated or corrupt file: the clips read so far stay; the whole file is kept beside, as
        // the exit will write only what could be read.
        ReportError("Pool_page::load_pool()", e);
        keep_rejected(path);
    }
}

void Pool_page::keep_rejected(const QString& path) const
{
    QString kept = path + QStringLiteral(".rejected");
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".rejected-%1").arg(n);
    if (!QFile::copy(path, kept))
        err_wnd() << "Pool_page::load_pool(), cannot keep " << path << " as " << kept << "\r\n";
}

bool Pool_page::save_pool()
{
    if (!m_frame) return false;
    const QString path = pool_path();
    try {
        // The writer replaces the former file only once every byte is on disk.
        FileSerializer file(path);
        file.PutString(path);
        m_frame->write(file);
        file.Close();
        m_save_failure_shown = false;
        return true;
    } catch (const Error& e) {
        ReportError("Pool_page::save_pool()", e);
    } catch (...) {
        ReportUnknown("Pool_page::save_pool()");
    }
    if (!m_save_failure_shown) {
        m_save_failure_shown = true;
        ShowMessageBox(
            LangFormat("Common", "Cannot save pool",
                       QStringLiteral("The pool file %s could not be written. It keeps the clips it "
                                      "held before."),
                       {path}));
    }
    return false;
}

// --- clips -----------------------------------------------------------------------------------------

template <class Clip> bool Pool_page::insert_clip(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageBox(QStringLiteral("%1\n\n%2").arg(file.errorString(), path));
        return false;
    }
    const QString full = QFileInfo(file).absoluteFilePath();
    file.close();
    auto clip = std::make_unique<Clip>();
    clip->SetFile(full); // each kind binds its own fields
    m_frame->add_front(std::move(clip));
    return true;
}

bool Pool_page::insert_image(const QString& path)
{
    return insert_clip<BmpObj>(path);
}

bool Pool_page::insert_video(const QString& path)
{
    return insert_clip<AviObj>(path);
}

bool Pool_page::insert_exe(const QString& path)
{
    return insert_clip<ExeObj>(path);
}

void Pool_page::remove_current()
{
    m_frame->remove_current();
}

void Pool_page::delete_current()
{
    m_frame->delete_current();
}

ClipObj* Pool_page::current_item() const
{
    return m_frame->current_item();
}

int Pool_page::count() const
{
    return m_frame->count();
}

void Pool_page::update_navigation()
{
    m_frame->update_navigation();
}

void Pool_page::update_controls(bool clip_view_playing)
{
    m_frame->update_controls(clip_view_playing);
}
