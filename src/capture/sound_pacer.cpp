#include "sound_pacer.h"

#include <algorithm>

SoundPacer::Plan SoundPacer::plan(std::int64_t elapsed, std::int64_t queued, std::int64_t writable)
{
    Plan plan;
    // The next sample written is heard once the queue has played; the pictures will then show
    // `elapsed + queued`.
    const std::int64_t lag = elapsed + std::max<std::int64_t>(queued, 0) - m_next;
    m_looks.push_back({elapsed, lag});
    while (m_looks.size() > 1 && m_looks[1].at <= elapsed - m_settle) m_looks.pop_front();
    if (m_looks.front().at <= elapsed - m_settle) {
        // Skip by the least lag seen over the settling time, when every look saw more than the tolerance.
        std::int64_t least = lag;
        for (const Look& look : m_looks) least = std::min(least, look.lag);
        if (least > m_tolerance) {
            plan.skip = least;
            m_next += least;
            m_looks.clear();
        }
    }
    plan.sound = std::max<std::int64_t>(writable, 0);
    m_next += plan.sound;
    return plan;
}
