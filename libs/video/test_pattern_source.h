#pragma once

#include "frame_source.h"

namespace video {

// The built-in test camera (device "test"): paced like a real camera, one picture every 1/rate s,
// each picture the test pattern at its own time. Like a camera's driver, it keeps the last few
// pictures for a reader that was held up, and drops older ones.
class TestPatternSource : public FrameSource
{
public:
    TestPatternSource(int width, int height) : m_width(width), m_height(height) {}

    bool open(int rate, SourceState* state, QString* why) override;
    void close() override { m_open = false; }
    Read read(SourceFrame& out) override;
    int rate() const override { return m_rate; }
    bool wantsReopenFor(int asked) const override { return asked != m_rate; }

    static constexpr int kQueued = 8;

private:
    int m_width;
    int m_height;
    int m_rate = 30;
    bool m_open = false;
    qint64 m_startUs = 0; // time of picture 0 since the last open
    qint64 m_next = 0;    // index of the next picture
};

} // namespace video
