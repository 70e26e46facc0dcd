#pragma once

#include <QString>

class QObject;

// The conversion library: packs a movie into a self-playing executable. The work runs on a thread of
// the library while the calling thread keeps processing events, so a Stop button can call
// AbortConversion() during the call.

// Posted to the owner (WindowMessage) during a conversion: the frames expected as lParam when it
// begins, the frames done as wParam now and then, and the end (whatever the outcome).
constexpr int kCompressBeginMessage = 0x4032;
constexpr int kCompressProgressMessage = 0x4033;
constexpr int kCompressEndMessage = 0x4034;

// Results of ConvertAviToExe other than success.
constexpr int kConvertFailed = 0;
constexpr int kConvertStopped = -1;
constexpr int kConvertDiskFull = -5;

// The player program copied to the front of every self-playing file. The program using the library
// says where it keeps it; until it does, "_Unreel.exe" beside the running program. Any thread.
QString PlayerProgram();
void SetPlayerProgram(const QString& path);

// Re-encodes `source` for the player at `quality` (1 ... 100; the program asks for 70) and writes
// `destination` as the player with the movie appended and its trailer, executable. 1 on success; on
// anything else no file is left at `destination` (a file there before is kept) and `why` says why.
// One conversion runs at a time: a second call meanwhile fails at once.
int ConvertAviToExe(QObject* owner, const QString& source, const QString& destination, int quality,
                    QString* why = nullptr);

// Makes a running ConvertAviToExe return early (kConvertStopped); nothing when none runs.
void AbortConversion();
