#pragma once

#include <QString>

// Running names for the files the program makes, kept in counter files of the module directory:
// "image.dat" (I%05d), "video.dat" (V%05d), "Movie.dat" (M%05d). A counter file is 43 bytes in the
// binary file format: the signature string (31 bytes), the version long 0x00BCFAD6, the next number.

inline constexpr char kCounterSignature[] = "uergou498436&%$$&#$UFYVYHVUYetg";
inline constexpr qint32 kCounterVersion = 0x00BCFAD6;

// The next name of the series kept in ModuleDir()/counterFile, `format` filled in with its number
// ("I%05d" gives I00001); the counter file is then rewritten with the number after it. A missing
// counter file starts the series at 1. A counter file with a wrong signature or version, a short or
// damaged one, or one that cannot be written gives FallbackName() and is left as it was; then
// *fromCounter (when given) is set false.
QString NextCounterName(const QString& counterFile, const char* format, bool* fromCounter = nullptr);

QString NextImageName(); // "image.dat", "I%05d"
QString NextVideoName(); // "video.dat", "V%05d"
QString NextMovieName(); // "Movie.dat", "M%05d"

// A name of the series for a new file dir/<name>.<ext> that never overwrites: counter names whose file
// exists are skipped (the counter moves past them), and when the counter cannot be used the fallback
// name is made free with UnusedName(). Use these to name every file the program makes.
QString FreeCounterName(const QString& counterFile, const char* format, const QString& dir,
                        const QString& ext);
QString FreeImageName(const QString& dir, const QString& ext); // I00001 ...
QString FreeVideoName(const QString& dir, const QString& ext); // V00001 ...
QString FreeMovieName(const QString& dir, const QString& ext); // M00001 ...
