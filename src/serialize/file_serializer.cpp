#include "file_serializer.h"

#include "error.h"

#include <QtEndian>

#include <cstring>
#include <exception>
#include <limits>

FileSerializer::FileSerializer(const QString& path)
    : m_file(path), m_exceptionsAtStart(std::uncaught_exceptions())
{
    const Error e("FileSerializer(), failed to open file.");
    check(m_file.open(QIODevice::WriteOnly), e);
}

FileSerializer::~FileSerializer()
{
    if (!m_file.isOpen()) return;
    if (m_failed || std::uncaught_exceptions() > m_exceptionsAtStart || !flushed())
        m_file.cancelWriting();
    else
        m_file.commit();
}

bool FileSerializer::flushed()
{
    // QSaveFile::commit() renames the file into place even when its own last flush fails (a full disk),
    // so the buffered bytes are flushed and checked here, before anything replaces the former file.
    return m_file.flush() && m_file.error() == QFileDevice::NoError;
}

void FileSerializer::write(const char* data, qint64 size)
{
    if (!m_file.isOpen() || m_file.write(data, size) != size || m_file.error() != QFileDevice::NoError)
        m_failed = true;
}

void FileSerializer::PutLong(qint32 value)
{
    const Error e("FileSerializer::PutLong()");
    char bytes[4];
    qToLittleEndian(value, bytes);
    write(bytes, 4);
    check(!m_failed, e);
}

void FileSerializer::PutDouble(double value)
{
    const Error e("FileSerializer::PutDouble()");
    quint64 bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    write(bytes, 8);
    check(!m_failed, e);
}

void FileSerializer::PutString(const QByteArray& value)
{
    const Error e("FileSerializer::PutString()");
    // The format's byte count is a long: a longer string cannot be stored.
    check(value.size() <= std::numeric_limits<qint32>::max(), e);
    PutLong(qint32(value.size()));
    write(value.constData(), value.size());
    check(!m_failed, e);
}

void FileSerializer::PutBool(bool value)
{
    const Error e("FileSerializer::PutBool()");
    PutLong(qint32(value ? 0xFAB1FAB2u : 0xBAD1BAD2u));
    check(!m_failed, e);
}

void FileSerializer::Close()
{
    const Error e("FileSerializer::Close()");
    if (!m_file.isOpen()) {
        m_failed = true;
        Raise(e);
    }
    if (m_failed || !flushed()) {
        m_failed = true;
        m_file.cancelWriting();
        Raise(e);
    }
    const bool ok = m_file.commit();
    m_failed = true; // nothing more can be written
    check(ok, e);
}
