#pragma once

#include <QString>

// What a file the user brings in holds, decided by its content whatever its name says.
enum class MediaKind
{
    None,    // neither: refused
    Picture, // a photo or drawing one of the picture readers takes
    Movie,   // a movie FFmpeg reads with a video stream whose first picture decodes
};

struct MediaProbe
{
    MediaKind kind = MediaKind::None;
    QString why; // for None: why the file is refused, in a few words
};

// Pictures are recognised first: FFmpeg would also open a JPEG as a movie of one frame.
MediaProbe ProbeMedia(const QString& path);
