#pragma once

#include "behaviour.h"
#include "modulewire.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>

class ModuleState;
class PatternRenderer;
class QSocketNotifier;
class QTimer;

// The module's end of the serial line: a pseudo-terminal (or a given device).
// Everything it writes shares one line paced at 1,500,000 baud, first come
// first served: a reply queued while a picture is on the wire waits for it.
class SerialSide : public QObject
{
    Q_OBJECT
public:
    using Fault = Behaviour::Fault;

    SerialSide(ModuleState &state, PatternRenderer &renderer, const Behaviour &behaviour, QObject *parent = nullptr);
    ~SerialSide() override;
    // Opens a new pseudo-terminal, or the given device. Returns the program's path.
    QString open(const QString &device);

private:
    void onReadable();
    void onCommand(uchar cmd, const QByteArray &payload);
    void sendReply(const QByteArray &frame);
    void queue(const QByteArray &bytes);
    void pump();
    void sendPicture();
    void sendUnasked();

    ModuleState &state;
    PatternRenderer &renderer;
    Behaviour behaviour;
    int fd = -1;
    int slaveFd = -1;
    QSocketNotifier *readNotifier = nullptr;
    QTimer *pictureTimer = nullptr;
    QTimer *lineTimer = nullptr;
    QTimer *unaskedTimer = nullptr;
    ModuleWire::Reader decoder;
    QByteArray outgoing;   // bytes waiting for the line, in order
    QElapsedTimer lineClock;
    double lineCredit = 0; // bytes the line could have carried and did not
    qint64 lastPumpNs = 0;
    bool programSeen = false;
    int picturesSent = 0;
    QRandomGenerator dropDice{20261216};
};
