#include "plume_listener.h"

#include "plume_handover.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

PlumeListener::PlumeListener(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // No socket options: with them Qt binds under a temporary name and renames it over an existing
    // socket, which would take the name from a running Plume. The runtime folder is the user's alone.
    connect(m_server, &QLocalServer::newConnection, this, &PlumeListener::takeConnection);
}

bool PlumeListener::listen()
{
    const QString name = PlumeHandOver::SocketName();
    if (m_server->listen(name)) return true;
    // A socket file left by a Plume that crashed: nobody answers on it.
    if (PlumeHandOver::Listening()) return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void PlumeListener::takeConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto* buffer = new QByteArray;
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
        // A sender that connects and says nothing is dropped after a while.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            for (;;) {
                PlumeHandOver::Message message;
                const auto result = PlumeHandOver::Decode(*buffer, message);
                if (result == PlumeHandOver::Decoded::NeedMore) return;
                if (result == PlumeHandOver::Decoded::Bad) {
                    socket->putChar(0);
                    socket->flush();
                    socket->disconnectFromServer();
                    return;
                }
                socket->putChar(1);
                socket->flush();
                emit fileHandedOver(message.kind, message.path);
            }
        });
    }
}
