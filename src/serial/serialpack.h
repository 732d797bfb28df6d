#pragma once

#include <QByteArray>

// One record type for both roles on the serial link: the receiver's working
// state while a frame is decoded, and an entry of the send queue.
struct SerialPack
{
    QByteArray frame;       // queue entry: the complete frame bytes
    int step = 0;           // receiver: decoding step 0..7
    int length = 0;         // receiver: L being assembled, later the payload size
    uchar lengthCheck = 0;
    uchar cmd = 0;
    uchar checksum = 0;
    QByteArray data;        // receiver: payload collected so far
    int count = 0;          // receiver: bytes collected in the current step
    ushort retry = 0;       // queue entry: transmissions still allowed
};
