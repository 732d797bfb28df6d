/*
 * Builds the external flashing tool's command line and reads its output, all as plain functions
 * over paths, port names and text, so nothing here starts a process or touches a widget.
 */
#include "flashcommand.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStandardPaths>

namespace FlashCommand {

QString toolProgram(const QString &appDir)
{
#ifdef Q_OS_WIN
    // On Windows the path is returned without checking that the file exists, so a missing tool
    // only surfaces when the process fails to start.
    return appDir + QStringLiteral("/esptool.exe");
#else
    const QString beside = appDir + QStringLiteral("/esptool");
    if (QFileInfo(beside).isFile())
        return beside;
    for (const QString &name : {QStringLiteral("esptool"), QStringLiteral("esptool.py")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
#endif
}

QString firmwarePath(const QString &appDir)
{
    return appDir + QStringLiteral("/firmware.bin");
}

QString portLocation(const QString &portName)
{
#ifdef Q_OS_WIN
    return portName;
#else
    // A full path is already a device path and passes through unchanged.
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    const QString location = QSerialPortInfo(portName).systemLocation();
    // Same rule the serial library applies to a short name it cannot look up.
    return location.isEmpty() ? QStringLiteral("/dev/") + portName : location;
#endif
}

QStringList arguments(const QString &port, const QString &appDir)
{
    return {QStringLiteral("-p"), port, QStringLiteral("-b 1500000"), QStringLiteral("write_flash"),
            QStringLiteral("0x1000"), firmwarePath(appDir)};
}

QString decodeOutput(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    // Bytes after the first zero are dropped: "12%\0xyz" decodes to "12%".
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

int progressPercent(const QString &text)
{
    // The greedy first group, with dot matching newlines, stretches the match to the last "(N %)"
    // in the text, so a chunk holding "(10 %)" and then "(20 %)" yields 20.
    static const QRegularExpression pattern(
        QStringLiteral("Writing at 0x(.*)\\.\\.\\.\\s\\((\\d+)\\s\\%\\)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(text);
    return m.hasMatch() ? m.captured(2).toInt() : -1;
}

} // namespace FlashCommand
