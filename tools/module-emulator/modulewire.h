#pragma once

#include <QByteArray>

#include <functional>

// The module's own side of the serial frame format, written apart from the
// program's codec so that a mistake made in one is caught by the other:
//   AA 55 | length (4 bytes, big-endian, payload + 2) | XOR of those 4 bytes |
//   code | payload | XOR of every byte before it
namespace ModuleWire {

QByteArray frame(uchar code, const QByteArray &payload);

// Reads frames out of any chunking of received bytes; frames with a bad check
// byte are dropped and reading starts over at the next AA 55.
class Reader
{
public:
    using Handler = std::function<void(uchar code, const QByteArray &payload)>;
    static constexpr int kMaxPayload = 16 * 1024 * 1024;

    void feed(const char *bytes, int size, const Handler &onFrame);

private:
    QByteArray pending;
};

} // namespace ModuleWire
