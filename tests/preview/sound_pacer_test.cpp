// The clip view's sound kept with its pictures, against a simulated sound output: one that starts at
// once, one that holds a new stream back for almost two seconds (as a PulseAudio server was seen to),
// a clock 3 % slow (as that server's was), a server that takes its queue in bursts into a device
// buffer of its own, and a window too busy to write for 300 ms. Once the first correction has been
// heard, every sample must be heard within one picture (30 fps) of its picture, plus what the device
// buffer holds, which the output does not tell.
#include "sound_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>

namespace {

constexpr std::int64_t kRate = 44100;
constexpr std::int64_t kOnePicture = kRate / 30;

struct Output
{
    double speed = 1.0;        // the output's clock against the wall clock
    std::int64_t startMs = 0;  // how long it holds a new stream back
    std::int64_t busyFromMs = -1, busyMs = 0; // the writer is not called in this span
    std::int64_t deviceMs = 0; // a device buffer the server fills in bursts whenever it is half empty
};

struct Chunk
{
    std::int64_t media; // the clip's sample the chunk begins with
    std::int64_t frames;
};

// Plays `seconds` and returns the largest distance between a heard sample and its picture, counted
// from `settleMs` on.
// Takes up to `frames` from the front of `from` and appends them to `to` (when given); returns how
// many were taken. `look` sees each chunk's front as it goes.
template <typename Look>
std::int64_t Take(std::deque<Chunk>& from, std::int64_t frames, std::deque<Chunk>* to, Look look)
{
    std::int64_t taken = 0;
    while (frames > 0 && !from.empty()) {
        Chunk& front = from.front();
        look(front);
        const std::int64_t n = std::min(frames, front.frames);
        if (to) to->push_back({front.media, n});
        front.frames -= n;
        front.media += n;
        frames -= n;
        taken += n;
        if (front.frames == 0) from.pop_front();
    }
    return taken;
}

struct Counts
{
    std::int64_t skipped = 0;
    int corrections = 0;
};

std::int64_t WorstDistance(const Output& out, int seconds, std::int64_t settleMs, Counts* counts = nullptr)
{
    const std::int64_t capacity = kRate * 145 / 1000; // what the output holds at most
    const std::int64_t device = out.deviceMs * kRate / 1000;
    SoundPacer pacer(kRate);
    std::deque<Chunk> queue, inDevice;
    std::int64_t queued = 0, held = 0, worst = 0;
    double owedPlay = 0;
    for (std::int64_t ms = 0; ms <= seconds * 1000; ms += 10) {
        if (ms >= out.startMs) {
            if (device > 0 && held <= device / 2) held += Take(queue, device - held, &inDevice, [](const Chunk&) {});
            // Ten milliseconds of the output's time are heard.
            owedPlay += kRate / 100.0 * out.speed;
            auto play = std::int64_t(owedPlay);
            owedPlay -= double(play);
            const auto hear = [&](const Chunk& chunk) {
                if (ms >= settleMs) worst = std::max(worst, std::abs(chunk.media - ms * kRate / 1000));
            };
            if (device > 0) held -= Take(inDevice, play, nullptr, hear);
            else Take(queue, play, nullptr, hear);
        }
        queued = 0;
        for (const Chunk& chunk : queue) queued += chunk.frames;
        if (out.busyFromMs >= 0 && ms >= out.busyFromMs && ms < out.busyFromMs + out.busyMs) continue;
        const SoundPacer::Plan plan = pacer.plan(ms * kRate / 1000, queued, capacity - queued);
        if (counts) {
            counts->skipped += plan.skip;
            counts->corrections += plan.skip > 0 ? 1 : 0;
        }
        if (plan.sound > 0) queue.push_back({pacer.position() - plan.sound, plan.sound});
        queued += plan.sound;
    }
    return worst;
}

} // namespace

TEST(SoundPacer, TheSoundIsHeardWithItsPictureWhateverTheOutputDoes)
{
    struct Case
    {
        const char* what;
        Output out;
        int seconds;
        std::int64_t settleMs;
    } cases[] = {
        {"an output that starts at once", {}, 10, 0},
        {"an output that holds the stream back 1.9 s", {1.0, 1900}, 10, 1900 + 1000},
        {"an output clock 3 % slow", {0.97}, 60, 0},
        {"a window too busy to write for 300 ms", {1.0, 0, 2000, 300}, 10, 2300 + 1000},
        {"a server that takes 40 ms bursts into its device", {1.0, 0, -1, 0, 80}, 10, 0},
        {"bursts and a slow clock", {0.97, 0, -1, 0, 80}, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LE(WorstDistance(c.out, c.seconds, c.settleMs), kOnePicture + c.out.deviceMs * kRate / 1000);
    }
}

TEST(SoundPacer, AnOutputThatKeepsTimeIsNeverCorrected)
{
    for (const Output& out : {Output{}, Output{1.0, 0, -1, 0, 80}}) {
        Counts counts;
        WorstDistance(out, 30, 0, &counts);
        EXPECT_EQ(counts.corrections, 0) << "device buffer " << out.deviceMs << " ms";
    }
}

TEST(SoundPacer, ALateStartIsMadeUpBySkippingNotByShiftingThePictures)
{
    Counts counts;
    WorstDistance({1.0, 1900}, 5, 0, &counts);
    // The sound skips about the time it was held back, no more.
    EXPECT_NEAR(double(counts.skipped) / kRate, 1.9, 0.05);
}
