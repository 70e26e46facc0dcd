#pragma once

#include <QString>

class QWidget;

// The three mail clients a file can be handed to. Each checks that the attachment can be read, tells
// the user in a message box what went wrong, and returns true when the client took the file.

// Plume, the mail program beside this one: started from the module directory when it does not listen
// yet (a few attempts, a few seconds in all), then handed the file on its local socket.
bool SendWithPlume(const QString& attachment);
// The desktop's default mail client through the simple-mail library (xdg-email), after the note on
// attaching files (CMailText, owned by `parent`) unless the user turned it off.
bool SendWithMapi(const QString& attachment, QWidget* parent = nullptr);
// The AOL client found through FindAol: the user is told where the file is, then the client starts.
bool SendWithAol(const QString& attachment);

// The AOL client's program, from the registry file "registry.ini" in the module directory: its
// sections are registry key paths, and the client is "AppPath" of the current user's AOL key, or
// "Path" of the machine's application path entry for Aol.exe, followed by "/AOL.exe". Empty when
// neither is there.
QString FindAol();

// How long Plume may take to start listening, and how often it is started before giving up.
constexpr int kPlumeStartAttempts = 3;
constexpr int kPlumeStartWaitMs = 2500;
