#pragma once

#include "serializer.h"

#include <QSaveFile>

// Writes values in the binary file format: each value's bytes in the order written, nothing else.
//   long   4 bytes, little-endian two's complement
//   double 8 bytes, IEEE 754 binary64, little-endian
//   string a long byte count n, then the n bytes (no terminating zero)
//   bool   the long 0xFAB1FAB2 (true) or 0xBAD1BAD2 (false)
// The file is replaced atomically: the new contents appear under the path when the serializer is
// closed or destroyed after writing without failure. A serializer destroyed after a failed write, or
// while an exception unwinds through its owner, leaves the former file as it was.
class FileSerializer : public Serializer
{
public:
    // Raises "FileSerializer(), failed to open file." when the file cannot be written.
    explicit FileSerializer(const QString& path);
    ~FileSerializer() override;
    FileSerializer(const FileSerializer&) = delete;
    FileSerializer& operator=(const FileSerializer&) = delete;

    using Serializer::PutString;
    void PutLong(qint32 value) override;              // raises "FileSerializer::PutLong()"
    void PutDouble(double value) override;            // raises "FileSerializer::PutDouble()"
    void PutString(const QByteArray& value) override; // raises "FileSerializer::PutString()"
    void PutBool(bool value) override;                // raises "FileSerializer::PutBool()"

    // Completes the file now; raises "FileSerializer::Close()" when it could not be written whole
    // (the former file then stays). Later Put operations raise.
    void Close();

private:
    bool flushed();
    void write(const char* data, qint64 size);

    QSaveFile m_file;
    bool m_failed = false;
    int m_exceptionsAtStart;
};
