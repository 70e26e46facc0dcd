#pragma once

#include <QImage>
#include <QSize>
#include <QString>

struct AVStream;

// Phones record an upright movie as landscape pictures and store, beside them, how far a player must
// turn each picture (the display matrix of MP4 and MOV, or an older "rotate" tag). Everything that
// shows a movie's pictures (thumbnails, the preview, the render) turns them with these.

// Degrees clockwise, 0, 90, 180 or 270, that the stream's pictures turn to stand as recorded. A matrix
// that also mirrors, or turns by another angle, is read to the nearest quarter turn of its rotation.
int DisplayRotation(const AVStream* stream);

// DisplayRotation of the first video stream of a movie file (its headers only); 0 when it is no movie.
int FileDisplayRotation(const QString& path);

// The picture turned clockwise by `degrees`, rounded to a quarter turn.
QImage TurnClockwise(const QImage& picture, int degrees);

// The size to decode a picture to so that, once turned by `degrees`, it has the size `shown`.
QSize StoredSizeFor(QSize shown, int degrees);
