#pragma once

#include "framecodec.h"
#include "sendqueue.h"
#include "serialpack.h"

#include <QList>
#include <QObject>
#include <QSerialPort>

class QThread;
class QTimer;

// Owns the serial port in a thread of its own: opens and closes it on request,
// frames and queues commands, transmits the queue head every 500 ms until the
// module acknowledges it or its retry budget is spent, and decodes replies.
class SerialRevice : public QObject
{
    Q_OBJECT
public:
    SerialRevice();
    ~SerialRevice() override;

    // Closes the port and ends the worker thread; call from the creating thread.
    void shutdown();

    // For tests: the queue as the worker thread sees it (blocking call).
    int queuedCount();

Q_SIGNALS:
    void revicePack(uchar cmd, QByteArray dataArray);
    void serialError();
    void serialState(int state);
    // The port could not be opened; `reason` in the system's words.
    void openFailed(const QString &reason);

public Q_SLOTS:
    void serialReadready();
    void SerialCtrl(const QString &PoartName, int state);
    void sendData(uchar cmd, ushort data, ushort retry = 10);
    void sendArray(uchar cmd, const QByteArray &dataarray, ushort retry = 10);

private:
    void tick();
    void onPortError(QSerialPort::SerialPortError error);
    void handleDeviceLost();
    void releaseInThread();
    void deliver(uchar cmd, QByteArray payload);

    QSerialPort *port;
    FrameCodec rxPack;
    QThread *workerThread;
    SendQueue sendQueue;
    QTimer *sendTimer;
    int readErrorsInRow = 0;
};
