#pragma once

#include <QImage>
#include <QString>

#include <vector>

// The reference for every frame-accuracy test: FFmpeg's own decoder run once over the whole first
// video stream, from the first packet to the drained end, with no seeking. Returns the pictures in
// the order the decoder hands them out (RGB32); an empty list when the file cannot be decoded.
std::vector<QImage> StraightDecode(const QString& path);
