/*
 * Drives the Wi-Fi link panel: startStream opens one StreamConnection, whose body bytes
 * StreamSplitter cuts into pictures that are emitted as sendPicture and, while something listens,
 * decoded into sendImage. m_linkState moves from Idle or Closed to Connecting and then to
 * Streaming on the first data, and a single-shot timer, re-armed from StreamWatchdog after each
 * start and tick, decides expiry, reconnection or giving up. Commands go through a queue whose
 * head alone is in flight; requestFinished pops it, obeys only a reply whose first byte matches
 * the asked code, emits sendArray and issues the next. The ports are file-level statics shared by
 * every instance.
 */
#include "httpconnect.h"
#include "httpconnectform.h"
#include "commandset.h"
#include "picturedecoder.h"
#include "streamconnection.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTimer>

namespace {
// Four dot-separated decimal octets of 0 to 255 between word boundaries; it only guards typing in
// the line edit, while setDeviceAddress checks with isHostAddress instead.
const char kAddressPattern[] =
    "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b";

// Shared by every httpconnect, since setPortsOverride is static; 80 and 81 are the module's own
// ports.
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

    commandManager = makeManager(this);
    connect(commandManager, &QNetworkAccessManager::finished, this, &httpconnect::requestFinished);

    requestBusy = false;
    // Armed for the moment the watchdog's next decision can fall due, not
    // ticking: an idle or healthy link costs no wake-ups.
    tickTimer = new QTimer(this);
    tickTimer->setSingleShot(true);
    tickTimer->setTimerType(Qt::PreciseTimer);
    connect(tickTimer, &QTimer::timeout, this, &httpconnect::onTick);
    // clock is started only here, so every time handed to the watchdog shares one origin.
    clock.start();
}

httpconnect::~httpconnect()
{
    // Cutting the stream's connections to this object keeps anything it emits while being torn
    // down with the panel away from this panel's slots.
    if (streamReply)
        streamReply->disconnect(this);
    delete ui;
}

void httpconnect::setPortsOverride(quint16 commandPort, quint16 streamPort)
{
    // Zero selects the module's default: setPortsOverride(8080, 0) gives command port 8080 and
    // stream port 81.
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

bool httpconnect::isHostAddress(const QString &text)
{
    // An IPv4 literal or a host name: nothing that could add a port, a path, a
    // query or a fragment to the URLs built from it.
    static const QRegExp host(QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,62}[A-Za-z0-9])?"
                                             "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}[A-Za-z0-9])?)*"));
    return text.size() <= 253 && host.exactMatch(text);
}

void httpconnect::setDeviceAddress(const QString &address, bool connectNow)
{
    if (!isHostAddress(address)) {
        qInfo().noquote() << "module address refused (not a host):" << address.left(80);
        // Clearing the field means no URL is built from the previous address either.
        ui->le_ipInput->clear();
        return;
    }
    // Compared before setText overwrites the field.
    const bool sameAddress = address == this->address();
    ui->le_ipInput->setText(address);
    if (!connectNow)
        return;
    // In Idle, Retrying or Closed there is no live reply to keep, so startStream below simply
    // begins afresh.
    if (m_linkState == Streaming || m_linkState == Connecting) {
        if (sameAddress && streamReply)
            return; // already streaming (or about to) from there
        abandonStream(); // another module: leave the old stream without closing the link
    }
    // Earlier failures no longer count towards kMaxRetries for this new attempt.
    watchdog.resetRetries();
    startStream();
}

void httpconnect::setSsidText(const QString &text)
{
    ui->le_ssid->setText(text);
}

void httpconnect::stopStream()
{
    // close() makes the reply emit finished at once, so onStreamFinished sets Closed and emits
    // streamEnded; while Connecting nothing happens.
    if (m_linkState == Streaming && streamReply)
        streamReply->close();
}

void httpconnect::on_bn_connect_pressed()
{
    qDebug() << m_linkState;
    // The button toggles: from Idle or Closed it starts a fresh attempt, otherwise it closes the
    // reply, which leads to onStreamFinished; in Retrying there is no reply and the press does
    // nothing.
    if (m_linkState == Idle || m_linkState == Closed) {
        watchdog.resetRetries();
        connectTODevice();
    } else if (streamReply) {
        streamReply->close();
    }
}

void httpconnect::connectTODevice()
{
    // The watchdog's Reconnect step also comes here; while Streaming this closes instead of
    // reconnecting.
    if (m_linkState == Streaming) {
        qDebug("Close");
        if (streamReply)
            streamReply->close();
        return;
    }
    startStream();
}

void httpconnect::startStream()
{
    abandonStream(); // at most one stream reply: an attempt still pending is dropped
    const QString url = streamUrl();
    qDebug().noquote() << url;
    splitter.reset(); // bytes of an earlier stream never prefix a new one
    configQueried = false;
    // Parented to the panel, so a reply that never finishes is still freed with it.
    streamReply = new StreamConnection(this);
    // Every stream that ends says so, also one abandoned.
    connect(streamReply, &StreamConnection::finished, streamReply, [] { qDebug("finished"); });
    streamReply->setReadBufferSize(kStreamReadBuffer);
    m_linkState = Connecting;
    // The attempt is timed from now, and armWatchdog schedules the timer for the Connecting phase.
    watchdog.attemptStarted(clock.elapsed());
    armWatchdog();
    // These three connections are the ones abandonStream cuts with disconnect(this); the logging
    // one above uses the reply itself as context and stays.
    connect(streamReply, &StreamConnection::readyRead, this, &httpconnect::doProcessReadyRead);
    connect(streamReply, &StreamConnection::errorOccurred, this, &httpconnect::onStreamError);
    connect(streamReply, &StreamConnection::finished, this, &httpconnect::onStreamFinished);
    streamReply->get(QUrl(url, QUrl::TolerantMode));
    ui->bn_connect->setText(QStringLiteral("close"));
    sendHttpData(Command::GetConfig, 1); // not streaming yet: sent once data flows
}

void httpconnect::onStreamFinished()
{
    // Only the current reply clears streamReply; the reply is freed later because it is still
    // emitting.
    auto *reply = qobject_cast<StreamConnection *>(sender());
    qDebug("End");
    ui->bn_connect->setText(QStringLiteral("connect"));
    m_linkState = Closed;
    if (reply == streamReply)
        streamReply = nullptr;
    if (reply)
        reply->deleteLater();
    Q_EMIT streamEnded();
}

void httpconnect::onStreamError(QNetworkReply::NetworkError code)
{
    // valueToKey gives null for a code outside the enum, hence the fallback name.
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    qDebug() << "NetworkError" << (name ? name : "UnknownNetworkError");
    // Three common causes get an extra log line.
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
    // Does nothing without a stream, so startStream can call it unconditionally.
    if (!streamReply)
        return;
    // Disconnecting first keeps what the reply emits from here on away from this object's slots,
    // so no state change or streamEnded follows.
    streamReply->disconnect(this);
    streamReply->abort();
    streamReply->deleteLater();
    streamReply = nullptr;
}

StreamWatchdog::Phase httpconnect::watchdogPhase() const
{
    // Idle and Closed both map to Other.
    switch (m_linkState) {
    case Connecting: return StreamWatchdog::Phase::Connecting;
    case Streaming: return StreamWatchdog::Phase::Streaming;
    case Retrying: return StreamWatchdog::Phase::Retrying;
    default: return StreamWatchdog::Phase::Other;
    }
}

void httpconnect::armWatchdog()
{
    // A negative delay means the watchdog has nothing to decide in this phase, so the timer is
    // stopped rather than armed.
    const qint64 in = watchdog.nextCheckIn(watchdogPhase(), clock.elapsed());
    if (in < 0)
        tickTimer->stop();
    else
        tickTimer->start(int(in));
}

void httpconnect::onTick()
{
    switch (watchdog.check(watchdogPhase(), clock.elapsed())) {
    case StreamWatchdog::Step::Nothing:
        break;
    case StreamWatchdog::Step::Expired:
        // The silent stream is dropped without passing through onStreamFinished, so no streamEnded
        // is emitted; the Retrying phase lets the watchdog choose the next step.
        m_linkState = Retrying;
        abandonStream();
        break;
    case StreamWatchdog::Step::Reconnect:
        qInfo("Retry Number:%d", watchdog.retries());
        // With the state Retrying this reaches startStream, which opens the new reply and re-arms
        // the watchdog for it.
        connectTODevice();
        m_linkState = Connecting;
        break;
    case StreamWatchdog::Step::GiveUp:
        qDebug("Retry Error");
        // Ends as onStreamFinished would, with the button reset, Closed and streamEnded, but the
        // reply is dropped rather than closed.
        ui->bn_connect->setText(QStringLiteral("connect"));
        abandonStream();
        m_linkState = Closed;
        Q_EMIT streamEnded();
        break;
    }
    // Re-armed after every step with the phase just set.
    armWatchdog();
}

void httpconnect::doProcessReadyRead()
{
    if (!streamReply)
        return;
    // splitter keeps incomplete picture bytes between calls, so a picture split across reads is
    // returned once it is whole.
    const QList<QByteArray> pictures = splitter.feed(streamReply->readAll());
    const qint64 now = clock.elapsed();
    // The first data of an attempt marks the stream as started for the watchdog; later reads only
    // refresh its byte and picture times.
    if (m_linkState != Streaming)
        watchdog.streamStarted(now);
    watchdog.bytesArrived(now);
    if (!pictures.isEmpty())
        watchdog.pictureArrived(now);
    // Decoding is skipped when nothing is connected to sendImage.
    const bool decodeHere = isSignalConnected(QMetaMethod::fromSignal(&httpconnect::sendImage));
    for (const QByteArray &picture : pictures) {
        Q_EMIT sendPicture(picture);
        if (decodeHere)
            Q_EMIT sendImage(PictureDecoder::decode(picture));
    }
    // Streaming is set only after the first data, so the GetConfig tried in startStream was
    // dropped by sendHttpData and goes out here instead, once per stream thanks to configQueried.
    m_linkState = Streaming;
    if (!configQueried) {
        configQueried = true;
        sendHttpData(Command::GetConfig, 1);
    }
}

void httpconnect::sendHttpData(uchar cmd, short value)
{
    // Commands are dropped, not queued, while no stream is flowing.
    if (m_linkState != Streaming)
        return;
    qDebug("sendHttpData");
    enqueue(cmd, commandUrl(cmd, value));
    qDebug() << requestBusy;
    if (!requestBusy)
        issueHead();
}

void httpconnect::enqueue(uchar cmd, const QString &url)
{
    // While a request is busy, index 0 is in flight and must stay, so merging and eviction look
    // only at the entries behind it.
    const int firstWaiting = requestBusy ? 1 : 0;
    for (int i = firstWaiting; i < commandQueue.size(); ++i) {
        // Queuing cmd 7 with value 10 and then 12 before the first goes out rewrites the waiting
        // entry's URL, so only value 12 is sent.
        if (commandQueue[i].cmd == cmd) {
            commandQueue[i].url = url; // only the newest value of a waiting command matters
            return;
        }
    }
    // When full, the oldest waiting command is evicted: with 32 waiting behind one in flight, a
    // new command drops index 1.
    if (commandQueue.size() - firstWaiting >= kMaxQueuedCommands) {
        qInfo("command queue full: command %d dropped", commandQueue.at(firstWaiting).cmd);
        commandQueue.removeAt(firstWaiting);
    }
    commandQueue.append({cmd, url});
}

void httpconnect::issueHead()
{
    // The queue must not be empty; the head stays queued until requestFinished removes it.
    const QString &url = commandQueue.first().url;
    qDebug().noquote() << url;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // A stalled transfer ends with OperationCanceledError, which requestFinished logs as no
    // answer.
    request.setTransferTimeout(kCommandTimeoutMs);
    commandReply = commandManager->get(request);
    requestBusy = true;
    // The reply is captured so the check stays bound to this request; the property marks the abort
    // so requestFinished does not log it again.
    connect(commandReply, &QNetworkReply::downloadProgress, this, [this, reply = commandReply](qint64 received, qint64) {
        if (received > kMaxReplyBytes && reply->isRunning()) {
            qInfo("command reply over %d bytes: aborted", kMaxReplyBytes);
            reply->setProperty("oversized", true);
            reply->abort();
        }
    });
}

void httpconnect::requestFinished(QNetworkReply *reply)
{
    // Freed later in every case, including replies that are no longer current.
    reply->deleteLater();
    if (reply != commandReply)
        return; // not the request in flight (its queue was already moved on)
    commandReply = nullptr;
    // asked is the head's code, the command this reply answers, or 0 if the queue is empty.
    const uchar asked = commandQueue.isEmpty() ? 0 : commandQueue.first().cmd;
    if (reply->property("oversized").toBool()) {
        // logged when it was cut off
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        qInfo("command %d: no answer within %d ms, skipped", asked, kCommandTimeoutMs);
    } else if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "Failed: " + reply->errorString();
    } else {
        const QByteArray body = reply->read(kMaxReplyBytes);
        qDebug() << body;
        // The low 7 bits of the first byte are the code and the rest is the payload: a body of
        // 0x85 followed by AB gives code 5 and data AB.
        const uchar code = body.isEmpty() ? 0 : uchar(body.at(0)) & 0x7F;
        // Only the answer to what was asked is obeyed: a reply carrying another
        // code could otherwise rewrite the address or open dialogs at will.
        if (code == asked)
            Q_EMIT sendArray(code, body.mid(1));
        else
            qInfo("reply code %d to command %d ignored", code, asked);
    }

    // The head is popped whatever the outcome, so a failed command is not retried and the next one
    // goes out.
    if (!commandQueue.isEmpty())
        commandQueue.removeFirst();
    requestBusy = false;
    if (!commandQueue.isEmpty())
        issueHead();
}
