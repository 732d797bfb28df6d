#pragma once

#include "serialpack.h"

#include <QList>
#include <QString>

// The serial link's outgoing commands: the head is written once per tick until
// the module answers with its code or its retry budget is spent. Frames that
// carry the Wi-Fi password never outlive the port they were meant for.
class SendQueue
{
public:
    struct Transmission
    {
        bool write = false;
        uchar cmd = 0;
        QByteArray frame;
    };

    void append(const SerialPack &entry, bool portOpen);
    // What this tick does: write the head (its budget shrinks by one), or drop
    // a spent head and write nothing, or nothing at all.
    Transmission tick(bool portOpen);
    // A received frame with a non-zero code; returns the code to deliver.
    uchar acknowledge(uchar cmd, const QByteArray &payload);

    void portClosed();
    void portOpened(const QString &portName);

    int size() const { return queue.size(); }
    bool isEmpty() const { return queue.isEmpty(); }
    const SerialPack &head() const { return queue.first(); }

private:
    int dropCredentials(const char *why);

    QList<SerialPack> queue;
    QString lastPort;
    // Whether the head has been written yet: an answer with its code that comes
    // before is a late duplicate for an earlier command and must not count.
    bool headSent = false;
};
