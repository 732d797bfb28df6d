#pragma once

#include "streamsplitter.h"
#include "streamwatchdog.h"

#include <QElapsedTimer>
#include <QImage>
#include <QNetworkReply>
#include <QStringList>
#include <QWidget>

class HttpConnectForm;
class QNetworkAccessManager;
class StreamConnection;
class QTimer;

// The Wi-Fi link panel. Pictures come from one endless multipart GET on port 81,
// watched by a watchdog that retries a silent stream; commands go out one
// at a time as GETs on port 80 and their reply bodies come back as packets.
class httpconnect : public QWidget
{
    Q_OBJECT
public:
    enum LinkState { Idle = 0, Connecting = 1, Streaming = 2, Retrying = 3, Closed = 6 };
    Q_ENUM(LinkState)

    static constexpr int kMaxRetries = StreamWatchdog::kMaxRetries;
    // A command the module accepted but never answered is given up after this.
    static constexpr int kCommandTimeoutMs = 3000;
    // Commands waiting behind the one in flight; a newer value for a command
    // already waiting replaces it, so this is only reached by a flood.
    static constexpr int kMaxQueuedCommands = 32;
    // The stream reply buffers at most this much unread: a module that sends
    // faster than pictures are taken waits on the socket instead of filling memory.
    static constexpr qint64 kStreamReadBuffer = 4 * 1024 * 1024;
    // The largest real reply is 51 bytes.
    static constexpr int kMaxReplyBytes = 4096;

    explicit httpconnect(QWidget *parent = nullptr);
    ~httpconnect() override;

    // Takes the module's address (a host name or IPv4 literal; anything else is
    // refused and leaves the field empty) and, with connectNow, streams from it.
    void setDeviceAddress(const QString &address, bool connectNow);
    static bool isHostAddress(const QString &text);
    void setSsidText(const QString &text);
    void stopStream();
    void sendHttpData(uchar cmd, short value);

    int linkState() const { return m_linkState; }
    int queuedCommands() const { return commandQueue.size(); }
    // The module serves commands on port 80 and pictures on 81. Tests and the
    // emulator run unprivileged on other ports; 0 restores the module's own.
    static void setPortsOverride(quint16 commandPort, quint16 streamPort);
    QString streamUrl() const;
    QString commandUrl(uchar cmd, short value) const;

Q_SIGNALS:
    void sendImage(QImage image);
    // The picture as the module sent it; the window decodes it off its thread.
    // sendImage is emitted (decoded here) only while something listens to it.
    void sendPicture(QByteArray jpeg);
    void sendArray(uchar cmd, QByteArray dataArray);
    // The picture stream closed (by the operator or the module) or was given up.
    void streamEnded();

public Q_SLOTS:
    void connectTODevice();
    void requestFinished(QNetworkReply *reply);
    void doProcessReadyRead();
    void on_bn_connect_pressed();

private:
    struct PendingCommand
    {
        uchar cmd;
        QString url;
    };

    void onTick();
    void armWatchdog();
    StreamWatchdog::Phase watchdogPhase() const;
    void startStream();
    void onStreamFinished();
    void onStreamError(QNetworkReply::NetworkError code);
    void abandonStream();
    void enqueue(uchar cmd, const QString &url);
    void issueHead();
    QString address() const;

    HttpConnectForm *ui;
    QNetworkAccessManager *commandManager = nullptr;
    StreamConnection *streamReply = nullptr; // the picture stream, read on this thread
    int m_linkState = Idle;
    StreamWatchdog watchdog;
    QTimer *tickTimer = nullptr; // single shot, for the watchdog's next decision
    QElapsedTimer clock;
    QList<PendingCommand> commandQueue; // the head is in flight while requestBusy
    QNetworkReply *commandReply = nullptr;
    bool requestBusy = false;
    bool configQueried = false;
    StreamSplitter splitter;
};
