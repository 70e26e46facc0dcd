#pragma once

#include "packed_dib.h"
#include "serializer.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QPainter;

// A clip: one file on disk, its size, what each kind knows about it, and a cached 80 x 60 thumbnail.
// The pools and the storyboard hold clips; a clip never copies, moves or deletes its file.
class ClipObj : public Persistence
{
public:
    static constexpr int kThumbWidth = 80;
    static constexpr int kThumbHeight = 60;

    ClipObj() = default;
    ~ClipObj() override;
    ClipObj(const ClipObj&) = delete;
    ClipObj& operator=(const ClipObj&) = delete;

    // The persistent type name written in front of each record of a pool file: the class name.
    virtual QByteArray TypeName() const = 0;

    // The record: path, then size; each kind appends its own fields. Load only assigns: it opens no file.
    void Save(Serializer& out) const override;
    void Load(DeSerializer& in) override;

    // A new clip of the same kind for the same file (what each kind keeps is its own choice).
    virtual std::unique_ptr<ClipObj> Clone() const = 0;
    // Returns when the file is usable; raises Error saying why when it is not.
    virtual void Validate() const = 0;

    // Drawing into the rectangle (left, top, right, bottom), never outside it. The thumbnail is made on
    // first use and copied unscaled from its top-left corner.
    virtual void DrawThumbnail(QPainter* dc, int left, int top, int right, int bottom);
    // The thumbnail inside a red outline 2 pixels wide.
    virtual void DrawFramed(QPainter* dc, int left, int top, int right, int bottom);
    virtual void DrawPlain(QPainter* dc, int left, int top, int right, int bottom);
    // (Re)makes the thumbnail from the file's picture, or from the settings' "BadFile" picture when the
    // file gives none; no thumbnail when neither does. Never fails.
    virtual void MakeThumbnail();
    virtual void FreeThumbnail();

    // Binds the clip to a file: stores the path and the file's size. A file that cannot be opened gives
    // size 0 and a "Delete item" message box; the clip stays bound to the path. Each kind then fills in
    // its own fields from the file (virtual, so binding through a ClipObj pointer binds the whole kind).
    virtual void SetFile(const QString& path);

    const QString& path() const { return m_path; }
    qint32 size() const { return m_size; }
    // The cached thumbnail; null when none has been made (or none could be).
    const PackedDib& thumbnail() const { return m_thumbnail; }

protected:
    // Takes the path and size of another clip without opening the file.
    void CopyBinding(const ClipObj& from)
    {
        m_path = from.m_path;
        m_size = from.m_size;
    }
    // The kind's picture of its file, before scaling; null when the file gives none.
    virtual PackedDib SourcePicture() const = 0;
    // The picture file named by the settings' key of section "Bitmap", in the module directory; empty
    // when the key names none.
    static QString SkinFile(const char* key);
    // The thumbnail of a picture: scaled to the thumbnail's size, or, for a picture of quite another shape,
    // scaled with its shape kept between black bars. Null when the picture cannot be scaled.
    static PackedDib ThumbnailOf(const PackedDib& source);
    // Keeps the thumbnail of a picture of the file just read (by a check), so that drawing the clip
    // need not read the file again; a thumbnail already made is kept as it is.
    void KeepThumbnailOf(const PackedDib& source) const;
    // Raises the Error of a file that does not open for reading.
    void ValidateOpens() const;
    // Raises "Warning! " + the language format `key` of "String format" filled in with the path.
    [[noreturn]] void RaiseBadFile(const char* key, const char* def) const;

private:
    mutable PackedDib m_thumbnail; // a cache: made on first use, or kept from a check that read the picture
    QString m_path;
    qint32 m_size = 0;
};
