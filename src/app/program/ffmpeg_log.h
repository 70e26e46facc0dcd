#pragma once

// FFmpeg's own messages ("deprecated pixel format used" ...) go to the log sink (Cinefold.log.txt,
// when the file is there) instead of standard error, one line each, prefixed "FFmpeg: ". FFmpeg's
// level still chooses which messages are kept. Call once at start-up; safe from FFmpeg's threads.
void SendFfmpegLogToSink();
