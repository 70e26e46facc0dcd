#pragma once

#include "render_project.h"

#include <cstdint>
#include <vector>

namespace render {

// Where every clip lands in the movie. Clip boundaries are placed on output frames by the running sum
// of the clips' own lengths, so rounding never adds up over many clips; the sound of a clip fills
// exactly the samples of its frames, so picture and sound meet at every boundary to the sample.
class RenderTimeline
{
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    RenderTimeline(const Project& project);

    int frameRate() const { return m_rate; }
    std::int64_t totalFrames() const { return m_ends.empty() ? 0 : m_ends.back(); }
    int clipCount() const { return int(m_ends.size()); }
    // Output frames [firstFrame, endFrame) show clip k (0-based).
    std::int64_t firstFrame(int k) const { return k == 0 ? 0 : m_ends[std::size_t(k - 1)]; }
    std::int64_t endFrame(int k) const { return m_ends[std::size_t(k)]; }
    // The first sound sample (per channel) of output frame j.
    std::int64_t firstSample(std::int64_t j) const;
    // The frame of a video clip that output frame j shows: the one nearest to j's time in the clip.
    std::int64_t sourceFrame(const ProjectItem& item, int k, std::int64_t j) const;

private:
    int m_rate;
    std::vector<std::int64_t> m_ends;
};

} // namespace render
