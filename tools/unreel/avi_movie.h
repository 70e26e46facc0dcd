#pragma once

// The movie of a self-playing file, read straight from the bytes of the AVI the packer wrote: MJPEG
// pictures and 16-bit PCM sound. Only what the packer writes is understood; anything else is refused
// with a reason, never guessed at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AviMovie
{
    struct Span
    {
        std::size_t offset = 0; // from the start of the movie's bytes
        std::size_t size = 0;   // 0: the previous picture again
    };

    int width = 0;
    int height = 0;
    double frameSeconds = 0; // how long each picture shows
    std::vector<Span> pictures;

    // Sound: 16-bit little-endian PCM, interleaved; none when sampleRate is 0.
    int sampleRate = 0;
    int channels = 0;
    std::vector<Span> sound;

    // Reads the AVI in bytes [data, data + size). False with `why` when it is not one the player knows.
    bool parse(const unsigned char* data, std::size_t size, std::string* why);
};
