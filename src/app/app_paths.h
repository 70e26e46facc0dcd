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

// ${TMPDIR:-/tmp}/q_temp-<uid>: where the private temporary directory is wanted.
QString DefaultTempDir();
// The private temporary directory, emptied at every start: DefaultTempDir() when that is (or can be
// made) a directory of this user with mode 0700; otherwise a fresh folder made for this process (under
// $XDG_RUNTIME_DIR when set), since a folder that is a link or belongs to another user is never used.
// Chosen (and made) at the first call, again whenever $TMPDIR or $XDG_RUNTIME_DIR change.
QString TempDir();
// Makes sure the private temporary directory exists; false when no private folder can be made at all.
bool MakeTempDir();
// Why the temporary directory is not DefaultTempDir(), for the error sink; empty when it is.
QString TempDirNotice();
// Removes the fresh folder made for this process when it is empty (at exit); nothing otherwise.
void RemoveFreshTempDir();

// The extension of a path's file name: the text after its last '.', empty when the name has none
// ("a.b/c" has none: a dot in a directory name does not count).
QString PathExtension(const QString& path);
// The text before the last '/', or "/" for a file in the root, or WorkingDir() for a bare name.
QString PathDirectory(const QString& path);
// The text after the last '/', or the whole path when it has none.
QString PathFileName(const QString& path);

// The help manual beside the program: ModuleDir() + "/qCinefold.html".
QString HelpFile();
// Where the single-instance lock and socket live: $XDG_RUNTIME_DIR when it is a private folder of this
// user, else the module directory; never $TMPDIR, which another user may share.
QString SingleInstanceDir();
// The lock and socket of the copy running on this module directory (named after a hash of it).
QString SingleInstanceLockFile();
QString SingleInstanceSocket();
