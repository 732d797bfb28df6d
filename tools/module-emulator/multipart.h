#pragma once

#include "behaviour.h"

#include <QByteArray>

// The module's picture stream on port 81: one endless multipart response whose
// parts are JPEG pictures separated by a fixed boundary line.
namespace Multipart {

QByteArray boundaryLine();                   // "\r\n--<boundary>\r\n"
QByteArray responseHead();                   // status line and headers
// Part headers, picture, boundary line; the headers as the given module writes them.
QByteArray part(const QByteArray &jpeg, Behaviour::PartStyle style = Behaviour::PartStyle::Standard, int number = 0);

} // namespace Multipart
