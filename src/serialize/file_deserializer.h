#pragma once

#include "serializer.h"

#include <QFile>

// Reads values of the binary file format (see FileSerializer) from a file. A read that runs into the
// end of the file returns what was there, padded with zero bytes, without raising; the next Get then
// raises. A string whose byte count is negative, larger than what the file still holds or larger than
// kMaxString is refused at once, so a corrupt file never makes us allocate for it.
class FileDeSerializer : public DeSerializer
{
public:
    // The strings of our files are paths, class names and signatures: a few kilobytes at most
    // (a path holds at most 4096 bytes).
    static constexpr qint32 kMaxString = 16 * 1024;

    // Raises "FileDeSerializer()" when the file cannot be opened for reading or is not a regular file.
    explicit FileDeSerializer(const QString& path);
    FileDeSerializer(const FileDeSerializer&) = delete;
    FileDeSerializer& operator=(const FileDeSerializer&) = delete;

    qint32 GetLong() override;       // raises "FileDeSerializer::GetLong()"
    double GetDouble() override;     // raises "FileDeSerializer::GetDouble()"
    QByteArray GetString() override; // raises "FileDeSerializer::GetString()"
    // Raises "FileDeSerializer::GetBool()", or "FileDeSerializer::GetBool(), data error" for a value
    // that is neither true nor false.
    bool GetBool() override;

    // True once a read has tried to go past the end of the file (the last value read is then not whole).
    bool ranPastEnd() const { return m_eof; }
    // True when every byte of the file has been read.
    bool atEnd() const;

private:
    // Reads exactly `size` bytes into `out`, zero-filling what the file does not hold.
    void read(char* out, qint64 size);

    QFile m_file;
    bool m_eof = false;
    bool m_bad = false;
};
