#pragma once

// Application actions that the main window asks for as well as start-up.

// Deletes the regular files of this user directly in the temporary directory: never a link or what it
// points at, never a sub-folder. Failures are ignored and nothing is deleted recursively.
void DeleteTempFiles();

// Opens the help manual (HelpFile()) with the desktop's viewer (xdg-open). False when the manual is
// missing or the viewer cannot be started.
bool ShowHelp();
