#pragma once

#include <QString>

#include <vector>

// A render project as the storyboard describes it in a profile file: section "Output file" says what
// to make, section "Input file" lists the clips in movie order. The reader distrusts the file: every
// number is range-checked and every clip must be complete, so the renderer never sees a half item.
namespace render {

// The movie the project asks for.
struct ProjectOutput
{
    QString name;    // full path of the movie to create
    QString tempDir; // the program's temporary directory (may be empty)
    int width = 352; // the only size this renderer makes
    int height = 288;
    int frameRate = 5; // frames per second of the movie
    QString format;    // "avi" or "exe"
    int quality = 50;  // 0 ... 100
};

// One clip of the movie.
struct ProjectItem
{
    enum class Kind
    {
        Video,
        Image,
    };
    Kind kind = Kind::Video;
    QString file;
    // Video: frames mark-in up to mark-out (exclusive), each lasting `timing` microseconds.
    qint64 markIn = 0;
    qint64 markOut = 0;
    qint64 timing = 0;
    // Image: shown for `seconds`, with `music` (empty for silence) cut or padded to that length.
    int seconds = 0;
    QString music;

    // The clip's length in the movie, in microseconds.
    qint64 durationUs() const;
};

struct Project
{
    ProjectOutput output;
    std::vector<ProjectItem> items;
};

// What reading a project gave: the project, or why not and which clip (1-based; 0 when the fault is
// not in a clip).
struct ProjectRead
{
    bool ok = false;
    Project project;
    int clip = 0;
    QString error;
};

// Limits of what a project may ask for.
constexpr int kMaxClips = 1000;
constexpr int kMaxFrameRate = 60;
constexpr int kMaxImageSeconds = 3600;
constexpr qint64 kMinTimingUs = 1000;         // 1000 frames per second
constexpr qint64 kMaxTimingUs = 10'000'000;   // one frame in ten seconds
constexpr qint64 kMaxClipUs = 86'400'000'000; // a day
constexpr qint64 kMaxProjectBytes = 1 << 20;  // a project of ours is a few kilobytes

// Parses the contents of a project file.
ProjectRead parseProject(const QByteArray& contents);
// Reads and parses a project file.
ProjectRead readProject(const QString& path);

// Whether the path names a regular file (or a link to one): not a folder, a pipe or a device, whose
// opening could block or whose reading never ends.
bool isRegularFile(const QString& path);

} // namespace render
