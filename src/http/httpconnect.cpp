#include "httpconnect.h"
#include "httpconnectform.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTimer>

namespace {
constexpr int kTickMs = 10;
constexpr uchar kCmdGetConfig = 29;
const char kAddressPattern[] =
    "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b";

quint16 commandPortInUse = 80;
quint16 streamPortInUse = 81;

QNetworkAccessManager *makeManager(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    // The module sits on the local network; no proxy can reach it.
    manager->setProxy(QNetworkProxy::NoProxy);
    return manager;
}
} // namespace

httpconnect::httpconnect(QWidget *parent)
    : QWidget(parent), ui(new HttpConnectForm)
{
    ui->setupUi(this);
    ui->le_ipInput->setValidator(
        new QRegExpValidator(QRegExp(QString::fromLatin1(kAddressPattern)), ui->le_ipInput));

    streamManager = makeManager(this);
    commandManager = makeManager(this);
    connect(commandManager, &QNetworkAccessManager::finished, this, &httpconnect::requestFinished);
    connect(streamManager, &QNetworkAccessManager::finished, this, [] { qDebug("finished"); });

    requestBusy = false;
    tickTimer = new QTimer(this);
    connect(tickTimer, &QTimer::timeout, this, &httpconnect::onTick);
    tickTimer->start(kTickMs);
}

httpconnect::~httpconnect()
{
    if (streamReply)
        streamReply->disconnect(this);
    delete ui;
}

void httpconnect::setPortsOverride(quint16 commandPort, quint16 streamPort)
{
    commandPortInUse = commandPort ? commandPort : 80;
    streamPortInUse = streamPort ? streamPort : 81;
}

QString httpconnect::address() const
{
    return ui->le_ipInput->text();
}

QString httpconnect::streamUrl() const
{
    return QStringLiteral("http://%1:%2").arg(address()).arg(streamPortInUse);
}

QString httpconnect::commandUrl(uchar cmd, short value) const
{
    return QStringLiteral("http://%1:%2/config?cmd=%3&value=%4")
        .arg(address()).arg(commandPortInUse).arg(uint(cmd)).arg(int(value));
}

void httpconnect::setDeviceAddress(const QString &address, bool connectNow)
{
    ui->le_ipInput->setText(address);
    if (connectNow) {
        retryCount = 0;
        connectTODevice();
    }
}

void httpconnect::setSsidText(const QString &text)
{
    ui->le_ssid->setText(text);
}

void httpconnect::stopStream()
{
    if (m_linkState == Streaming && streamReply)
        streamReply->close();
}

void httpconnect::on_bn_connect_pressed()
{
    qDebug() << m_linkState;
    if (m_linkState == Idle || m_linkState == Closed) {
        retryCount = 0;
        connectTODevice();
    } else if (streamReply) {
        streamReply->close();
    }
}

void httpconnect::connectTODevice()
{
    if (m_linkState == Streaming) {
        qDebug("Close");
        if (streamReply)
            streamReply->close();
        return;
    }
    const QString url = streamUrl();
    qDebug().noquote() << url;
    splitter.reset(); // bytes of an earlier stream never prefix a new one
    configQueried = false;
    streamReply = streamManager->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    m_linkState = Connecting;
    connect(streamReply, &QNetworkReply::readyRead, this, &httpconnect::doProcessReadyRead);
    connect(streamReply, &QNetworkReply::errorOccurred, this, &httpconnect::onStreamError);
    connect(streamReply, &QNetworkReply::finished, this, &httpconnect::onStreamFinished);
    ui->bn_connect->setText(QStringLiteral("close"));
    sendHttpData(kCmdGetConfig, 1); // not streaming yet: sent once data flows
}

void httpconnect::onStreamFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    qDebug("End");
    ui->bn_connect->setText(QStringLiteral("connect"));
    m_linkState = Closed;
    if (reply == streamReply)
        streamReply = nullptr;
    if (reply)
        reply->deleteLater();
}

void httpconnect::onStreamError(QNetworkReply::NetworkError code)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    qDebug() << "NetworkError" << (name ? name : "UnknownNetworkError");
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        qDebug().noquote() << QStringLiteral("远程服务器拒绝连接（服务器不接受请求）");
        break;
    case QNetworkReply::HostNotFoundError:
        qDebug().noquote() << QStringLiteral("找不到远程主机名（无效的主机名）");
        break;
    case QNetworkReply::TimeoutError:
        qDebug().noquote() << QStringLiteral("与远程服务器的连接超时");
        break;
    default:
        break;
    }
}

void httpconnect::abandonStream()
{
    if (!streamReply)
        return;
    streamReply->disconnect(this);
    streamReply->deleteLater();
    streamReply = nullptr;
}

void httpconnect::onTick()
{
    switch (m_linkState) {
    case Connecting:
    case Streaming: {
        if (m_linkState == Streaming)
            retryCount = 0;
        const int next = tickCount + 1;
        if (next > kExpiryTicks) {
            m_linkState = Retrying;
            tickCount = 0;
            abandonStream();
        } else {
            tickCount = quint16(next);
        }
        break;
    }
    case Retrying:
        retryCount += 1;
        if (retryCount > kMaxRetries) {
            qDebug("Retry Error");
            ui->bn_connect->setText(QStringLiteral("connect"));
            abandonStream();
            m_linkState = Closed;
        } else {
            qInfo("Retry Number:%d", retryCount);
            connectTODevice();
            m_linkState = Connecting;
        }
        break;
    default:
        break;
    }
}

void httpconnect::doProcessReadyRead()
{
    if (!streamReply)
        return;
    const QList<QByteArray> pictures = splitter.feed(streamReply->readAll());
    for (const QByteArray &picture : pictures)
        Q_EMIT sendImage(QImage::fromData(picture));
    m_linkState = Streaming;
    tickCount = 0;
    if (!configQueried) {
        configQueried = true;
        sendHttpData(kCmdGetConfig, 1);
    }
}

void httpconnect::sendHttpData(uchar cmd, short value)
{
    if (m_linkState != Streaming)
        return;
    qDebug("sendHttpData");
    commandQueue.append(commandUrl(cmd, value));
    qDebug() << requestBusy;
    if (!requestBusy) {
        issueCommand(commandQueue.first());
        requestBusy = true;
    }
}

void httpconnect::issueCommand(const QString &url)
{
    qDebug().noquote() << url;
    commandManager->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
}

void httpconnect::requestFinished(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "Failed: " + reply->errorString();
    } else {
        const QByteArray body = reply->readAll();
        qDebug() << body;
        const uchar code = body.isEmpty() ? 0 : uchar(body.at(0)) & 0x7F;
        Q_EMIT sendArray(code, body.mid(1));
    }
    reply->deleteLater();

    if (commandQueue.isEmpty()) {
        requestBusy = false;
        return;
    }
    commandQueue.removeFirst();
    if (commandQueue.isEmpty())
        requestBusy = false;
    else
        issueCommand(commandQueue.first());
}
