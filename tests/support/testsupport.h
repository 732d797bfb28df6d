#pragma once

#include "testbasics.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;
class SerialConnect;

// A private application directory for one test: system.ini, the photo folder
// and the flashing tool all land here.
class AppDirFixture
{
public:
    AppDirFixture();
    ~AppDirFixture();
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

// Closes modal dialogs as they appear, from a timer, until stopped.
// The callback sees each dialog first (to type into it, press a button, ...).
class ModalCloser
{
public:
    explicit ModalCloser(std::function<void(QWidget *)> onDialog = {});
    ~ModalCloser();
    int seen() const;

private:
    struct Private;
    Private *d;
};

// Every distinct text a widget shows, in order, sampled every 20 ms.
class TextRecorder
{
public:
    explicit TextRecorder(std::function<QString()> read);
    ~TextRecorder();
    const QStringList &texts() const;

private:
    struct Private;
    Private *d;
};

// The module's web ports as the tests serve them: unprivileged, so the suite
// runs as an ordinary user. use() points the Wi-Fi link at them.
namespace TestPorts {
constexpr quint16 command = 18080;
constexpr quint16 stream = 18081;
void use();
QStringList emulatorArgs();
}


// Picks a port in the serial panel's list (as if the system had listed it).
void selectSerialPort(SerialConnect *panel, const QString &path);
// Picks the port and presses connect; true once the worker reports it open.
bool openSerialPort(SerialConnect *panel, const QString &path);

