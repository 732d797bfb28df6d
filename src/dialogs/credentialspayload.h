#pragma once

#include <QByteArray>
#include <QString>

// Builds the payload of the Wi-Fi credentials command:
//   L1, SSID bytes, 00, L2, password bytes, 00
// where each length byte is the encoded size plus one (the terminator).
namespace CredentialsPayload {

// Longest encoded text whose length byte (size + 1) still fits in one byte.
constexpr int kMaxEncodedBytes = 254;

// The module reads texts in the host's local 8-bit encoding.
QByteArray encodeText(const QString &text);
bool fits(const QString &text);
QByteArray build(const QString &ssid, const QString &password);

} // namespace CredentialsPayload
