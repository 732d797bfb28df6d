#pragma once

#include <QByteArray>

// The module's picture stream on port 81: one endless multipart response whose
// parts are JPEG pictures separated by a fixed boundary line.
namespace Multipart {

QByteArray boundaryLine();                   // "\r\n--<boundary>\r\n"
QByteArray responseHead();                   // status line and headers
QByteArray part(const QByteArray &jpeg);     // part headers, picture, boundary line

} // namespace Multipart
