#include "test_pattern_source.h"

#include "test_pattern.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace video {

qint64 steadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 TestClockOriginUs()
{
    static const qint64 origin = steadyMicros();
    return origin;
}

bool TestPatternSource::open(int rate, SourceState*, QString*)
{
    m_rate = std::clamp(rate, 1, 120);
    m_startUs = steadyMicros();
    m_next = 0;
    m_open = true;
    return true;
}

FrameSource::Read TestPatternSource::read(SourceFrame& out)
{
    if (!m_open) return Read::Lost;
    const qint64 due = m_startUs + m_next * 1000000 / m_rate;
    const qint64 now = steadyMicros();
    if (now < due) {
        // One sleep to the picture's time, cut short so that a stop request at a low rate is not kept
        // waiting long.
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<qint64>(due - now, 50000)));
        if (steadyMicros() < due) return Read::Again;
    } else {
        // Like a camera's driver queue: a late reader still gets the last kQueued pictures in order,
        // with the times they were taken; older ones were overwritten.
        const qint64 newest = (now - m_startUs) * m_rate / 1000000;
        m_next = std::max(m_next, newest - (kQueued - 1));
    }

    av::FramePtr frame(av_frame_alloc());
    if (!frame) return Read::Lost;
    frame->format = AV_PIX_FMT_BGR0;
    frame->width = m_width;
    frame->height = m_height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return Read::Lost;
    out.timeUs = m_startUs + m_next * 1000000 / m_rate;
    // The clock shows the picture's time since the common origin, so it runs on across a reopen and
    // the test sound source's beeps fall on its whole seconds.
    TestPattern::draw(frame->data[0], frame->linesize[0], m_width, m_height,
                      (out.timeUs - TestClockOriginUs()) / 1000);
    out.picture = std::move(frame);
    out.packet.reset();
    ++m_next;
    return Read::Frame;
}

} // namespace video
