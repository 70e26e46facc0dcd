#include "render_timeline.h"

#include <algorithm>

namespace render {

RenderTimeline::RenderTimeline(const Project& project) : m_rate(std::max(1, project.output.frameRate))
{
    std::int64_t sumUs = 0;
    std::int64_t end = 0;
    for (const ProjectItem& item : project.items) {
        sumUs += item.durationUs();
        // Nearest frame to the clip's end; a clip shorter than half a frame still gets one.
        const std::int64_t at = (sumUs * m_rate + 500'000) / 1'000'000;
        end = std::max(end + 1, at);
        m_ends.push_back(end);
    }
}

std::int64_t RenderTimeline::firstSample(std::int64_t j) const
{
    return (j * kSampleRate + m_rate / 2) / m_rate;
}

std::int64_t RenderTimeline::sourceFrame(const ProjectItem& item, int k, std::int64_t j) const
{
    // Time into the clip in microseconds is (j - first) * 1e6 / rate; in source frames, divided by timing.
    const std::int64_t num = (j - firstFrame(k)) * 1'000'000;
    const std::int64_t den = std::int64_t(m_rate) * item.timing;
    const std::int64_t n = item.markIn + (num + den / 2) / den;
    return std::min<std::int64_t>(n, item.markOut - 1);
}

} // namespace render
