/*
 * Runs the serial port, its send timer and the frame queue in a worker thread the constructor
 * creates and starts. Requests arrive as slots (SerialCtrl, sendData, sendArray) and go into
 * SendQueue. Each timer tick asks SendQueue which frame, if any, to write. Incoming bytes go
 * through FrameCodec, and each decoded frame passes SendQueue::acknowledge before leaving as
 * revicePack. A resource error or repeated read errors close the port and emit serialError, and
 * shutdown, also run by the destructor, tears down port and timer inside the worker thread before
 * stopping it.
 */
#include "serialrevice.h"
#include "commandset.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QTimer>

namespace {
// Period of tick; each tick writes at most one frame.
constexpr int kSendIntervalMs = 500;
constexpr qint32 kBaudRate = 1500000;
// A lost device can surface as repeated read failures instead of a resource
// error (a pseudo-terminal whose far end closed does this on Linux).
constexpr int kReadErrorsMeaningLost = 2;
} // namespace

// Port and timer get no parent so each can be moved to the worker thread; their signals then reach
// this object's slots inside that thread.
SerialRevice::SerialRevice()
    : QObject(nullptr)
{
    port = new QSerialPort();
    connect(port, &QSerialPort::readyRead, this, &SerialRevice::serialReadready);
    connect(port, &QSerialPort::errorOccurred, this, &SerialRevice::onPortError);

    sendTimer = new QTimer();
    connect(sendTimer, &QTimer::timeout, this, &SerialRevice::tick);

    workerThread = new QThread();
    workerThread->setObjectName(QStringLiteral("SerialRevice"));
    moveToThread(workerThread);
    port->moveToThread(workerThread);
    sendTimer->moveToThread(workerThread);
    workerThread->start();
}

SerialRevice::~SerialRevice()
{
    shutdown();
}

void SerialRevice::shutdown()
{
    if (!workerThread)
        return;
    if (workerThread->isRunning()) {
        // Port and timer belong to the worker thread, so they are closed and deleted there; the
        // call blocks until that is done and would deadlock if made from the worker thread itself.
        QMetaObject::invokeMethod(this, [this] { releaseInThread(); }, Qt::BlockingQueuedConnection);
        workerThread->quit();
        workerThread->wait();
    }
    delete workerThread;
    // Nulled so a second call, such as the destructor's after an explicit shutdown, returns at
    // once.
    workerThread = nullptr;
}

void SerialRevice::releaseInThread()
{
    sendTimer->stop();
    if (port->isOpen())
        port->close();
    delete sendTimer;
    sendTimer = nullptr;
    delete port;
    port = nullptr;
    // Hand ourselves back so the owner can delete us once the thread is gone.
    moveToThread(QCoreApplication::instance()->thread());
}

int SerialRevice::queuedCount()
{
    int n = 0;
    // Capturing n by reference works because the caller blocks until the lambda has run in the
    // worker thread.
    QMetaObject::invokeMethod(this, [this, &n] { n = sendQueue.size(); }, Qt::BlockingQueuedConnection);
    return n;
}

void SerialRevice::SerialCtrl(const QString &PoartName, int state)
{
    // Any nonzero state closes; closing a closed port or opening an open one does nothing.
    if (state != 0) {
        if (!port->isOpen())
            return;
        port->close();
        sendTimer->stop();
        sendQueue.portClosed();
        Q_EMIT serialState(1);
        return;
    }
    if (port->isOpen())
        return;
    port->setBaudRate(kBaudRate, QSerialPort::AllDirections);
    port->setDataBits(QSerialPort::Data8);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setPortName(PoartName);
    port->setDataTerminalReady(true);
    port->setRequestToSend(true);
    // On failure the timer stays stopped and no serialState is emitted.
    if (!port->open(QIODevice::ReadWrite)) {
        Q_EMIT openFailed(port->errorString());
        return;
    }
    sendQueue.portOpened(PoartName);
    // Drops any partial frame left over from an earlier connection.
    rxPack.reset();
    readErrorsInRow = 0;
    sendTimer->start(kSendIntervalMs);
    Q_EMIT serialState(0);
}

void SerialRevice::sendData(uchar cmd, ushort data, ushort retry)
{
    // Unlike sendArray, a value sent while the port is closed is dropped rather than queued.
    if (!port->isOpen())
        return;
    qDebug("sendData");
    sendQueue.append(FrameCodec::makeEntry(cmd, FrameCodec::valuePayload(data), retry), true);
}

void SerialRevice::sendArray(uchar cmd, const QByteArray &dataarray, ushort retry)
{
    qDebug("sendArray");
    sendQueue.append(FrameCodec::makeEntry(cmd, dataarray, retry), port->isOpen());
}

void SerialRevice::tick()
{
    const SendQueue::Transmission t = sendQueue.tick(port->isOpen());
    if (!t.write)
        return;
    if (t.cmd != Command::WifiCredentials) {
        QString text;
        // Three characters per byte, e.g. byte 0x0a logs as "0a ".
        text.reserve(t.frame.size() * 3);
        for (char b : t.frame)
            text += QStringLiteral("%1 ").arg(uchar(b), 2, 16, QLatin1Char('0'));
        qDebug().noquote() << text;
    }
    port->write(t.frame);
}

void SerialRevice::serialReadready()
{
    const QByteArray bytes = port->readAll();
    // Any data resets the count, so only read failures with no data between them add up to a lost
    // device.
    if (!bytes.isEmpty())
        readErrorsInRow = 0;
    // The callback runs once per complete frame, so one read can deliver none or several.
    rxPack.feed(bytes, [this](uchar cmd, QByteArray payload) { deliver(cmd, std::move(payload)); });
}

void SerialRevice::deliver(uchar cmd, QByteArray payload)
{
    // Code 0 is passed on without acknowledging; for other codes the code emitted is the one
    // acknowledge returns.
    if (cmd != 0)
        cmd = sendQueue.acknowledge(cmd, payload);
    Q_EMIT revicePack(cmd, payload);
}

void SerialRevice::onPortError(QSerialPort::SerialPortError error)
{
    // A resource error means loss at once; read errors count only on an open port and trigger loss
    // at kReadErrorsMeaningLost in a row; other errors are ignored.
    if (error == QSerialPort::ResourceError) {
        handleDeviceLost();
    } else if (error == QSerialPort::ReadError && port->isOpen()) {
        if (++readErrorsInRow >= kReadErrorsMeaningLost)
            handleDeviceLost();
    }
}

void SerialRevice::handleDeviceLost()
{
    if (!port->isOpen())
        return; // already handled: report a lost device once
    sendTimer->stop();
    port->close();
    // Clears the error so the port no longer reports it when it is opened again.
    port->clearError();
    sendQueue.portClosed();
    rxPack.reset();
    readErrorsInRow = 0;
    Q_EMIT serialError();
}
