// Arbitrary bytes as a render project: reading never crashes, and whatever it accepts is a project the
// renderer can work with (every clip complete, marks in order, lengths and rates within their limits).
#include "render_project.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(render::kMaxProjectBytes)) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qint64(size));
    const render::ProjectRead r = render::parseProject(bytes);
    if (!r.ok) {
        if (r.error.isEmpty() || r.clip < 0 || r.clip > render::kMaxClips) std::abort();
        return 0;
    }
    const render::Project& p = r.project;
    if (p.items.empty() || p.items.size() > size_t(render::kMaxClips)) std::abort();
    if (p.output.frameRate < 1 || p.output.frameRate > render::kMaxFrameRate) std::abort();
    for (const render::ProjectItem& item : p.items) {
        if (item.file.isEmpty()) std::abort();
        if (item.kind == render::ProjectItem::Kind::Video &&
            (item.markIn < 0 || item.markIn >= item.markOut || item.timing < render::kMinTimingUs ||
             item.timing > render::kMaxTimingUs || item.durationUs() > render::kMaxClipUs))
            std::abort();
        if (item.kind == render::ProjectItem::Kind::Image &&
            (item.seconds < 1 || item.seconds > render::kMaxImageSeconds))
            std::abort();
    }
    return 0;
}
