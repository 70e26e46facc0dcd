/*
 * Decodes little-endian values from a regular file. Every Get raises if an earlier read came up
 * short, then reads through read(), which records a short read in m_eof and a failed one in m_bad;
 * only m_bad raises at once.
 */
#include "file_deserializer.h"

#include "error.h"
#include "regular_file.h"

#include <QtEndian>

#include <cstring>

FileDeSerializer::FileDeSerializer(const QString& path) : m_file(path)
{
    const Error e("FileDeSerializer()");
    // Only regular files: a folder, a FIFO or a device is not one of our files (and a FIFO would
    // never end).
    check(OpenRegularFile(m_file, path), e);
}

void FileDeSerializer::read(char* out, qint64 size)
{
    // With bytes 01 02 03 left, GetLong returns 0x00030201 and sets m_eof.
    std::memset(out, 0, size_t(size));
    const qint64 got = m_file.read(out, size);
    if (got < 0)
        m_bad = true;
    else if (got < size)
        m_eof = true;
}

bool FileDeSerializer::atEnd() const
{
    return m_file.pos() >= m_file.size();
}

qint32 FileDeSerializer::GetLong()
{
    const Error e("FileDeSerializer::GetLong()");
    check(!m_eof, e);
    char bytes[4];
    read(bytes, 4);
    check(!m_bad, e);
    return qFromLittleEndian<qint32>(bytes);
}

double FileDeSerializer::GetDouble()
{
    const Error e("FileDeSerializer::GetDouble()");
    check(!m_eof, e);
    char bytes[8];
    read(bytes, 8);
    check(!m_bad, e);
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray FileDeSerializer::GetString()
{
    const Error e("FileDeSerializer::GetString()");
    check(!m_eof, e);
    const qint32 size = GetLong();
    const qint64 left = m_file.size() - m_file.pos();
    // Checked before the buffer is made: a count of 20 with 10 bytes left raises instead of
    // allocating 20 bytes.
    check(size >= 0 && size <= left && size <= kMaxString, e);
    QByteArray value(size, Qt::Uninitialized);
    read(value.data(), size);
    check(!m_bad, e);
    return value;
}

bool FileDeSerializer::GetBool()
{
    const Error e("FileDeSerializer::GetBool()");
    check(!m_eof, e);
    const quint32 value = quint32(GetLong());
    check(!m_bad, e);
    // A tag cut short by the file's end is not tested against the two values.
    if (m_eof) return false; // not a whole value: the next Get raises
    check(value == 0xFAB1FAB2u || value == 0xBAD1BAD2u, Error("FileDeSerializer::GetBool(), data error"));
    return value == 0xFAB1FAB2u;
}
