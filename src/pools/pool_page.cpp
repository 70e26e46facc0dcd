/*
 * Builds a pool page and keeps its pool file in step with its pool frame. The constructor makes
 * the skinned window, then the frame, then loads the file, so that load_pool has a frame to read
 * into; the destructor writes the file back. The file starts with its own path string, followed by
 * the frame's records. load_pool checks that string, shows at most one message for what it found,
 * and copies any regular file it did not read whole beside it. pool_state renders the same calls
 * into memory, and save_if_changed compares the result with m_savedState and m_failedState so that
 * it writes only after a change.
 */
#include "pool_page.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "clip_pool.h"
#include "clip_pool_impl.h"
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
    const char* poolName; // in messages
};

// There is one row per page id. FindPage returns null for any other id, which the constructor
// turns into an error and pool_file_name into an empty name.
constexpr PageInfo kPages[] = {
    {Pool_page::kVideoPage, "Pool page1", "pool page1", "Video Page", "VideoPool.dat", "Bad Video pool",
     "The video pool file belongs to another installation; the video pool starts empty.", "video"},
    {Pool_page::kImagePage, "Pool page2", "pool page2", "Image page", "ImagePool.dat", "Bad Image pool",
     "The image pool file belongs to another installation; the image pool starts empty.", "image"},
    {Pool_page::kResultPage, "Pool page3", "pool page3", "Result page", "ResultPool.dat", "Bad MyMovie pool",
     "The MyMovie pool file belongs to another installation; the MyMovie pool starts empty.", "MyMovie"},
};

const PageInfo* FindPage(int id)
{
    for (const PageInfo& p : kPages) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

// Collects the values a pool file would hold, to tell whether the pool still matches its file.
class StateRecorder : public Serializer
{
public:
    using Serializer::PutString;
    // Values are appended as the raw bytes of their in-memory form. Only comparisons between
    // outputs of this recorder use them, so they need only be repeatable.
    void PutLong(qint32 value) override { put(&value, sizeof value); }
    void PutDouble(double value) override { put(&value, sizeof value); }
    void PutString(const QByteArray& value) override
    {
        PutLong(qint32(value.size()));
        m_bytes += value;
    }
    void PutBool(bool value) override { PutLong(value ? 1 : 0); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    void put(const void* data, std::size_t size)
    {
        m_bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
    QByteArray m_bytes;
};

// A pool file of another installation begins with that installation's path to the same file name
// (with either separator); anything else in its place is damage.
bool NamesAnotherInstallation(const QByteArray& stored, const char* fileName)
{
    const QByteArray name = QByteArray(fileName).toLower();
    const QByteArray lower = stored.toLower();
    // Example: for VideoPool.dat, a stored /opt/app/videopool.DAT ends in /videopool.dat and
    // counts. A bare videopool.dat is not longer than the name, so it counts as damage, as does
    // any string holding a zero byte.
    return lower.size() > name.size() && (lower.endsWith('/' + name) || lower.endsWith('\\' + name)) &&
           !lower.contains('\0');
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
    // Writes even when nothing has changed since the last save.
    save_pool();
}

bool Pool_page::make_window(QWidget* parent, const QString& bitmapKey, int id)
{
    if (!LoadSkinPicture(bitmapKey, &m_page)) {
        err_wnd() << "Cannot load bitmap file for clip pool page.\r\n";
        return false;
    }
    // The page's position comes from the CtrlDim settings under the bitmap key, and is 0 when
    // absent.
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
    const PageInfo* info = FindPage(m_id);
    // Every result of a former load is cleared first, so a reload reports only on this file.
    m_loadedTime = {};
    m_loadedWhole = true;
    m_savedState.clear();
    const QFileInfo file(path);
    // exists() follows links, so a dangling link is not taken for the first start; it fails the
    // isFile test below instead.
    if (!file.exists() && !file.isSymLink()) {
        // The first start: an empty pool is what no file says.
        m_savedState = pool_state();
        return;
    }
    m_loadedTime = file.lastModified();

    // Three flags meet at the end: damage set means the damaged-file message, reported means a
    // message was already shown, and keep false means no copy is made.
    QString damage; // why the file cannot be read as a pool file
    bool keep = true;
    bool reported = false;
    if (!file.isFile()) {
        // A FIFO or a device would never end, a folder is no file: refused as it stands, not copied.
        err_wnd() << "Pool_page::load_pool(), not a regular file: " << path << "\r\n";
        ShowMessageBox(LangFormat("Common", "Pool not a file",
                                  QStringLiteral("%s is not a regular file. The pool starts empty."),
                                  {path}));
        reported = true;
        keep = false;
    } else if (file.size() == 0) {
        damage = QStringLiteral("it is empty");
    } else {
        try {
            FileDeSerializer in(path);
            // The file begins with its own path, so a file from another installation is not taken.
            const QByteArray stored = in.GetString();
            if (stored != path.toUtf8()) {
                if (NamesAnotherInstallation(stored, info->fileName)) {
                    ShowMessageBox(LangString("Common", info->rejectedKey, info->rejectedDefault));
                    reported = true;
                } else {
                    damage = QStringLiteral("it does not begin with the pool file's own path");
                }
            } else if (!m_frame->read(in)) {
                reported = true; // the version message
            } else if (m_frame->grid()->skipped_on_load() == 0) {
                m_savedState = pool_state();
                return;
            } else {
                reported = true; // the message naming the records left out
            }
        } catch (const Error& e) {
            ReportError("Pool_page::load_pool()", e);
            // The wording tells whether the read broke after some clips were already in the pool.
            damage = m_frame->count() > 0 ? QStringLiteral("it ends in the middle of a clip record")
                                          : QStringLiteral("its contents cannot be read");
        }
    }
    // Whatever was not read whole is kept as it is: the pool file is rewritten at the next change.
    m_loadedWhole = false;
    const QString kept = keep ? keep_rejected(path) : QString();
    // A case that was already reported keeps its copy but gets no second message.
    if (reported) return;
    ShowMessageBox(LangFormat("String format", "Damaged pool",
                              QStringLiteral("The %s pool file %s is damaged (%s). The pool holds the clips "
                                             "that could be read from it; the file is kept as %s."),
                              {QString::fromLatin1(info->poolName), path, damage,
                               kept.isEmpty() ? QStringLiteral("it is") : kept}));
}

QString Pool_page::keep_rejected(const QString& path) const
{
    QString kept = path + QStringLiteral(".rejected");
    // Example: if VideoPool.dat.rejected exists, the copy goes to .rejected-2, then .rejected-3
    // and so on. Dangling links count as taken names.
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = path + QStringLiteral(".rejected-%1").arg(n);
    // QFile::copy does not overwrite, so an existing name makes it fail rather than be replaced.
    // An empty result makes the message say the file is kept as it is.
    if (QFile::copy(path, kept)) return kept;
    err_wnd() << "Pool_page::load_pool(), cannot keep " << path << " as " << kept << "\r\n";
    return QString();
}

void Pool_page::write_pool(Serializer& out) const
{
    // The path is written first because load_pool reads and checks it before the clip records.
    out.PutString(pool_path());
    m_frame->write(out);
}

QByteArray Pool_page::pool_state() const
{
    // Runs the same write_pool calls as save_pool, so any change to what the file would hold
    // changes these bytes.
    StateRecorder state;
    write_pool(state);
    return state.bytes();
}

void Pool_page::save_if_changed()
{
    if (!m_frame) return;
    const QByteArray state = pool_state();
    // A match with m_failedState keeps a state whose write failed from being retried at every idle
    // pass; any other state tries again.
    if (state == m_savedState || state == m_failedState) return;
    if (!save_pool()) m_failedState = state;
}

QStringList Pool_page::clip_paths() const
{
    QStringList paths;
    for (int i = 0; i < m_frame->count(); ++i)
        paths.append(m_frame->grid()->item_at(i)->path());
    return paths;
}

bool Pool_page::save_pool()
{
    if (!m_frame) return false;
    const QString path = pool_path();
    try {
        // The writer replaces the former file only once every byte is on disk.
        FileSerializer file(path);
        write_pool(file);
        file.Close();
        // The saved state is taken after Close, so a failing close leaves the former state in
        // place.
        m_savedState = pool_state();
        m_failedState.clear();
        // A success re-arms the failure message, so the next failure after it is shown again.
        m_save_failure_shown = false;
        return true;
    } catch (const Error& e) {
        ReportError("Pool_page::save_pool()", e);
    } catch (...) {
        ReportUnknown("Pool_page::save_pool()");
    }
    // Only the first failure in a row shows a message; later ones only go to ReportError or
    // ReportUnknown.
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
    // The file is opened only to check that it can be read and to resolve its absolute path. It is
    // closed before the clip binds it.
    if (!file.open(QIODevice::ReadOnly)) {
        // A name that is not UTF-8 text reaches us with its odd bytes replaced: the file is there, but
        // not under the name we were given, and "no such file" would be a puzzling thing to say.
        if (path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path))
            ShowMessageBox(LangFormat("String format", "Name not UTF-8",
                                      QStringLiteral("The name of %s is not valid UTF-8 text, so the file "
                                                     "cannot be used. Please rename it."),
                                      {path}));
        else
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

// Each insert picks the clip kind: BmpObj for images, AviObj for videos, ExeObj for executables.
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

// The remaining members pass the call on to the frame unchanged.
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
