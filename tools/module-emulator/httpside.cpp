/*
 * Serves the emulated module's command and picture-stream HTTP endpoints and applies the faults
 * chosen in Behaviour. Each socket keeps its partial request in a dynamic property until a blank
 * line arrives. Command requests are answered from ModuleState::handle and then closed, while an
 * accepted stream socket joins streams. A timer at the configured rate calls sendPictures, which
 * writes one rendered part to every stream socket that is not too far behind.
 */
#include "httpside.h"
#include "modulestate.h"
#include "multipart.h"
#include "patternrenderer.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtEndian>

namespace {
// Number of pictures each stream socket receives under the stall fault before it goes quiet.
constexpr int kStallAfter = 3;
// flood writes only while less than this is queued, so an endless fault fills the client instead
// of the emulator's memory.
constexpr qint64 kFloodBacklog = 1024 * 1024;

// A picture of a few hundred bytes whose header declares 65500 x 65500.
QByteArray bombPicture(const QByteArray &jpeg)
{
    QByteArray bytes = jpeg;
    // In the SOF0 segment the height sits at offsets 5 and 6 after the marker and the width at 7
    // and 8. Offsets 5 and 7 get 0xFF, and 6 and 8 get 0xDC. A picture without the marker is
    // returned unchanged.
    const int sof = bytes.indexOf("\xFF\xC0");
    if (sof >= 0 && sof + 8 < bytes.size())
        for (int i : {5, 6, 7, 8})
            bytes[sof + i] = char(i % 2 ? 0xFF : 0xDC); // FFDC = 65500
    return bytes;
}

// Writes `unit` repeatedly whenever the socket has drained, until it closes.
void flood(QTcpSocket *socket, const QByteArray &unit, int intervalMs = 1)
{
    // The chunk is the unit repeated to at least 64 KiB. The timer is a child of the socket, so it
    // goes away with the socket. With an interval above 1 ms only one byte goes out per tick, so
    // drip sends 'd' every 4.5 s.
    QByteArray chunk;
    while (chunk.size() < 64 * 1024)
        chunk += unit;
    auto *pump = new QTimer(socket);
    QObject::connect(pump, &QTimer::timeout, socket, [socket, chunk, intervalMs] {
        if (socket->bytesToWrite() < kFloodBacklog)
            socket->write(intervalMs > 1 ? chunk.left(1) : chunk);
    });
    pump->start(intervalMs);
}
constexpr qint64 kMaxBacklog = 4 * 1024 * 1024; // a slow reader gets fewer pictures, not more memory
}

HttpSide::HttpSide(ModuleState &s, PatternRenderer &r, const Behaviour &b, QObject *parent)
    : QObject(parent), state(s), renderer(r), behaviour(b)
{
    connect(&commandServer, &QTcpServer::newConnection, this, &HttpSide::onCommandConnection);
    connect(&streamServer, &QTcpServer::newConnection, this, &HttpSide::onStreamConnection);
    pictureTimer = new QTimer(this);
    // fps 10 gives a 100 ms interval; fps 60 gives 16 ms.
    pictureTimer->setInterval(qMax(1, 1000 / qMax(1, behaviour.fps)));
    connect(pictureTimer, &QTimer::timeout, this, &HttpSide::sendPictures);
    pictureTimer->start();
}

bool HttpSide::listen(const QHostAddress &address, quint16 commandPort, quint16 streamPort)
{
    return commandServer.listen(address, commandPort) && streamServer.listen(address, streamPort);
}

void HttpSide::onCommandConnection()
{
    while (QTcpSocket *socket = commandServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answerCommand(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpSide::answerCommand(QTcpSocket *socket)
{
    // A request can arrive across several reads, so the bytes received so far are kept in a
    // property on the socket.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (request.size() > 8192) { // no request of ours is that long
        socket->abort();
        return;
    }
    socket->setProperty("request", request);
    // Silent faults leave the socket open and never send a reply.
    if (!request.contains("\r\n\r\n") || behaviour.fault == Behaviour::Fault::Silent || behaviour.silentCommands)
        return;
    // "GET /config?cmd=3&value=-1 HTTP/1.1" gives the target "/config?cmd=3&value=-1". A missing
    // target becomes empty and gets 404.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QUrl url(QString::fromLatin1(words.value(1)));
    const QUrlQuery query(url.query());
    if (url.path() != QLatin1String("/config") || !query.hasQueryItem("cmd")) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // Non-numbers give 0, and values above 255 wrap: 300 becomes 44.
    const uchar cmd = uchar(query.queryItemValue("cmd").toUInt());
    if (behaviour.fault == Behaviour::Fault::EndlessReply) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
        socket->write(QByteArray(1, char(ModuleState::replyCode(cmd))));
        flood(socket, QByteArray(1, 'x'));
        return;
    }
    QByteArray value(2, '\0');
    // value goes to handle as two little-endian bytes: -1 gives FF FF, and a missing value gives
    // 00 00.
    qToLittleEndian<qint16>(qint16(query.queryItemValue("value").toInt()), value.data());
    QByteArray body = QByteArray(1, char(ModuleState::replyCode(cmd))) + state.handle(cmd, value);
    if (behaviour.fault == Behaviour::Fault::StatusStorm && cmd == Command::WifiStatus)
        body = QByteArray(1, char(ModuleState::replyCode(cmd))) + char(Command::Join::Joining);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void HttpSide::onStreamConnection()
{
    while (QTcpSocket *socket = streamServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answerStreamRequest(socket); });
    }
}

void HttpSide::answerStreamRequest(QTcpSocket *socket)
{
    // After one answer, further input is read and dropped so it cannot pile up.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (request.size() > 8192) {
        socket->abort();
        return;
    }
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);
    const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
    const auto refuse = [socket](const QByteArray &status) {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    };
    if (target != "/")
        return refuse("404 Not Found");
    if (state.mode() != ModuleState::WifiHttp) {
        socket->disconnectFromHost(); // no Wi-Fi stream in serial mode
        return;
    }
    // Drops the pointers of deleted sockets before counting, so a closed client frees its slot.
    streams.removeAll(nullptr);
    if (streams.size() >= behaviour.maxStreams)
        return refuse("503 Service Unavailable");
    // Silent and hostile streams are never added to streams, so they do not count against
    // maxStreams.
    if (behaviour.fault == Behaviour::Fault::Silent)
        return;
    socket->write(Multipart::responseHead());
    // Hostile faults hand the socket to flood and return before it would join streams, so
    // sendPictures never writes to it. Drip first sends one real part.
    switch (behaviour.fault) {
    case Behaviour::Fault::MarkerFlood:
        return flood(socket, "Content-Type: image/jpeg\r\nContent-Length:");
    case Behaviour::Fault::HeaderFlood:
        socket->write("Content-Type: image/jpeg\r\n");
        return flood(socket, "X-Pad: 0123456789abcdef0123456789abcdef\r\n");
    case Behaviour::Fault::EndlessPart:
        socket->write("Content-Type: image/jpeg\r\n\r\n\xFF\xD8");
        return flood(socket, "JPEGDATA");
    case Behaviour::Fault::Drip:
        socket->write(Multipart::part(renderer.nextJpeg(state)));
        return flood(socket, "d", 4500);
    default:
        break;
    }
    streams.append(socket);
}

void HttpSide::sendPictures()
{
    streams.removeAll(nullptr);
    if (streams.isEmpty() || state.mode() != ModuleState::WifiHttp)
        return;
    QByteArray jpeg = renderer.nextJpeg(state);
    // Every second picture (1, 3, 5 and so on) is cut to three quarters: 4000 bytes become 3000.
    if (behaviour.fault == Behaviour::Fault::Truncated && picturesSent % 2 == 1)
        jpeg.truncate(jpeg.size() * 3 / 4);
    if (behaviour.fault == Behaviour::Fault::Bomb)
        jpeg = bombPicture(jpeg);
    QByteArray part = Multipart::part(jpeg, behaviour.partStyle, picturesSent);
    if (behaviour.fault == Behaviour::Fault::Garbage) {
        QByteArray noise(64, Qt::Uninitialized);
        for (char &c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        part.prepend(noise);
    }
    // picturesSent counts rendered pictures across all sockets. The per-socket "pictures" property
    // is what drives the stall.
    ++picturesSent;
    for (const auto &socket : qAsConst(streams)) {
        // A reader with 4 MiB already queued misses this picture.
        if (!socket || socket->bytesToWrite() >= kMaxBacklog)
            continue;
        // A stalling module goes quiet a few pictures into every connection.
        const int sent = socket->property("pictures").toInt();
        if (behaviour.fault == Behaviour::Fault::Stall && sent >= kStallAfter)
            continue;
        socket->setProperty("pictures", sent + 1);
        socket->write(part);
    }
}
