/*
 * Implements both ends of the hand-over message to Plume. Send encodes one message with Encode,
 * writes it over the local socket named by SocketName and waits for a one-byte answer. The
 * receiving side feeds its read buffer to Decode until it reports NeedMore. Listening only probes
 * whether a server accepts a connection within half a second.
 */
#include "plume_handover.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace PlumeHandOver {

quint32 KindFor(const QString& path)
{
    // Only the part after the last '/' is examined, so a dot in a directory name is not taken for
    // an extension: "a.dir/pic" has no extension and gives kMovie.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool bitmap = dot >= 0 && name.mid(dot + 1).compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    return bitmap ? kBitmap : kMovie;
}

QString SocketName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/TPLUME");
}

QByteArray Encode(quint32 kind, const QString& path)
{
    const QByteArray data = QFile::encodeName(path) + '\0';
    QByteArray message(kHeaderSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(kind, message.data());
    qToLittleEndian<quint32>(quint32(data.size()), message.data() + 4);
    return message + data;
}

Decoded Decode(QByteArray& buffer, Message& message)
{
    if (buffer.size() < kHeaderSize) return Decoded::NeedMore;
    const quint32 kind = qFromLittleEndian<quint32>(buffer.constData());
    const quint32 length = qFromLittleEndian<quint32>(buffer.constData() + 4);
    if (kind != kMovie && kind != kBitmap) return Decoded::Bad;
    // A length below 2 cannot hold one path byte plus the terminating zero.
    if (length < 2 || length > kMaxLength) return Decoded::Bad;
    if (quint32(buffer.size() - kHeaderSize) < length) return Decoded::NeedMore;

    const QByteArray data = buffer.mid(kHeaderSize, length);
    // The zero must be the last byte and the only one, so no path can be cut short by a zero
    // inside it.
    if (data.back() != '\0' || data.indexOf('\0') != data.size() - 1) return Decoded::Bad;
    buffer.remove(0, kHeaderSize + length);
    message.kind = kind;
    message.path = QFile::decodeName(data.chopped(1));
    return Decoded::Ok;
}

bool Send(quint32 kind, const QString& path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketName());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(Encode(kind, path));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The answer is a single byte; anything but 1, including a closed connection or a timeout,
    // counts as refused.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    return answer == 1;
}

bool Listening()
{
    QLocalSocket socket;
    socket.connectToServer(SocketName());
    const bool connected = socket.waitForConnected(500);
    socket.abort();
    return connected;
}

} // namespace PlumeHandOver
