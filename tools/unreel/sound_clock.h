#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

// Where the movie's sound is, as the sound thread hears it, so that the pictures can keep to it. A
// sound system holds what it was given for a while before it is heard, may start a little late, and
// keeps a clock of its own; pictures timed by the sound are seen with what is heard.
//
// The sound thread reports the movie time being heard whenever it has measured it. A sound server
// takes its queue in bursts, so single measurements scatter by tens of milliseconds: the pictures
// ask for the time heard now, which is the wall clock at the median distance the measurements of
// the last half second kept from it (but never more than a fifth of a second past the last
// measurement, so a sound that stalls holds the pictures). When the sound is not heard at all (no
// sound, failed, over, or not advancing for a second), the pictures keep their own clock.
class SoundClock
{
public:
    using Clock = std::chrono::steady_clock;

    // The sound thread: `seconds` of the movie have been heard at `at`.
    void heard(double seconds, Clock::time_point at)
    {
        std::lock_guard lock(m_mutex);
        if (!m_known || seconds > m_seconds) m_advancedAt = at;
        m_known = true;
        m_seconds = seconds;
        m_distances.push_back({at, seconds - wall(at)});
        while (m_distances.front().at < at - std::chrono::milliseconds(500)) m_distances.pop_front();
    }

    // The sound thread: no more sound will be heard.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_known = false;
        m_stopped = true;
    }

    // The movie time heard at `now`, or false when the pictures must keep their own clock.
    bool at(Clock::time_point now, double* seconds) const
    {
        std::lock_guard lock(m_mutex);
        if (!m_known || m_stopped || now - m_advancedAt > std::chrono::seconds(1)) return false;
        // Before the first sample is heard there is nothing to carry on.
        if (m_seconds <= 0.001) {
            *seconds = 0;
            return true;
        }
        std::vector<double> distances;
        for (const Distance& d : m_distances) distances.push_back(d.seconds);
        const auto middle = distances.begin() + std::ptrdiff_t(distances.size() / 2);
        std::nth_element(distances.begin(), middle, distances.end());
        *seconds = std::clamp(wall(now) + *middle, 0.0, m_seconds + kReach);
        return true;
    }

private:
    static constexpr double kReach = 0.2;

    static double wall(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

    struct Distance
    {
        Clock::time_point at;
        double seconds; // movie time heard less wall time
    };

    mutable std::mutex m_mutex;
    bool m_known = false;
    bool m_stopped = false;
    double m_seconds = 0;
    Clock::time_point m_advancedAt;
    std::deque<Distance> m_distances; // the measurements of the last half second
};
