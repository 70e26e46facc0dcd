#pragma once

#include <QString>

// Where a finished capture file went.
struct RecordingHandover
{
    bool moved = false; // the file now lies in the result pool directory under `target`
    QString target;     // the name it was to get there
    QString kept;       // where the file stays when it could not be moved (never the capture file's
                        // own name, which the next recording would write over)
    QString why;        // the system's reason when it could not be moved
};

// The file a recording is written into: "Cinefold.avi" in the module directory.
QString CaptureFile();

// Moves a capture file into the result pool directory (made when missing) under the next free video
// name. When that fails the file is moved aside beside itself, so that no later recording overwrites it.
RecordingHandover HandOverRecording(const QString& source);

// A capture file left in the module directory by a recording that was never handed over (the program
// was killed, or the machine stopped, while it recorded). When it holds at least one readable picture
// it is handed over like a finished recording; an unreadable one is moved aside. Nothing happens
// when there is no such file. Run it at start-up, before anything can record.
RecordingHandover TakeLeftoverCapture();
