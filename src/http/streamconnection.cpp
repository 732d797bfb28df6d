/*
 * Performs one streaming HTTP GET directly over a QTcpSocket, reporting through readyRead,
 * errorOccurred and finished with NetworkError codes as a network reply would. get builds the
 * request and connects; once connected the request is written, and each read passes socket bytes
 * through HttpResponseReader, appending body bytes to a buffer that readAll hands over. Every end,
 * whether close, reader failure or completion, disconnection, a socket error or a bad URL, goes
 * through finish, which the ended flag lets run only once, so finished is emitted at most once per
 * object.
 */
#include "streamconnection.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The codes a network reply would report for the same failure.
QNetworkReply::NetworkError fromSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::TemporaryError: return QNetworkReply::TemporaryNetworkFailureError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// 404 gives ContentNotFoundError, 418 UnknownContentError, 502 UnknownServerError, and any code
// below 400 NoError.
QNetworkReply::NetworkError fromStatus(int status)
{
    switch (status) {
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 500: return QNetworkReply::InternalServerError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: break;
    }
    if (status >= 500)
        return QNetworkReply::UnknownServerError;
    return status >= 400 ? QNetworkReply::UnknownContentError : QNetworkReply::NoError;
}

} // namespace

StreamConnection::StreamConnection(QObject *parent)
    : QObject(parent), socket(new QTcpSocket(this))
{
    socket->setProxy(QNetworkProxy::NoProxy); // the module is on the local network
    connect(socket, &QTcpSocket::connected, this, [this] {
        socket->write(request);
    });
    connect(socket, &QTcpSocket::readyRead, this, &StreamConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &StreamConnection::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &StreamConnection::onSocketError);
}

StreamConnection::~StreamConnection()
{
    // Disconnecting before abort keeps the socket's signals from reaching an object being
    // destroyed.
    socket->disconnect(this);
    socket->abort();
}

void StreamConnection::get(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        // Deferred to the event loop so finished is never emitted from inside get; an https URL
        // ends this way with ProtocolUnknownError.
        QTimer::singleShot(0, this, [this] { finish(QNetworkReply::ProtocolUnknownError); });
        return;
    }
    const QString path = url.path(QUrl::FullyEncoded);
    const int port = url.port(80);
    request = "GET " + (path.isEmpty() ? QByteArrayLiteral("/") : path.toLatin1()) + " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toLatin1() + ":" +
              QByteArray::number(port) +
              "\r\nConnection: keep-alive\r\nAccept-Encoding: identity\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
    // The request is written by the connected handler, not here.
    socket->connectToHost(url.host(), quint16(port));
}

void StreamConnection::setReadBufferSize(qint64 bytes)
{
    socket->setReadBufferSize(bytes);
}

QByteArray StreamConnection::readAll()
{
    // Swapping leaves body empty, so each byte is handed out once.
    QByteArray taken;
    taken.swap(body);
    return taken;
}

void StreamConnection::close()
{
    if (ended)
        return;
    // Aborting first stops further reads; an operator's close reports OperationCanceledError, as a
    // cancelled network reply would.
    socket->abort();
    finish(QNetworkReply::OperationCanceledError);
}

void StreamConnection::onReadyRead()
{
    if (ended)
        return;
    // The status is examined only on the read that completes the head.
    const bool hadHead = reader.state() != HttpResponseReader::State::Head;
    const QByteArray bytes = reader.feed(socket->readAll());
    if (!hadHead && reader.state() != HttpResponseReader::State::Head && !reader.failed()) {
        const QNetworkReply::NetworkError code = fromStatus(reader.statusCode());
        if (code != QNetworkReply::NoError)
            lastError = code; // the body still comes, as from a network reply; the end reports it
    }
    if (!bytes.isEmpty()) {
        body.append(bytes);
        Q_EMIT readyRead();
    }
    // Completion or failure drops the socket at once, since keep-alive was asked for and the
    // server may keep the connection open.
    if (reader.failed()) {
        qDebug("stream: %s", reader.failure());
        socket->abort();
        finish(QNetworkReply::ProtocolFailure);
    } else if (reader.done()) {
        socket->abort();
        finish(lastError);
    }
}

void StreamConnection::onDisconnected()
{
    if (ended)
        return;
    // Bytes still buffered are read first, as they may complete the response.
    onReadyRead(); // whatever is still buffered
    if (!ended)
        finish(reader.endedCleanly() ? lastError : QNetworkReply::RemoteHostClosedError);
}

void StreamConnection::onSocketError()
{
    if (ended)
        return;
    // A remote close is treated as a disconnection, so a body read until close can still end
    // cleanly.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    finish(fromSocket(socket->error()));
}

void StreamConnection::finish(QNetworkReply::NetworkError code)
{
    if (ended)
        return;
    ended = true;
    // lastError keeps the final code for the whole reply.
    lastError = code;
    if (code != QNetworkReply::NoError)
        Q_EMIT errorOccurred(code);
    Q_EMIT finished();
}
