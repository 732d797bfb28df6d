/*
 * Stands in for a module's web server in tests. The stream server answers each request with a
 * multipart head and then carries whatever the test writes, while the command server gathers each
 * request up to its blank line, records its target and answers through the handler. Sockets are
 * kept in QPointer lists, so an entry turns null once its closed socket deletes itself, and every
 * loop skips nulls. The silent and endless switches decide how requests arriving after they are
 * set are answered.
 */
#include "httppeer.h"
#include "multipart.h"
#include "testsupport.h"

#include <QTimer>
#include <QUrlQuery>

HttpPeer::HttpPeer(const QString &address, bool serveStream)
    : m_address(address)
{
    // Without serveStream only the command port listens, and listening() reports only that one.
    if (serveStream)
        streamServer.listen(m_address, TestPorts::stream);
    commandServer.listen(m_address, TestPorts::command);
    // Points the Wi-Fi link at the same TestPorts pair.
    TestPorts::use();
    connect(&streamServer, &QTcpServer::newConnection, this, &HttpPeer::onStreamConnection);
    connect(&commandServer, &QTcpServer::newConnection, this, &HttpPeer::onCommandConnection);
    // By default the answer is 200 with one byte, the command with its top bit set: cmd 29 gives
    // 0x9D.
    handler = [](int cmd, int) { return Answer{200, QByteArray(1, char(cmd | 0x80))}; };
}

bool HttpPeer::listening() const
{
    return commandServer.isListening();
}

void HttpPeer::onStreamConnection()
{
    // Takes every pending connection, since one signal may stand for several.
    while (QTcpSocket *socket = streamServer.nextPendingConnection()) {
        ++streamRequests;
        streamSockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Once the request's blank line is seen, the head goes out a single time per socket;
            // the property keeps later reads from answering again.
            if (!socket->property("answered").toBool() && socket->readAll().contains("\r\n\r\n")) {
                socket->setProperty("answered", true);
                // A silent stream is still counted and signalled, but gets no head and stays out
                // of streams, so streamWrite never reaches it.
                if (!silentStream) {
                    socket->write(streamHead.isNull() ? Multipart::responseHead() : streamHead);
                    streams.append(socket);
                }
                Q_EMIT streamOpened();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Counts every accepted stream socket still connected, answered or not.
int HttpPeer::connectedStreams() const
{
    int n = 0;
    for (const auto &socket : streamSockets)
        n += socket && socket->state() == QAbstractSocket::ConnectedState;
    return n;
}

// The largest backlog over the answered streams, not their sum.
qint64 HttpPeer::streamBacklog() const
{
    qint64 most = 0;
    for (const auto &socket : streams)
        if (socket)
            most = qMax(most, socket->bytesToWrite());
    return most;
}

void HttpPeer::streamWrite(const QByteArray &bytes)
{
    for (const auto &socket : qAsConst(streams))
        if (socket)
            socket->write(bytes);
}

void HttpPeer::sendPicture(const QByteArray &jpeg)
{
    streamWrite(Multipart::part(jpeg));
}

void HttpPeer::closeStreams()
{
    for (const auto &socket : qAsConst(streams))
        if (socket)
            socket->disconnectFromHost();
    // Later writes go nowhere until a new stream request is answered.
    streams.clear();
}

void HttpPeer::onCommandConnection()
{
    while (QTcpSocket *socket = commandServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // The request is built up across reads in a socket property until its blank line
            // arrives.
            QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            if (!request.contains("\r\n\r\n"))
                return;
            // The target is the second word of the request line: "GET /config?cmd=29&value=0
            // HTTP/1.1" gives "/config?cmd=29&value=0".
            const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
            const QString target = QString::fromLatin1(words.value(1));
            commandPaths << target;
            Q_EMIT commandReceived();
            // A silent command is still recorded and signalled, but its socket stays open with no
            // reply.
            if (silentCommands)
                return;
            if (endlessReplies) {
                socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n\xA1");
                // A 1 ms timer adds 64 KiB of 'x' whenever less than 1 MiB is waiting, so the
                // outgoing buffer stays bounded; the timer is a child of the socket and goes with
                // it.
                auto *pump = new QTimer(socket);
                connect(pump, &QTimer::timeout, socket, [socket] {
                    if (socket->bytesToWrite() < 1024 * 1024)
                        socket->write(QByteArray(64 * 1024, 'x'));
                });
                pump->start(1);
                return;
            }
            const QUrlQuery query(QUrl(target).query());
            // A missing cmd or value parses as 0.
            const Answer a = handler(query.queryItemValue("cmd").toInt(), query.queryItemValue("value").toInt());
            // Content-Length matches the body, and any status other than 200 gets the reason
            // "Error".
            socket->write("HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Error") +
                          "\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + a.body);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}
