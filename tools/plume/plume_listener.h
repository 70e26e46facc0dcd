#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Plume's ear: listens on the local socket "TPLUME" and turns every hand-over from Cinefold Studio
// into a file to mail. Broken messages are answered with a refusal and the connection dropped.
class PlumeListener : public QObject
{
    Q_OBJECT

public:
    explicit PlumeListener(QObject* parent = nullptr);

    // Listens on the socket; false when another Plume already does (or the socket cannot be made).
    bool listen();

signals:
    // A hand-over arrived: kind 1963 (movie or other file) or 1965 (bitmap) and the file's path.
    void fileHandedOver(quint32 kind, const QString& path);

private:
    void takeConnection();

    QLocalServer* m_server;
};
