#pragma once

#include <QString>

// The application's global names and well-known paths. Paths use '/' and are never lower-cased.

// "Cinefold Studio": the application title and the main window's title.
QString AppTitle();
// "Cinefold": the application name, the caption of every message box.
QString AppName();
// "qCinefold": the main window's class name (also names the single-instance socket).
QString WindowClassName();
// "qCinefoldSem": the name of the single-instance lock.
QString SemaphoreName();
// "qCinefold.Storyboard": the tag of the storyboard window.
QString StoryboardName();

// The module directory: $CINEFOLD_HOME when set, otherwise the directory of the running program.
// No trailing '/'.
QString ModuleDir();
// The process's current directory; empty when it cannot be read.
QString WorkingDir();
// ModuleDir() + "/" + name.
QString ModulePath(const QString& name);

// ModuleDir() + "/qCinefold.ini".
QString SettingsFile();
// ModuleDir() + "/qCinefold.str.us".
QString DefaultLanguageFile();
// "/result_pool", the result pool sub-directory as appended to the module directory.
QString ResultPoolSubdir();
// ModuleDir() + "/result_pool".
QString ResultPoolDir();

// ${TMPDIR:-/tmp}/q_temp-<uid>: the private temporary directory, emptied at every start.
QString TempDir();
// Creates the temporary directory with mode 0700, or tightens an existing one of ours to 0700.
// False when it cannot be made, or when it exists but belongs to another user (it is then not safe
// to use: somebody else could read or plant files in it).
bool MakeTempDir();

// The extension of a path's file name: the text after its last '.', empty when the name has none
// ("a.b/c" has none: a dot in a directory name does not count).
QString PathExtension(const QString& path);
// The text before the last '/', or "/" for a file in the root, or WorkingDir() for a bare name.
QString PathDirectory(const QString& path);
// The text after the last '/', or the whole path when it has none.
QString PathFileName(const QString& path);

// The help manual beside the program: ModuleDir() + "/qCinefold.html".
QString HelpFile();
// The single-instance lock and socket, kept in the temporary directory (and never emptied from it).
QString SingleInstanceLockFile();
QString SingleInstanceSocket();
