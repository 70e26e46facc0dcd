// _Unreel.exe: the self-playing movie's player. It finds the movie appended to its own file, plays it
// in a window with its sound and closes at the end. It needs no part of Cinefold Studio, Qt or FFmpeg
// on the machine: only the C and C++ runtimes and the X client library, plus a sound system when there
// is one.
#include "avi_movie.h"
#include "exe_trailer_format.h"
#include "jpeg_picture.h"
#include "movie_window.h"
#include "sound_clock.h"
#include "sound_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {
constexpr const char* kTitle = "Cinefold movie";

// The player's own file, mapped for reading; empty when it cannot be.
struct OwnFile
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::string name;

    ~OwnFile()
    {
        if (data) munmap(const_cast<unsigned char*>(data), size);
    }

    bool map(std::string* why)
    {
        char path[4096];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) {
            path[n] = '\0';
            name = path;
            const std::size_t slash = name.rfind('/');
            if (slash != std::string::npos) name.erase(0, slash + 1);
        }
        const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0) ::close(fd);
            *why = "the player cannot read its own file";
            return false;
        }
        size = std::size_t(st.st_size);
        void* mapped = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
        ::close(fd);
        if (mapped == MAP_FAILED) {
            *why = "the player cannot read its own file";
            return false;
        }
        data = static_cast<const unsigned char*>(mapped);
        return true;
    }
};

// Tells the user on standard error and, where there is a display, in a small window.
int refuse(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", kTitle, text.c_str());
    MovieWindow window;
    if (window.connect(nullptr)) {
        std::string sentence = text + ".";
        sentence[0] = char(std::toupper(static_cast<unsigned char>(sentence[0])));
        window.message(kTitle, sentence, 15);
    }
    return 1;
}

const char* trailerFault(exe_trailer::Fault fault)
{
    switch (fault) {
    case exe_trailer::Fault::TooShort:
    case exe_trailer::Fault::NoMagic:
        return "this file carries no movie to play";
    case exe_trailer::Fault::BadPlace:
        return "the movie in this file is damaged (the file may have been cut short)";
    case exe_trailer::Fault::None:
        break;
    }
    return "";
}

void playSound(const AviMovie& movie, const unsigned char* bytes, const std::atomic_bool& stop, SoundClock& clock)
{
    SoundOutput sound;
    std::string why;
    if (!sound.open(movie.sampleRate, movie.channels, &why)) {
        std::fprintf(stderr, "%s: %s\n", kTitle, why.c_str());
        clock.stop();
        return;
    }
    // What is heard now: what was written, less what the sound system still holds.
    const double bytesPerSecond = double(movie.sampleRate) * 2 * movie.channels;
    std::size_t written = 0;
    const auto measure = [&] {
        const long long delay = sound.delayUs();
        if (delay >= 0) clock.heard(double(written) / bytesPerSecond - double(delay) / 1e6, SoundClock::Clock::now());
        return delay;
    };
    // Written in pieces of about 20 ms, so that the time heard is measured that often.
    const std::size_t piece = std::max<std::size_t>(std::size_t(bytesPerSecond / 50) / 4 * 4, 4);
    for (const AviMovie::Span& span : movie.sound) {
        for (std::size_t at = 0; at < span.size; at += piece) {
            const std::size_t n = std::min(piece, span.size - at);
            if (stop || !sound.write(bytes + span.offset + at, n)) {
                clock.stop();
                return;
            }
            written += n;
            measure();
        }
    }
    // The last of the sound plays out, and the pictures keep to it until it has. A sound system may go
    // on counting its own device's delay after the last sample, so this ends at the latest when what
    // it held at the end of writing has had time to play.
    const long long held = std::max(measure(), 0LL);
    const auto end = SoundClock::Clock::now() + std::chrono::microseconds(held) + std::chrono::milliseconds(100);
    while (!stop && SoundClock::Clock::now() < end && measure() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    clock.stop();
    if (!stop) sound.drain();
}
} // namespace

int main()
{
    OwnFile self;
    std::string why;
    if (!self.map(&why)) return refuse(why);
    exe_trailer::Place place;
    const exe_trailer::Fault fault = exe_trailer::decode(
        self.size >= std::size_t(exe_trailer::kSize) ? self.data + self.size - exe_trailer::kSize : self.data,
        self.size, &place);
    if (fault != exe_trailer::Fault::None) return refuse(trailerFault(fault));
    const unsigned char* bytes = self.data + place.offset;
    AviMovie movie;
    if (!movie.parse(bytes, std::size_t(place.length), &why)) return refuse(why);

    MovieWindow window;
    if (!window.connect(&why)) {
        std::fprintf(stderr, "%s: %s\n", kTitle, why.c_str());
        return 1;
    }
    const std::string title = self.name.empty() ? std::string(kTitle) : self.name + " - " + kTitle;
    if (!window.open(title, movie.width, movie.height, &why)) return refuse(why);

    std::vector<std::uint32_t> picture(std::size_t(movie.width) * movie.height, 0);
    std::atomic_bool stop{false};
    SoundClock heard;
    std::thread sound;
    if (movie.sampleRate > 0)
        sound = std::thread(playSound, std::cref(movie), bytes, std::cref(stop), std::ref(heard));

    // Pictures keep to the clock: one that is due already when the previous is shown is skipped. The
    // clock is what is heard while the sound plays, and the wall clock otherwise.
    using Clock = SoundClock::Clock;
    auto start = Clock::now();
    const auto follow = [&] {
        double seconds = 0;
        const auto now = Clock::now();
        if (!heard.at(now, &seconds)) return;
        const auto wanted = now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        if (wanted - start > std::chrono::milliseconds(10) || start - wanted > std::chrono::milliseconds(10))
            start = wanted;
    };
    const auto due = [&](std::size_t n) {
        return start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(movie.frameSeconds * n));
    };
    const std::size_t count = movie.pictures.size();
    for (std::size_t n = 0; n < count && window.pump(); ++n) {
        follow();
        if (n + 1 < count && Clock::now() > due(n + 1)) continue;
        const AviMovie::Span& span = movie.pictures[n];
        if (span.size)
            DecodeJpegPicture(bytes + span.offset, span.size, movie.width, movie.height, picture.data());
        while (window.pump()) {
            follow();
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(due(n) - Clock::now()).count();
            if (left <= 0) break;
            window.wait(int(std::min<long long>(left, 20)));
        }
        window.show(picture.data());
    }
    // The last picture stays for its own time, and the sound plays out.
    while (window.pump() && Clock::now() < due(count)) {
        follow();
        window.wait(10);
    }
    if (!window.pump()) stop = true;
    if (sound.joinable()) sound.join();
    return 0;
}
