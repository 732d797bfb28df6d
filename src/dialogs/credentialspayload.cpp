/*
 * Builds the credentials payload as two length-prefixed, zero-terminated fields in the local 8-bit
 * encoding.
 */
#include "credentialspayload.h"

namespace CredentialsPayload {

QByteArray encodeText(const QString &text)
{
    return text.toLocal8Bit();
}

bool fits(const QString &text)
{
    return encodeText(text).size() <= kMaxEncodedBytes;
}

static void appendField(QByteArray &out, const QString &text)
{
    // Longer text is cut to 254 bytes; "ab" becomes 03, 'a', 'b', 00.
    const QByteArray bytes = encodeText(text).left(kMaxEncodedBytes);
    out.append(char(quint8(bytes.size() + 1)));
    out.append(bytes);
    out.append('\0');
}

QByteArray build(const QString &ssid, const QString &password)
{
    QByteArray payload;
    appendField(payload, ssid);
    appendField(payload, password);
    return payload;
}

} // namespace CredentialsPayload
