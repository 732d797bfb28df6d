/*
 * Builds and parses the module's serial frames. frame writes the header, the code, the payload and
 * a trailing XOR over everything before it. Reader keeps unconsumed bytes across feed calls and
 * scans them for AA 55. It checks the header XOR, the length bound and the trailing XOR before
 * passing each frame's code and payload to the callback.
 */
#include "modulewire.h"

namespace ModuleWire {

namespace {
constexpr int kHeadSize = 2 + 4 + 1; // AA 55, length, length check

uchar xorOf(const char *bytes, int size)
{
    uchar x = 0;
    for (int i = 0; i < size; ++i)
        x ^= uchar(bytes[i]);
    return x;
}
} // namespace

QByteArray frame(uchar code, const QByteArray &payload)
{
    // The length counts the code byte and the trailing check byte, so an empty payload gives 2.
    const quint32 length = quint32(payload.size()) + 2;
    QByteArray out;
    out.reserve(kHeadSize + 1 + payload.size() + 1);
    out.append(char(0xAA)).append(char(0x55));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((length >> shift) & 0xFF));
    // The header check covers only the four length bytes, not the AA 55 before them.
    out.append(char(xorOf(out.constData() + 2, 4)));
    out.append(char(code));
    out.append(payload);
    out.append(char(xorOf(out.constData(), out.size())));
    return out;
}

void Reader::feed(const char *bytes, int size, const Handler &onFrame)
{
    pending.append(bytes, size);
    // at marks how much of pending has been consumed; everything before it is removed when the
    // loop ends.
    int at = 0;
    for (;;) {
        const int start = pending.indexOf("\xAA\x55", at);
        if (start < 0) {
            // A trailing lone AA may be the first half of a marker split across chunks, so it is
            // kept for the next feed.
            at = pending.endsWith('\xAA') ? pending.size() - 1 : pending.size();
            break;
        }
        if (pending.size() - start < kHeadSize) {
            at = start;
            break;
        }
        const auto *p = reinterpret_cast<const uchar *>(pending.constData() + start);
        const quint32 length = quint32(p[2]) << 24 | quint32(p[3]) << 16 | quint32(p[4]) << 8 | p[5];
        // After a bad header, the scan resumes one byte past this marker, so a real frame starting
        // inside it is still found.
        if (uchar(p[2] ^ p[3] ^ p[4] ^ p[5]) != p[6] || length < 2 || length > quint32(kMaxPayload) + 2) {
            at = start + 1;
            continue;
        }
        const int total = kHeadSize + int(length);
        if (pending.size() - start < total) {
            at = start;
            break;
        }
        const char *f = pending.constData() + start;
        if (xorOf(f, total - 1) == uchar(f[total - 1]))
            onFrame(uchar(f[kHeadSize]), QByteArray(f + kHeadSize + 1, int(length) - 2));
        else
            at = start + 1;
        // After a good frame, at is still at or before start, so it jumps past the whole frame.
        if (at <= start)
            at = start + total;
    }
    pending.remove(0, at);
}

} // namespace ModuleWire
