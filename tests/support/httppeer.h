#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// The module's web server on a loopback address of its own: the picture stream
// and "/config" commands on the test ports (TestPorts), which it points the
// Wi-Fi link at.
class HttpPeer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
    };
    using CommandHandler = std::function<Answer(int cmd, int value)>;

    explicit HttpPeer(const QString &address, bool serveStream = true);
    QString address() const { return m_address.toString(); }
    bool listening() const;
    int openStreams() const { return streams.size(); }

    void setCommandHandler(CommandHandler h) { handler = std::move(h); }
    void setSilentStream(bool silent) { silentStream = silent; }
    // What a stream request is answered with (the module's multipart head by default).
    void setStreamHead(const QByteArray &head) { streamHead = head; }
    // Command requests are accepted and never answered (a module rebooting).
    void setSilentCommands(bool silent) { silentCommands = silent; }
    // Command replies whose body never ends.
    void setEndlessCommandReplies(bool endless) { endlessReplies = endless; }
    int connectedStreams() const; // stream connections not yet closed
    qint64 streamBacklog() const;  // bytes written to streams and not yet sent

    // Bytes for every open stream connection (after its response head).
    void streamWrite(const QByteArray &bytes);
    void sendPicture(const QByteArray &jpeg);
    void closeStreams();

    QStringList commandPaths;  // request targets on port 80, in order
    int streamRequests = 0;

Q_SIGNALS:
    void streamOpened();
    void commandReceived();

private:
    void onStreamConnection();
    void onCommandConnection();

    QHostAddress m_address;
    QTcpServer streamServer;
    QTcpServer commandServer;
    QList<QPointer<QTcpSocket>> streams;
    CommandHandler handler;
    bool silentStream = false;
    QByteArray streamHead;
    bool silentCommands = false;
    bool endlessReplies = false;
    QList<QPointer<QTcpSocket>> streamSockets;
};
