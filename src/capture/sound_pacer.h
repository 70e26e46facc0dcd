#pragma once

#include <cstdint>
#include <deque>

// Keeps the clip view's sound from falling behind its pictures. The pictures run on the wall clock
// from the moment play began. A sound output may hold a new stream back for a while before it starts,
// run dry when the window is too busy to write, or keep a slightly slow clock of its own: each of
// these leaves the sound behind for good. So before each write the pacer works out where the next
// sample will be heard (after what the output still holds) and where the pictures will be then.
// Sound servers take their queue in bursts into buffers they do not report, so one look says little
// and a sound that seems early is most likely such a buffer: the pacer never delays the sound, and
// skips it ahead, by whole samples, only when it has been behind by more than the tolerance at every
// look for a while. The pictures are never moved.
class SoundPacer
{
public:
    // What to do for one write, in sample frames: drop `skip` frames of the clip's sound unheard,
    // then write `sound` frames of it.
    struct Plan
    {
        std::int64_t skip = 0;
        std::int64_t sound = 0;
    };

    // A sound more than 10 ms behind for a fifth of a second catches up, so that, with the output's
    // queue still to play out, it never falls a whole picture (at 30 fps) behind.
    explicit SoundPacer(std::int64_t sampleRate) : m_tolerance(sampleRate / 100), m_settle(sampleRate / 5) {}

    // `elapsed`: frames of wall time since the pictures began; `queued`: frames the output holds not
    // yet heard; `writable`: frames the output takes now.
    Plan plan(std::int64_t elapsed, std::int64_t queued, std::int64_t writable);

    // Frames of the clip's sound given out or skipped so far (where the next written sample lies).
    std::int64_t position() const { return m_next; }

private:
    struct Look
    {
        std::int64_t at;  // elapsed frames
        std::int64_t lag; // how far the sound was behind the pictures (negative: ahead)
    };

    std::int64_t m_tolerance;
    std::int64_t m_settle;
    std::int64_t m_next = 0;  // the clip's next sample, counted from where play began
    std::deque<Look> m_looks; // the looks within the settling time
};
