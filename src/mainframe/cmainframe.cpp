/*
 * Builds and runs the main window: a frameless window cut to its skin mask, carrying bitmap
 * buttons, the preview, three pool pages and the storyboard, all placed from the settings. The
 * constructor sizes the window from the main bitmap; OnCreate then loads every skin picture,
 * shapes the window and creates the controls in a fixed chain that stops at the first failure, and
 * afterwards sets up the idle updaters and tooltips. All buttons share one reference-counted
 * callback, and the destructor tears everything down in a set order, pages first. Painting draws
 * the background plus, while the result page shows, its extra card, and a press on the bare
 * surface drags the window.
 */
#include "cmainframe.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "bitmap_file.h"
#include "bmp_button_updater.h"
#include "btn_callback.h"
#include "cbmp_button.h"
#include "ccursor.h"
#include "cglyph.h"
#include "clip_obj.h"
#include "error.h"
#include "main_buttons.h"
#include "main_output_host.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "storyboard.h"
#include "window_shape.h"
#include "wnd_serializer.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QSessionManager>

#include <exception>
#include <new>

namespace {
using namespace MainButtonId;

// The buttons whose availability the idle update decides.
constexpr int kUpdatedButtons[] = {Render,       SendMail,      InsertImage, SelectDevice,
                                   AcquireImage, PreviewResult, Exit,        DeleteObject,
                                   NewStory,     DelClip,       Bluecast};

// A picture of the skin: the settings value of the key in section "Bitmap", a file name relative to
// the module directory.
bool LoadSkinBitmap(const char* key, QPixmap* picture, QString* why)
{
    // An empty value means the key is missing or blank. The reason then also says whether the
    // settings file exists at all, so a missing file is not mistaken for a missing key.
    const QString name = SettingString("Bitmap", key, "");
    if (name.isEmpty()) {
        *why = QFileInfo(SettingsFile()).isFile()
                   ? QStringLiteral("%1 names no picture for \"%2\".").arg(SettingsFile(), QLatin1String(key))
                   : QStringLiteral("The settings file %1 is missing.").arg(SettingsFile());
        return false;
    }
    QString reason;
    // On failure the reason names the full path, the key and the loader's own reason, in the form
    // path ("Main window"): reason.
    if (LoadBitmapFile(ModulePath(name), picture, nullptr, &reason)) return true;
    *why = QStringLiteral("%1 (\"%2\"): %3").arg(ModulePath(name), QLatin1String(key), reason);
    return false;
}

QPoint SkinPosition(const QString& key)
{
    // A missing coordinate reads as 0, so a control with no position set lands at the window's top
    // left corner.
    return {SettingInt("CtrlDim", key + QStringLiteral(".x"), 0),
            SettingInt("CtrlDim", key + QStringLiteral(".y"), 0)};
}
} // namespace

void CMainFrame::ReleaseCallback::operator()(Btn_callback* callback) const
{
    // The callback is given back through its own reference count, which balances the AddRef in
    // OnCreate.
    callback->Release();
}

CMainFrame::CMainFrame() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(WindowClassName());
    setWindowTitle(AppTitle());
    // The background bitmap covers every pixel the mask keeps.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QString icon = ModulePath(QStringLiteral("cinefold.png"));
    if (QFileInfo(icon).isFile()) setWindowIcon(QIcon(icon));
    // The main bitmap gives the window its size before anything stands on it.
    QPixmap size;
    // If the main bitmap cannot be loaded here, the window keeps its default size; OnCreate then
    // reports which picture is missing.
    if (LoadBitmapFile(ModulePath(SettingString("Bitmap", "Main window", "")), &size)) resize(size.size());
    SetOwner(this);
    m_output = std::make_unique<Main_output_host>(this);
    // A failed OnCreate has already shown its message; the constructor then raises an Error naming
    // itself.
    if (!OnCreate()) Raise(Error("CMainFrame()"));
    // A log-off or shutdown is never refused (the session manager is not asked to cancel); the
    // program makes sure it loses nothing instead.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { session_ending(); });
    // Recovery runs last, once the pages exist, because it inserts clips into them and may select
    // the video page.
    recover_clips();
}

CMainFrame::~CMainFrame()
{
    // The pages go first: each writes its pool file while its pool is still whole.
    m_currentPage = nullptr;
    // The result, image and video pages are deleted in that order, which is the order create_pages
    // made them.
    for (Pool_page** page : {&m_resultPage, &m_imagePage, &m_videoPage}) {
        delete *page;
        *page = nullptr;
    }
    // destroy_buttons skips ids that were never created, so a window whose creation stopped
    // partway is torn down the same way.
    destroy_buttons({Page1, Page2, Page3});
    delete m_preview;
    m_preview = nullptr;
    destroy_buttons({Exit, Help, Mini});
    destroy_buttons({InsertImage, SelectDevice, AcquireImage, DeleteObject, PreviewResult});
    destroy_buttons({NewStory, DelClip, Render, SendMail});
    destroy_buttons({Bluecast, Preference});
    delete m_storyboard;
    m_storyboard = nullptr;
    m_updaters.clear();
}

void CMainFrame::destroy_buttons(std::initializer_list<int> ids)
{
    for (int id : ids) {
        auto it = m_buttons.find(id);
        if (it == m_buttons.end()) continue;
        delete it->second;
        m_buttons.erase(it);
    }
}

// --- building the window ----------------------------------------------------------------------------

bool CMainFrame::OnCreate()
{
    // AddRef takes the frame's reference, which ReleaseCallback gives back when m_callback is
    // reset or destroyed.
    m_callback.reset(new Btn_callback(this));
    m_callback->AddRef();
    // The buttons' tips come from the tooltips of the window system; only glyphs that always show
    // their own tip (the pool items) keep it.
    CGlyph::EnableGlyphTips(false);
    // This is set before any button exists, because add_tool does nothing while m_tooltips is
    // false.
    m_tooltips = true;

    QString why;
    if (!load_bmp_files(&why)) {
        // The file at fault is named: a skin cannot be mended without knowing which picture is missing.
        ShowMessageBox(
            SettingString("Message", "Load bmp err", "Failed to load bitmap for creating controls.") +
                QStringLiteral("\n\n") + why,
            MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    load_cursors();
    // The window is fixed at the main bitmap's size, so it always matches its mask.
    setFixedSize(m_main.size());
    // Pixels that are black in the mask bitmap are cut away; if the mask holds nothing but black,
    // the window keeps its shape.
    SetWindowShape(this, m_mainMask, qRgb(0, 0, 0));

    // The order matters. The preview is made before the storyboard, which is handed it and adds
    // its unhighlight hook to the preview's host. The && stops at the first step that fails,
    // leaving every later control uncreated.
    const bool created = create_bc_buttons() && create_sys_buttons() && create_preference_buttons() &&
                         create_preview() && create_page_buttons() && create_pages() &&
                         create_pool_buttons() && create_storyboard() && create_story_buttons();
    if (!created) {
        ShowMessageBox(LangString("Message", "Create ctrl err", "Failed to create controls."), MsgButtons::Ok,
                       MsgIcon::Critical);
        return false;
    }
    // The video page starts out visible, which also hides its own page button.
    select_page(kVideoPage);
    // Updaters are made only once every button exists, and m_updatesReady is set together with
    // them.
    create_updaters();
    // This runs last so that every glyph created by the steps above is found.
    register_glyph_tips();
    return true;
}

void CMainFrame::register_glyph_tips()
{
    // Glyph tips are off on this window, and the children's glyphs (the transport buttons) carry their
    // tips as glyph tip texts: they join the window's tooltips like every other control. Glyphs that
    // always show their own tip (the pool grids) keep it.
    for (CGlyph* glyph : findChildren<CGlyph*>()) {
        // A glyph is skipped when it shows its own tip, has no tip text or already has a tooltip,
        // so no glyph is given its tip twice.
        if (!glyph->AlwaysTip() && !glyph->TipText().isEmpty() && glyph->toolTip().isEmpty())
            add_tool(glyph, glyph->TipText());
    }
}

bool CMainFrame::load_bmp_files(QString* failure)
{
    // Every load writes into the same reason string, so once the chain stops it holds the reason
    // of the load that failed.
    QString& why = *failure;
    auto load = [&why](const char* key, QPixmap* picture) { return LoadSkinBitmap(key, picture, &why); };
    auto loadButtons = [this, &load](std::initializer_list<int> ids) {
        for (int id : ids) {
            if (!load(FindMainButton(id)->bitmapKey, &m_pictures[id])) return false;
        }
        return true;
    };
    // Loading stops at the first failure. Button pictures are kept in m_pictures by id, where
    // create_buttons finds them.
    const bool loaded = load("Main window", &m_main) && load("Main window mask", &m_mainMask) &&
                        loadButtons({Bluecast, Preference, Page1, Page2, Page3}) &&
                        load("Pool page3 bk", &m_page3Background) && loadButtons({Exit, Help, Mini}) &&
                        loadButtons({InsertImage, SelectDevice, AcquireImage, DeleteObject, PreviewResult}) &&
                        loadButtons({NewStory, DelClip, Render, SendMail});
    if (!loaded) {
        err_wnd() << "CMainFrame::load_bmp_files(), Cannot load background bitmap file for main window.\r\n";
        err_wnd() << "CMainFrame::load_bmp_files(), " << why << "\r\n";
        return false;
    }
    // The card's position is read only after every picture has loaded.
    m_page3BackgroundPos = SkinPosition(QStringLiteral("Pool page3 bk"));
    return true;
}

void CMainFrame::load_cursors()
{
    // The pool's drag pointers: a picture and a mask whose black is transparent, hot spot in CtrlDim.
    for (int id : {132, 133}) {
        // The keys are "Cursor 132" and "Cursor 133"; adding " mask" gives the keys of their mask
        // pictures.
        const QByteArray key = "Cursor " + QByteArray::number(id);
        QPixmap picture;
        QImage mask;
        QString why;
        if (!LoadSkinBitmap(key.constData(), &picture, &why) ||
            !LoadBitmapFile(ModulePath(SettingString("Bitmap", QString::fromLatin1(key + " mask"), "")),
                            &mask)) {
            err_wnd() << "CMainFrame::load_cursors(), cannot load cursor " << qint32(id) << "\r\n";
            // A cursor that cannot be loaded is logged and skipped, and the window is still
            // created without it.
            continue;
        }
        // The mask is converted to RGB32 so that black compares exactly. With MaskOutColor, black
        // pixels become transparent and every other colour stays opaque.
        picture.setMask(QBitmap::fromImage(
            mask.convertToFormat(QImage::Format_RGB32).createMaskFromColor(qRgb(0, 0, 0), Qt::MaskOutColor)));
        // The hot spot comes from CtrlDim under the same key and defaults to 0,0.
        const QPoint hot = SkinPosition(QString::fromLatin1(key));
        CCursor::RegisterResource(id, QCursor(picture, hot.x(), hot.y()));
    }
}

bool CMainFrame::create_buttons(std::initializer_list<int> ids, const char* failureText,
                                const char* allocationText)
{
    try {
        bool ok = true;
        for (int id : ids) {
            const MainButton* spec = FindMainButton(id);
            const QPoint at = SkinPosition(QString::fromLatin1(spec->positionKey));
            auto* button = new CBmpButton;
            // A failed CreateAt marks only the group as failed: the rest of the group is still
            // made, and the group's result is false.
            if (!button->CreateAt(this, m_pictures[id], at.x(), at.y(), id)) {
                delete button;
                ok = false;
                continue;
            }
            // Only buttons that were created enter m_buttons, so button() returns null for one
            // that failed.
            m_buttons[id] = button;
            button->SetCallback(m_callback.get());
            add_tool(button, LangString("tooltip", spec->tipKey, spec->tipDefault));
        }
        if (!ok) err_wnd() << failureText << "\r\n";
        return ok;
    } catch (...) {
        err_wnd() << allocationText << "\r\n";
        return false;
    }
}

bool CMainFrame::create_bc_buttons()
{
    return create_buttons(
        {Bluecast}, "CMainFrame::create_sys_buttons(), failed to create BC buttons.",
        "CMainFrame::create_bc_buttons(), Cannot allocate memory for creating Bluecast buttons.");
}

bool CMainFrame::create_sys_buttons()
{
    return create_buttons(
        {Exit, Help, Mini}, "CMainFrame::create_sys_buttons(), failed to create system buttons.",
        "CMainFrame::create_sys_buttons(), Cannot allocate memory for creating system buttons.");
}

bool CMainFrame::create_preference_buttons()
{
    return create_buttons(
        {Preference}, "CMainFrame::create_preference_buttons(), failed to create Preference buttons.",
        "CMainFrame::create_preference_buttons(), Cannot allocate memory for creating preference buttons.");
}

bool CMainFrame::create_page_buttons()
{
    return create_buttons(
        {Page1, Page2, Page3}, "CMainFrame::OnCreate(), failed to create page button.",
        "CMainFrame::create_page_buttons(), Cannot allocate memory for creating page buttons.");
}

bool CMainFrame::create_pool_buttons()
{
    return create_buttons(
        {InsertImage, SelectDevice, AcquireImage, DeleteObject, PreviewResult},
        "CMainFrame::create_pool_buttons(), failed to create pool buttons.",
        "CMainFrame::create_pool_buttons(), Cannot allocate memory for creating pool buttons.");
}

bool CMainFrame::create_story_buttons()
{
    return create_buttons(
        {NewStory, DelClip, Render, SendMail}, "CMainFrame::create_story_buttons(), failed.",
        "CMainFrame::create_story_buttons(), Cannot allocate memory for creating story buttons.");
}

bool CMainFrame::create_preview()
{
    try {
        m_preview = new Preview(this);
        Preview::Host host;
        host.mainWindow = this;
        // The counts are asked for only when they are needed, because the pages are created after
        // the preview; until the pages exist, both read 0.
        host.videoPoolCount = [this] { return m_videoPage ? m_videoPage->count() : 0; };
        host.imagePoolCount = [this] { return m_imagePage ? m_imagePage->count() : 0; };
        m_preview->set_host(std::move(host));
        return true;
    } catch (const Error& e) {
        ::ReportError("CMainFrame::create_preview(), exp", e);
    } catch (...) {
        err_wnd() << "CMainFrame::create_preview(), exp\r\n";
    }
    // On any failure m_preview is left null.
    m_preview = nullptr;
    return false;
}

bool CMainFrame::create_pages()
{
    try {
        // The result page first, the video page last.
        m_resultPage = new Pool_page(this, kResultPage);
        m_imagePage = new Pool_page(this, kImagePage);
        m_videoPage = new Pool_page(this, kVideoPage);
        return true;
    } catch (const Error& e) {
        ::ReportError("CMainFrame::OnCreate()", e);
    } catch (const std::bad_alloc&) {
        ShowMessageBox(QStringLiteral("CMainFrame::OnCreate(), Not enough memory now!"), MsgButtons::Ok,
                       MsgIcon::Critical);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
        ReportUnknown("CMainFrame::OnCreate()");
    }
    // Any exception is reported and turns into false; pages created before the throw stay, and the
    // destructor deletes them.
    return false;
}

bool CMainFrame::create_storyboard()
{
    try {
        m_storyboard = new Storyboard;
        m_storyboard->set_preview(m_preview);
        m_storyboard->init(this);
        if (m_preview) {
            // The host set in create_preview is copied, given the unhighlight hook and set back,
            // so the pool counts are kept.
            Preview::Host host = m_preview->host();
            host.unhighlight = [this] {
                story_unhighlight();
            };
            m_preview->set_host(std::move(host));
        }
        return true;
    } catch (const Error& e) {
        ::ReportError("CMainFrame::create_storyboard(), exp", e);
    } catch (...) {
        err_wnd() << "CMainFrame::create_storyboard(), exp\r\n";
    }
    // A storyboard whose set-up threw is deleted here, so the frame never keeps a half-initialised
    // one.
    delete m_storyboard;
    m_storyboard = nullptr;
    return false;
}

void CMainFrame::create_updaters()
{
    for (int id : kUpdatedButtons) {
        // A button that failed to be made gets no updater.
        if (CBmpButton* b = button(id)) m_updaters[id] = std::make_unique<BmpButton_updater>(b);
    }
    m_updatesReady = true;
}

// --- layout -----------------------------------------------------------------------------------------

void CMainFrame::add_tool(QWidget* window, const QString& text)
{
    // A tooltip is set only while m_tooltips is on; a null window is ignored.
    if (m_tooltips && window) window->setToolTip(text);
}

Pool_page* CMainFrame::page(int id) const
{
    switch (id) {
    case kVideoPage:
        return m_videoPage;
    case kImagePage:
        return m_imagePage;
    case kResultPage:
        return m_resultPage;
    default:
        // An unknown id gives null, which select_page treats as no change.
        return nullptr;
    }
}

CBmpButton* CMainFrame::button(int id) const
{
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CMainFrame::select_page(int id)
{
    Pool_page* chosen = page(id);
    if (!chosen) return;
    // The page buttons follow the page ids in order: selecting page kVideoPage + 1 gives Page1 +
    // 1, which is Page2.
    const int chosenButton = Page1 + (id - kVideoPage);
    for (int b : {Page1, Page2, Page3}) {
        // The chosen page's button is hidden and the other two are shown; buttons that were never
        // created are skipped.
        if (CBmpButton* pageButton = button(b)) pageButton->setVisible(b != chosenButton);
    }
    for (Pool_page* p : {m_videoPage, m_imagePage, m_resultPage}) {
        if (p) p->setVisible(p == chosen);
    }
    m_currentPage = chosen;
    // The movies card beside the pages belongs to the result page.
    update(QRect(m_page3BackgroundPos, m_page3Background.size()));
}

void CMainFrame::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.drawPixmap(0, 0, m_main);
    // The card is drawn only while the result page is shown. select_page repaints the card's
    // rectangle on every page change, so the card appears or goes with the page.
    if (!m_page3Background.isNull() && m_resultPage && !m_resultPage->isHidden())
        dc.drawPixmap(m_page3BackgroundPos, m_page3Background);
}

void CMainFrame::mousePressEvent(QMouseEvent* event)
{
    // Only the window's own surface moves it; a press a child left unhandled stays there.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        // DragWindow moves the window and makes sure it sees the button released, so nothing stays
        // pressed.
        DragWindow(this, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CMainFrame::enterEvent(QEnterEvent* event)
{
    // Entering the window resets the shared cursor to the arrow, so a pointer shape set elsewhere
    // does not stay.
    CCursor::Shared()->SetStandard(CCursor::kArrow);
    QWidget::enterEvent(event);
}
