#pragma once

#include "httpresponsereader.h"

#include <QNetworkReply>
#include <QObject>
#include <QUrl>

class QTcpSocket;

// One endless HTTP GET for the picture stream, read on the GUI thread straight
// from its socket. It offers what the link used from a network reply —
// readyRead, errorOccurred with the same error codes, finished, close, abort —
// without the network manager's own thread and the hand-over of every piece
// of data to this one, which cost more than decoding a small picture.
class StreamConnection : public QObject
{
    Q_OBJECT
public:
    explicit StreamConnection(QObject *parent = nullptr);
    ~StreamConnection() override;

    // Only http URLs with a host; anything else fails at once (queued).
    void get(const QUrl &url);
    // At most this much waits unread in the socket; the module then waits.
    void setReadBufferSize(qint64 bytes);
    // Body bytes that arrived since the last call.
    QByteArray readAll();
    // Ends the transfer from this side: OperationCanceledError, then finished.
    void close();
    void abort() { close(); }

Q_SIGNALS:
    void readyRead();
    void errorOccurred(QNetworkReply::NetworkError code);
    void finished();

private:
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    void finish(QNetworkReply::NetworkError code);

    QTcpSocket *socket = nullptr;
    QByteArray request;
    HttpResponseReader reader;
    QByteArray body;
    bool ended = false;
    QNetworkReply::NetworkError lastError = QNetworkReply::NoError;
};
