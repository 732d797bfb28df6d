#pragma once

#include "streamsplitter.h"

#include <QImage>
#include <QNetworkReply>
#include <QStringList>
#include <QWidget>

class HttpConnectForm;
class QNetworkAccessManager;
class QTimer;

// The Wi-Fi link panel. Pictures come from one endless multipart GET on port 81,
// watched by a 10 ms watchdog that retries a silent stream; commands go out one
// at a time as GETs on port 80 and their reply bodies come back as packets.
class httpconnect : public QWidget
{
    Q_OBJECT
public:
    enum LinkState { Idle = 0, Connecting = 1, Streaming = 2, Retrying = 3, Closed = 6 };
    Q_ENUM(LinkState)

    static constexpr int kExpiryTicks = 500;
    static constexpr int kMaxRetries = 10;

    explicit httpconnect(QWidget *parent = nullptr);
    ~httpconnect() override;

    void setDeviceAddress(const QString &address, bool connectNow);
    void setSsidText(const QString &text);
    void stopStream();
    void sendHttpData(uchar cmd, short value);

    int linkState() const { return m_linkState; }
    // The module serves commands on port 80 and pictures on 81. Tests and the
    // emulator run unprivileged on other ports; 0 restores the module's own.
    static void setPortsOverride(quint16 commandPort, quint16 streamPort);
    QString streamUrl() const;
    QString commandUrl(uchar cmd, short value) const;

Q_SIGNALS:
    void sendImage(QImage image);
    void sendArray(uchar cmd, QByteArray dataArray);

public Q_SLOTS:
    void connectTODevice();
    void requestFinished(QNetworkReply *reply);
    void doProcessReadyRead();
    void on_bn_connect_pressed();

private:
    void onTick();
    void onStreamFinished();
    void onStreamError(QNetworkReply::NetworkError code);
    void abandonStream();
    void issueCommand(const QString &url);
    QString address() const;

    HttpConnectForm *ui;
    QNetworkAccessManager *streamManager = nullptr;
    QNetworkAccessManager *commandManager = nullptr;
    QNetworkReply *streamReply = nullptr;
    int m_linkState = Idle;
    quint16 tickCount = 0;
    quint16 retryCount = 0;
    QTimer *tickTimer = nullptr;
    QStringList commandQueue;
    bool requestBusy = false;
    bool configQueried = false;
    StreamSplitter splitter;
};
