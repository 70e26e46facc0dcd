/*
 * Turns pool or storyboard clips into ProjectClip descriptions and writes them, with the movie
 * settings, as keyed values for the renderer. ProjectClip::of picks the kind by the clip's dynamic
 * type; WriteOutput and WriteInputs then set the serializer's section and key before each Put, so
 * every value lands under the key set just before it.
 */
#include "project_file.h"

#include "avi_obj.h"
#include "bmp_obj.h"

// A clip that is neither AviObj nor BmpObj keeps Kind::Other with only its path set, so
// WriteInputs skips it.
ProjectClip ProjectClip::of(const ClipObj& clip)
{
    ProjectClip c;
    c.path = clip.path();
    if (const auto* video = dynamic_cast<const AviObj*>(&clip)) {
        c.kind = Kind::Video;
        c.markIn = video->markIn();
        c.markOut = video->markOut();
        c.timing = video->timing();
    } else if (const auto* image = dynamic_cast<const BmpObj*>(&clip)) {
        c.kind = Kind::Image;
        c.music = image->soundPath();
    }
    return c;
}

namespace ProjectFile {

void WriteOutput(ProfSerializer& out, const ProjectMovie& output)
{
    out.section = QStringLiteral("Output file");
    out.key = QStringLiteral("name");
    out.PutString(output.name);
    out.key = QStringLiteral("temp dir");
    out.PutString(output.tempDir);
    // The renderer makes 352 x 288 movies, at the quality it maps to its fixed quantiser.
    out.key = QStringLiteral("width");
    out.PutLong(352);
    out.key = QStringLiteral("height");
    out.PutLong(288);
    out.key = QStringLiteral("framerate");
    out.PutLong(output.frameRate);
    out.key = QStringLiteral("type");
    out.PutString(QStringLiteral("A/V"));
    out.key = QStringLiteral("format");
    out.PutString(output.exe ? QStringLiteral("exe") : QStringLiteral("avi"));
    out.key = QStringLiteral("quality");
    out.PutLong(50);
}

void WriteInputs(ProfSerializer& out, const std::vector<ProjectClip>& clips, int imageSeconds)
{
    out.section = QStringLiteral("Input file");
    out.key = QStringLiteral("total");
    out.PutLong(qint32(clips.size()));
    // Numbers follow the clip's index, not the count written: Video, Other, Image give file1 and
    // file3 keys with total 3.
    int k = 0;
    for (const ProjectClip& clip : clips) {
        const QString n = QString::number(++k);
        if (clip.kind == ProjectClip::Kind::Other) continue;
        out.key = QStringLiteral("file") + n;
        out.PutString(clip.path);
        out.key = QStringLiteral("type") + n;
        // Only Video and Image reach here; an Image gets the shared imageSeconds duration rather
        // than a value of its own.
        if (clip.kind == ProjectClip::Kind::Video) {
            out.PutString(QStringLiteral("avi"));
            out.key = QStringLiteral("markin") + n;
            out.PutLong(clip.markIn);
            out.key = QStringLiteral("markout") + n;
            out.PutLong(clip.markOut);
            out.key = QStringLiteral("framerate") + n;
            out.PutLong(clip.timing);
        } else {
            out.PutString(QStringLiteral("bmp"));
            out.key = QStringLiteral("duration") + n;
            out.PutLong(imageSeconds);
            out.key = QStringLiteral("music") + n;
            out.PutString(clip.music);
        }
    }
}

} // namespace ProjectFile
