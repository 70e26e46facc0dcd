/*
 * Reads an AVI file from memory and records where each MJPEG picture and each 16-bit PCM sound
 * chunk lies, as offsets from the buffer's start, along with picture size, frame time, channels
 * and sample rate. nextChunk keeps every walk inside its parent chunk. Stream headers from the
 * first "AVI " RIFF fill a stream table, which the movie lists use to sort data chunks by stream
 * number. Afterwards parse rejects unusable input, falls back to defaults for the frame time, and
 * drops sound outside its ranges.
 */
#include "avi_movie.h"

#include <cstring>

namespace {
// Little-endian; reads four bytes from p.
std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

bool is(const unsigned char* p, const char* fourcc)
{
    return std::memcmp(p, fourcc, 4) == 0;
}

// One RIFF chunk: its four-character code and its body. Walks never leave [begin, end).
struct Chunk
{
    const unsigned char* id;
    const unsigned char* body;
    std::size_t size;
};

// The next chunk at `at`, or false when none fits before `end`. Chunks are padded to even sizes.
bool nextChunk(const unsigned char*& at, const unsigned char* end, Chunk* chunk)
{
    // Needs at least the 8-byte header, and the declared size must fit in what remains; otherwise
    // the walk stops.
    if (end - at < 8) return false;
    const std::size_t size = le32(at + 4);
    if (size > std::size_t(end - at - 8)) return false;
    *chunk = {at, at + 8, size};
    // Odd sizes carry one pad byte; if the pad would pass end, `at` is clamped to end so the next
    // call stops.
    at += 8 + size + (size & 1);
    if (at > end) at = end;
    return true;
}

// Per-stream facts from strh, kept in list order so that a data chunk's two-digit number indexes
// them.
struct StreamInfo
{
    bool video = false;
    bool audio = false;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
};

bool fail(std::string* why, const char* text)
{
    if (why) *why = text;
    return false;
}
} // namespace

bool AviMovie::parse(const unsigned char* data, std::size_t size, std::string* why)
{
    // Only the first video format sets width and height, and only the first accepted audio format
    // sets channels and sample rate, tested by their still being 0.
    const unsigned char* const base = data;
    const unsigned char* const end = data + size;
    std::vector<StreamInfo> streams;
    std::uint32_t microsPerFrame = 0;
    bool sawRiff = false;
    // Starts true and only a video format can clear it, so a file with no video format fails on
    // its size instead.
    bool mjpeg = true;

    auto readStreamList = [&](const unsigned char* at, const unsigned char* listEnd) {
        StreamInfo info;
        Chunk c;
        while (nextChunk(at, listEnd, &c)) {
            if (is(c.id, "strh") && c.size >= 32) {
                info.video = is(c.body, "vids");
                info.audio = is(c.body, "auds");
                // Scale at offset 20 and rate at 24; one frame lasts scale / rate seconds.
                info.scale = le32(c.body + 20);
                info.rate = le32(c.body + 24);
            } else if (is(c.id, "strf")) {
                if (info.video && c.size >= 16 && width == 0) {
                    width = int(le32(c.body + 4));
                    height = int(le32(c.body + 8)); // may be negative for top-down raw pictures: not ours
                    mjpeg = is(c.body + 16, "MJPG");
                } else if (info.audio && c.size >= 16 && sampleRate == 0) {
                    const int tag = le16(c.body);
                    const int bits = le16(c.body + 14);
                    // Only format tag 1 with 16-bit samples is taken; anything else leaves
                    // sampleRate at 0, and sound chunks are then skipped.
                    if (tag == 1 && bits == 16) {
                        channels = le16(c.body + 2);
                        sampleRate = int(le32(c.body + 4));
                    }
                }
            }
        }
        // Pushed even when no strh was seen, so stream numbers stay aligned with list order.
        streams.push_back(info);
    };

    // The `self` parameter lets the lambda recurse into nested "rec " lists.
    auto readMovieList = [&](const unsigned char* at, const unsigned char* listEnd, auto& self) -> void {
        Chunk c;
        while (nextChunk(at, listEnd, &c)) {
            if (is(c.id, "LIST") && c.size >= 4 && is(c.body, "rec ")) {
                self(c.body + 4, c.body + c.size, self);
                continue;
            }
            // Data chunks are named by the stream number in two digits and a kind: "00dc", "01wb".
            if (c.id[0] < '0' || c.id[0] > '9' || c.id[1] < '0' || c.id[1] > '9') continue;
            // For example, "01wb" gives n = 1.
            const std::size_t n = std::size_t((c.id[0] - '0') * 10 + (c.id[1] - '0'));
            if (n >= streams.size()) continue;
            const Span span{std::size_t(c.body - base), c.size};
            // Any video chunk whose third character is 'd' counts, so both "dc" and "db" are
            // taken.
            if (streams[n].video && (c.id[2] == 'd'))
                pictures.push_back(span);
            else if (streams[n].audio && c.id[2] == 'w' && c.id[3] == 'b' && sampleRate > 0 && c.size > 0)
                sound.push_back(span);
        }
    };

    // A big movie continues in further RIFF "AVIX" chunks, each with a movie list of its own.
    const unsigned char* at = data;
    Chunk riff;
    while (nextChunk(at, end, &riff)) {
        // The walk stops at the first chunk that is not RIFF, or not of form "AVI " or "AVIX".
        if (!is(riff.id, "RIFF") || riff.size < 4) break;
        const bool first = is(riff.body, "AVI ");
        if (!first && !is(riff.body, "AVIX")) break;
        if (first) sawRiff = true;
        const unsigned char* in = riff.body + 4;
        const unsigned char* riffEnd = riff.body + riff.size;
        Chunk c;
        while (nextChunk(in, riffEnd, &c)) {
            if (!is(c.id, "LIST") || c.size < 4) continue;
            // Headers are read only from the first RIFF; "AVIX" parts add only movie data.
            if (is(c.body, "hdrl") && first) {
                const unsigned char* h = c.body + 4;
                Chunk hc;
                while (nextChunk(h, c.body + c.size, &hc)) {
                    if (is(hc.id, "avih") && hc.size >= 40) microsPerFrame = le32(hc.body);
                    if (is(hc.id, "LIST") && hc.size >= 4 && is(hc.body, "strl"))
                        readStreamList(hc.body + 4, hc.body + hc.size);
                }
            } else if (is(c.body, "movi")) {
                readMovieList(c.body + 4, c.body + c.size, readMovieList);
            }
        }
    }

    if (!sawRiff) return fail(why, "the movie is not an AVI file");
    if (!mjpeg) return fail(why, "the movie's pictures are not MJPEG");
    if (width < 2 || height < 2 || width > 8192 || height > 8192)
        return fail(why, "the movie's pictures have no usable size");
    if (pictures.empty()) return fail(why, "the movie has no pictures");
    for (const StreamInfo& s : streams) {
        if (s.video && s.scale > 0 && s.rate > 0) {
            frameSeconds = double(s.scale) / double(s.rate);
            break;
        }
    }
    // Falls back to avih's microseconds per frame; for example, 40000 gives 0.04 seconds.
    if (frameSeconds <= 0 && microsPerFrame > 0) frameSeconds = microsPerFrame / 1e6;
    // Anything still zero, or longer than 10 seconds, becomes 25 frames per second.
    if (frameSeconds <= 0 || frameSeconds > 10) frameSeconds = 1.0 / 25;
    // Sound outside these ranges is dropped entirely, but the movie's pictures are still accepted.
    if (channels < 1 || channels > 2 || sampleRate < 4000 || sampleRate > 192000) {
        sampleRate = 0;
        channels = 0;
        sound.clear();
    }
    return true;
}
