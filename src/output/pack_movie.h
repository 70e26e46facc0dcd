#pragma once

#include <QString>

class Output_host;

// The self-playing executable made for a movie: the temporary directory, then the movie's file name up
// to its first ".avi", then ".exe" ("/movies/party.avi" gives TempDir() + "/party.exe").
QString PackedMoviePath(const QString& source);

// Packs a movie for mailing into PackedMoviePath(source): the host's window is disabled and its live
// video paused meanwhile, the notice with its Stop button shows, and the user-interface thread keeps
// turning. The executable of the previous mail (the host's last mailed path) is used again when it is
// the same file and still there. True with `out` set to the executable's path. False when the player
// program is missing (the user is told), when the conversion fails or is stopped. Raises FileException
// when the packed file cannot be opened afterwards.
bool PackMovie(Output_host& host, const QString& source, QString& out);

// For tests: the pause before the conversion starts (2 seconds in the program), in milliseconds.
void SetPackSettleDelay(int milliseconds);
