// The self-playing movie's pictures keep to what is heard: the sound's clock as the pictures see it.
#include "sound_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(SoundClock, ThePicturesFollowWhatIsHeardAndKeepTheirOwnClockWithoutIt)
{
    const SoundClock::Clock::time_point t0{};
    SoundClock clock;
    double s = -1;
    EXPECT_FALSE(clock.at(t0, &s)) << "nothing measured yet";

    // Given to the sound system, not heard yet: the pictures wait at the beginning.
    clock.heard(-0.15, t0);
    ASSERT_TRUE(clock.at(t0 + 100ms, &s));
    EXPECT_EQ(s, 0.0);

    // Heard, and carried on between measurements, but not further than a fifth of a second.
    clock.heard(0.5, t0 + 700ms);
    ASSERT_TRUE(clock.at(t0 + 750ms, &s));
    EXPECT_NEAR(s, 0.55, 1e-9);
    ASSERT_TRUE(clock.at(t0 + 1500ms, &s));
    EXPECT_NEAR(s, 0.7, 1e-9) << "a stalled sound holds the pictures";

    // Not advancing for a second: the sound is no longer heard, the pictures go on by themselves.
    clock.heard(0.5, t0 + 1600ms);
    EXPECT_FALSE(clock.at(t0 + 1800ms, &s));
    clock.heard(0.6, t0 + 1900ms);
    EXPECT_TRUE(clock.at(t0 + 1900ms, &s));

    clock.stop();
    EXPECT_FALSE(clock.at(t0 + 1900ms, &s));
    clock.heard(0.7, t0 + 2000ms);
    EXPECT_FALSE(clock.at(t0 + 2000ms, &s)) << "a stopped sound stays stopped";
}

TEST(SoundClock, ASoundThatNeverStartsLetsThePicturesGoAfterASecond)
{
    const SoundClock::Clock::time_point t0{};
    SoundClock clock;
    double s = -1;
    for (int ms = 0; ms <= 900; ms += 100) {
        clock.heard(-0.2, t0 + std::chrono::milliseconds(ms));
        EXPECT_TRUE(clock.at(t0 + std::chrono::milliseconds(ms), &s));
    }
    clock.heard(-0.2, t0 + 1100ms);
    EXPECT_FALSE(clock.at(t0 + 1100ms, &s));
}

TEST(SoundClock, MeasurementsThatScatterGiveASteadyClock)
{
    // Heard from 0.3 s of wall time on; each measurement off by up to 50 ms either way, as a server
    // that takes its queue in bursts reports.
    const SoundClock::Clock::time_point t0{};
    SoundClock clock;
    const int scatter[] = {-50, 10, 40, -20, 50, -40, 0, 30, -10, 20};
    double s = 0;
    for (int i = 0; i < 100; ++i) {
        const int ms = 320 + 20 * i;
        clock.heard((ms - 300 + scatter[i % 10]) / 1000.0, t0 + std::chrono::milliseconds(ms));
        ASSERT_TRUE(clock.at(t0 + std::chrono::milliseconds(ms + 5), &s));
        if (ms >= 820) {
            EXPECT_NEAR(s, (ms + 5 - 300) / 1000.0, 0.012) << "at " << ms << " ms";
        }
    }
}
