#pragma once

#include <QString>
#include <QStringList>

// How the external flashing tool is found, called and read. No process or
// widget here, so the rules can be checked directly.
namespace FlashCommand {

// The tool beside the program (esptool.exe on Windows; on Linux esptool beside
// the program, else esptool or esptool.py on PATH). Empty when none is found.
QString toolProgram(const QString &appDir);
QString firmwarePath(const QString &appDir);
// The device the tool must open for the port the list shows.
QString portLocation(const QString &portName);
QStringList arguments(const QString &port, const QString &appDir);
// Tool output as text: UTF-8 up to the first zero byte.
QString decodeOutput(const QByteArray &bytes);
// Percentage of the last progress line in text, or -1 when there is none.
int progressPercent(const QString &text);

} // namespace FlashCommand
