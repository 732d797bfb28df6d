#pragma once

#include "serialpack.h"

#include <QList>

#include <functional>

// Frame layout on the serial wire:
//   AA 55 | L (u32 big-endian, = payload + 2) | XOR(L bytes) | cmd | payload | XOR(all before)
// The decoder is a byte-driven step machine whose state survives between reads,
// so frames may arrive in any chunking.
class FrameCodec
{
public:
    using FrameHandler = std::function<void(uchar cmd, QByteArray payload)>;

    static QByteArray encode(uchar cmd, const QByteArray &payload);
    static QByteArray valuePayload(quint16 value); // low byte first
    static QByteArray encodeValue(uchar cmd, quint16 value);
    static SerialPack makeEntry(uchar cmd, const QByteArray &payload, ushort retry);

    // Completion rule for a received frame with a non-zero code: logs the payload,
    // clears bit 7 while a command is outstanding and drops the queue head when
    // the codes match and the head has gone out at least once (`headSent`).
    // Returns the code to deliver.
    static uchar acknowledge(uchar cmd, const QByteArray &payload, QList<SerialPack> &queue, bool headSent = true);

    // Feeds received bytes; calls onFrame for every valid frame, in order.
    void feed(const char *bytes, qsizetype size, const FrameHandler &onFrame);
    void feed(const QByteArray &bytes, const FrameHandler &onFrame)
    {
        feed(bytes.constData(), bytes.size(), onFrame);
    }
    void reset() { rx.step = 0; }
    const SerialPack &state() const { return rx; }

private:
    SerialPack rx;
};
