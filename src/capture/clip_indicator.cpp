#include "clip_indicator.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "bitmap_file.h"
#include "clabel.h"
#include "wnd_serializer.h"

namespace {
constexpr int kLabelId = 0;
}

Clip_indicator::~Clip_indicator()
{
    delete m_label;
}

bool Clip_indicator::create_labels(QWidget* parent)
{
    try {
        if (!LoadBitmapFile(ModulePath(SettingString("Bitmap", "Clip indicator", "")), &m_bitmap))
            err_wnd() << "Cannot load bitmap file for preview pool indicator.\r\n";
        auto label = std::make_unique<CLabel>();
        const int x = SettingInt("CtrlDim", "Clip indicator.x", 0);
        const int y = SettingInt("CtrlDim", "Clip indicator.y", 0);
        if (!label->CreateLabel(parent, LangString("Common", "Stand by", "Ready"), &m_bitmap, x, y, kLabelId))
            return false;
        label->SetAlignment(CLabel::Left);
        m_label = label.release();
        return true;
    } catch (...) {
        err_wnd() << "Clip_indicator::create_labels(), exp\r\n";
        return false;
    }
}

void Clip_indicator::set_text(const QString& text)
{
    if (!m_label) return;
    m_label->SetText(text);
    m_label->Invalidate();
}

QString Clip_indicator::text() const
{
    return m_label ? m_label->Text() : QString();
}
