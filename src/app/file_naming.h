#pragma once

#include <QString>

// File names and sizes. Counter names (NextCounterName ...) need the file serializer and live in
// cf_serialize's counter_names.h.

// "CF_%04d" with the monotonic millisecond clock modulo 1000: CF_0000 to CF_0999.
QString FallbackName();

// A short size text: "999 bytes", "1 KB" (a remainder above 500 rounds up), "1,234 KB".
QString SizeText(qint64 bytes);

// The file's size in bytes, or 0. A file that cannot be opened shows the system's reason in a message
// box and gives 0.
qint64 FileSizeOf(const QString& path);

// A base name that is free in the folder: `base` itself when dir/base.ext does not exist, otherwise
// base-2, base-3 ... The file is never overwritten. `ext` is without its dot; empty for none.
QString UnusedName(const QString& dir, const QString& base, const QString& ext);

// dir + "/" + base, with "." + ext when ext is not empty.
QString JoinName(const QString& dir, const QString& base, const QString& ext);
