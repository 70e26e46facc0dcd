#pragma once

#include "prof_serializer.h"

#include <QString>

#include <vector>

class ClipObj;

// One clip as the render project describes it.
struct ProjectClip
{
    enum class Kind
    {
        Video,
        Image,
        Other, // a kind the renderer does not take: it writes no keys but uses up its number
    };
    Kind kind = Kind::Other;
    QString path;
    qint32 markIn = 0; // video: frames mark-in up to mark-out
    qint32 markOut = 0;
    qint32 timing = 0; // video: microseconds per frame
    QString music;     // image: its sound file, empty for none

    // The description of a clip of the pools or the storyboard.
    static ProjectClip of(const ClipObj& clip);
};

// What the movie is to be: section "Output file".
struct ProjectMovie
{
    QString name;    // full path of the movie
    QString tempDir; // the temporary directory
    int frameRate = 5;
    bool exe = false; // "exe" (self-playing) rather than "avi"
};

// The project file the renderer reads, written key by key through the profile serializer: section
// "Output file", then section "Input file" with "total" and each clip's keys numbered from 1.
namespace ProjectFile {

void WriteOutput(ProfSerializer& out, const ProjectMovie& output);
// `imageSeconds` is the display time of every still.
void WriteInputs(ProfSerializer& out, const std::vector<ProjectClip>& clips, int imageSeconds);

} // namespace ProjectFile
