#pragma once

#include "exe_trailer_format.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class QIODevice;

// A self-playing executable is the player program with the movie appended and this trailer at the very
// end of the file: the movie's offset and length (unsigned 64-bit little-endian each), then the 8-byte
// magic "CFMOVIE1". The movie fills the bytes between the player and the trailer exactly, so
//   offset + length + 24 == file size.
// The packing side appends EncodeExeTrailer(); the player and the picture extractor call ReadExeTrailer().
struct ExeTrailer
{
    static constexpr int kSize = exe_trailer::kSize;

    std::int64_t offset = 0; // first byte of the movie, from the start of the file
    std::int64_t length = 0; // bytes of movie
};

// The 24 bytes to append after the movie.
QByteArray EncodeExeTrailer(const ExeTrailer& trailer);

// The trailer of a self-playing executable, checked against the file: the magic, a movie of at least one
// byte that ends exactly where the trailer begins. None for any other file (`why` says why).
std::optional<ExeTrailer> ReadExeTrailer(QIODevice& file, QString* why = nullptr);
std::optional<ExeTrailer> ReadExeTrailer(const QString& path, QString* why = nullptr);
