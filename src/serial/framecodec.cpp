/*
 * Encodes command frames for the serial wire and decodes incoming bytes with a resumable step
 * machine kept in rx. feed() may receive a frame split over any number of calls, and it reports
 * each frame whose length check and trailing XOR both pass. The static helpers build send-queue
 * entries and apply the answer rule that removes the queue's head.
 */
#include "framecodec.h"

#include <QDebug>
#include <QLoggingCategory>

#include <cstring>

namespace {

constexpr uchar kHeader1 = 0xAA;
constexpr uchar kHeader2 = 0x55;
// Payload buffers grow as bytes arrive; this only caps the up-front reservation,
// so a bogus length cannot make us allocate megabytes before any data comes.
constexpr int kMaxReserve = 1 << 20;

// XORs eight bytes at a time into a 64-bit word, then folds that word's eight bytes together, and
// XORs the leftover tail in one byte at a time; because XOR ignores order, the result equals a
// byte-by-byte XOR whatever the machine's byte order.
uchar xorBytes(const char *p, qsizetype n)
{
    quint64 wide = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        wide ^= w;
    }
    uchar acc = 0;
    for (int shift = 0; shift < 64; shift += 8)
        acc ^= uchar(wide >> shift);
    for (; i < n; ++i)
        acc ^= uchar(p[i]);
    return acc;
}

} // namespace

QByteArray FrameCodec::encode(uchar cmd, const QByteArray &payload)
{
    // The length counts the command byte and the trailing checksum as well as the payload: a
    // 3-byte payload gives L = 5, sent as 00 00 00 05 with length check 05, in a 12-byte frame.
    const quint32 length = quint32(payload.size()) + 2;
    QByteArray frame;
    frame.reserve(payload.size() + 9);
    frame.append(char(kHeader1));
    frame.append(char(kHeader2));
    frame.append(char(length >> 24));
    frame.append(char((length >> 16) & 0xFF));
    frame.append(char((length >> 8) & 0xFF));
    frame.append(char(length & 0xFF));
    frame.append(char(xorBytes(frame.constData() + 2, 4)));
    frame.append(char(cmd));
    frame.append(payload);
    // The trailing checksum covers everything before it, both header bytes included.
    frame.append(char(xorBytes(frame.constData(), frame.size())));
    return frame;
}

QByteArray FrameCodec::valuePayload(quint16 value)
{
    QByteArray payload;
    payload.append(char(value & 0xFF));
    payload.append(char(value >> 8));
    return payload;
}

QByteArray FrameCodec::encodeValue(uchar cmd, quint16 value)
{
    return encode(cmd, valuePayload(value));
}

SerialPack FrameCodec::makeEntry(uchar cmd, const QByteArray &payload, ushort retry)
{
    SerialPack entry;
    entry.frame = encode(cmd, payload);
    entry.length = payload.size() + 2;
    // Byte 6 is the length check, after the two header bytes and the four length bytes.
    entry.lengthCheck = uchar(entry.frame.at(6));
    entry.cmd = cmd;
    entry.checksum = uchar(entry.frame.at(entry.frame.size() - 1));
    entry.retry = retry;
    return entry;
}

uchar FrameCodec::acknowledge(uchar cmd, const QByteArray &payload, QList<SerialPack> &queue, bool headSent)
{
    QString hex;
    hex.reserve(payload.size() * 3);
    for (char b : payload)
        hex += QStringLiteral(" %1").arg(uchar(b), 2, 16, QLatin1Char('0'));
    qDebug().noquote() << "data:" + hex;
    if (!queue.isEmpty()) {
        // Bit 7 is cleared only while something is queued; with an empty queue the code is
        // returned as received. For example, an answer 0x83 to a head queued as 0x03 removes that
        // head and returns 0x03.
        cmd &= 0x7F;
        if (cmd == queue.first().cmd && headSent)
            queue.removeFirst();
    }
    return cmd;
}

void FrameCodec::feed(const char *bytes, qsizetype size, const FrameHandler &onFrame)
{
    for (qsizetype i = 0; i < size; ++i) {
        const uchar b = uchar(bytes[i]);
        switch (rx.step) {
        case 0:
            if (b == kHeader1)
                rx.step = 1;
            break;
        case 1:
            rx.step = (b == kHeader2) ? 2 : 0;
            break;
        case 2:
            // A first length byte other than zero is refused, so only lengths below 2^24 are
            // accepted; because that byte is zero, it adds nothing to either XOR.
            if (b != 0x00) {
                rx.step = 0;
                break;
            }
            rx.checksum = 0xFF; // AA ^ 55, folded in up front
            rx.lengthCheck = 0;
            rx.length = 0;
            rx.count = 0;
            rx.step = 3;
            break;
        case 3:
            rx.checksum ^= b;
            rx.lengthCheck ^= b;
            // Big-endian: after 00 00 01 02 the length is 258.
            rx.length = rx.length * 256 + b;
            if (++rx.count == 3) {
                rx.count = 0;
                rx.step = 4;
            }
            break;
        case 4:
            rx.checksum ^= b;
            if (b != rx.lengthCheck) {
                qDebug("Length XOR Error");
                rx.step = 0;
            } else if (rx.length < 2) {
                // Too short to hold a command and a checksum: not a frame.
                qDebug("Length %d too short", rx.length);
                rx.step = 0;
            } else {
                qInfo("Length : %d", rx.length);
                rx.step = 5;
            }
            break;
        case 5:
            rx.checksum ^= b;
            rx.cmd = b;
            qInfo("CMD : %02X", b);
            // From here on, length counts only payload bytes.
            rx.length -= 2;
            rx.data.clear();
            rx.data.reserve(qMin(rx.length, kMaxReserve));
            rx.count = 0;
            rx.step = rx.length == 0 ? 7 : 6;
            break;
        case 6: {
            // Take the whole run of payload bytes at once: same result as one
            // byte at a time, without per-byte overhead on large pictures.
            const qsizetype take = qMin<qsizetype>(rx.length - rx.count, size - i);
            rx.data.append(bytes + i, int(take));
            rx.checksum ^= xorBytes(bytes + i, take);
            rx.count += int(take);
            // The loop's own increment supplies the last step over the taken run.
            i += take - 1;
            if (rx.count == rx.length)
                rx.step = 7;
            break;
        }
        case 7:
            rx.step = 0;
            if (b == rx.checksum) {
                // The payload is moved out and rx.data is left empty, so the handler owns the
                // bytes and the next frame starts from nothing.
                QByteArray payload = std::move(rx.data);
                rx.data = QByteArray();
                onFrame(rx.cmd, std::move(payload));
            } else {
                qDebug().noquote() << QStringLiteral("XOR Error") +
                                          QStringLiteral(" XOR:%1").arg(b, 2, 16, QLatin1Char('0'));
            }
            break;
        default:
            rx.step = 0;
            break;
        }
    }
}
