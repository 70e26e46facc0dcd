#pragma once

#include <QList>
#include <QString>

class Pool_page;

// The pool page (Pool_page::kVideoPage, kImagePage or kResultPage) that a file the program made
// belongs to, by what the file holds: a BMP picture the image pool, a self-playing movie the result
// pool, a movie the result pool when it is named from the movie series ("M00001.avi") and the video
// pool otherwise. 0 for anything else: another kind of file, one whose extension does not match what
// it holds, a hidden or unfinished one, or one that cannot be read.
int PoolOfFile(const QString& path);

// Start-up: the clips of the result pool directory that no page lists and that came after their
// pool's file was written (any age when that file was missing or not read whole) are put back into
// their pools, oldest first, so that a pool file that could not be written (a full disk, a crash) or
// was damaged never costs a clip. A clip the user took out of a pool but kept on disk is older than
// the pool file written then, and stays out. Returns how many clips were taken back.
int RecoverOrphanClips(const QList<Pool_page*>& pages);
