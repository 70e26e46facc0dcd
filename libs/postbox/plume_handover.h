#pragma once

#include <QByteArray>
#include <QString>

// The hand-over of a file to Plume, the mail program. The sender connects to Plume's local socket
// "TPLUME" and writes one message:
//   kind   32-bit little-endian: 1965 for a bitmap, 1963 for any other file
//   length 32-bit little-endian: the number of bytes of the path with its terminating zero
//   data   the path in the file system's encoding, then a zero byte
// Plume answers with one byte: 1 when it took the file, 0 when it refused the message.
namespace PlumeHandOver {

constexpr quint32 kMovie = 1963;
constexpr quint32 kBitmap = 1965;
// Longer than any path the system can open; a longer length is a broken or hostile message.
constexpr quint32 kMaxLength = 16 * 1024;
constexpr int kHeaderSize = 8;

// 1965 when the file name's extension is "bmp" (in any letter case), otherwise 1963.
quint32 KindFor(const QString& path);

// The socket's full name: in the user's private runtime directory, so another user can neither
// listen in nor plant a socket of the same name.
QString SocketName();

struct Message
{
    quint32 kind = 0;
    QString path;
};

QByteArray Encode(quint32 kind, const QString& path);

enum class Decoded
{
    NeedMore, // the buffer does not yet hold a whole message
    Ok,       // one message taken from the front of the buffer
    Bad,      // not a hand-over message: drop the connection
};
// Takes one message from the front of the buffer. Refuses unknown kinds, lengths outside 2 ..
// kMaxLength, data without its terminating zero or with a zero inside.
Decoded Decode(QByteArray& buffer, Message& message);

// Hands the file to a listening Plume and waits for its answer, at most timeoutMs for each step.
// True when Plume took it.
bool Send(quint32 kind, const QString& path, int timeoutMs);
// True when a Plume listens on the socket.
bool Listening();

} // namespace PlumeHandOver
