#pragma once

#include "modulewire.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

class ModuleState;
class PatternRenderer;
class QSocketNotifier;
class QTimer;

// The module's end of the serial line: a pseudo-terminal (or a given device),
// commands answered through the shared state, pictures as code-0 frames paced
// to the line rate.
class SerialSide : public QObject
{
    Q_OBJECT
public:
    enum class Fault { None, Silent, Garbage, Truncated, Stall };

    SerialSide(ModuleState &state, PatternRenderer &renderer, Fault fault, int fps, QObject *parent = nullptr);
    ~SerialSide() override;
    // Opens a new pseudo-terminal, or the given device. Returns the program's path.
    QString open(const QString &device);

private:
    void onReadable();
    void onWritable();
    void queue(const QByteArray &bytes);
    void sendPicture();

    ModuleState &state;
    PatternRenderer &renderer;
    Fault fault;
    int fd = -1;
    int slaveFd = -1;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    QTimer *pictureTimer = nullptr;
    ModuleWire::Reader decoder;
    QByteArray outgoing;
    QElapsedTimer lineClock;
    qint64 lineBusyUntilNs = 0;
    bool programSeen = false;
    int picturesSent = 0;
};
