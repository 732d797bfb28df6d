/*
 * Holds outgoing frames in order: tick() writes the head while its retry budget lasts,
 * acknowledge() removes it on a matching answer, and port events drop entries that must not reach
 * another device. headSent records whether the current head has been written yet.
 */
#include "sendqueue.h"
#include "commandset.h"
#include "framecodec.h"

#include <QDebug>

void SendQueue::append(const SerialPack &entry, bool portOpen)
{
    if (!portOpen && entry.cmd == Command::WifiCredentials) {
        qInfo("Wi-Fi credentials not queued: the serial port is closed");
        return;
    }
    queue.append(entry);
}

SendQueue::Transmission SendQueue::tick(bool portOpen)
{
    if (queue.isEmpty())
        return {};
    SerialPack &first = queue.first();
    // A spent head is removed on a later tick, without a write: with retry 3 the frame is written
    // on three ticks and the fourth tick removes it.
    if (first.retry == 0) {
        queue.removeFirst();
        headSent = false;
        return {};
    }
    // While the port is closed, the head keeps its budget and waits.
    if (!portOpen)
        return {};
    first.retry -= 1;
    headSent = true;
    return {true, first.cmd, first.frame};
}

uchar SendQueue::acknowledge(uchar cmd, const QByteArray &payload)
{
    const int before = queue.size();
    const uchar delivered = FrameCodec::acknowledge(cmd, payload, queue, headSent);
    // A shorter queue means a new head, which has not been written yet.
    if (queue.size() != before)
        headSent = false;
    return delivered;
}

int SendQueue::dropCredentials(const char *why)
{
    const int before = queue.size();
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [](const SerialPack &p) { return p.cmd == Command::WifiCredentials; }),
                queue.end());
    const int dropped = before - queue.size();
    if (dropped > 0)
        headSent = false; // conservatively: the new head has not gone out
    if (dropped > 0)
        qInfo("Wi-Fi credentials dropped unacknowledged: %s", why);
    return dropped;
}

void SendQueue::portClosed()
{
    dropCredentials("the serial port closed");
}

void SendQueue::portOpened(const QString &portName)
{
    // The first open, or reopening the same port, keeps the queue.
    if (!lastPort.isEmpty() && portName != lastPort && !queue.isEmpty()) {
        qInfo("%d queued commands dropped: they were meant for %s", int(queue.size()), qPrintable(lastPort));
        queue.clear();
        headSent = false;
    }
    lastPort = portName;
}
