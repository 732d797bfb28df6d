/*
 * Drives the serial panel: button actions go out as signals to a worker that owns the port, and
 * the worker's state reports become button text and portClosed. Received frames are handed on, and
 * pictures are decoded only when someone listens for images. The firmware tool runs as a QProcess;
 * when the chosen port is the one held open, flashAfterClose defers the tool until the worker
 * reports the port closed. A timer shows a spinner until the tool prints its first progress line.
 */
#include "serialconnect.h"
#include "apppaths.h"
#include "clickedcombobox.h"
#include "commandset.h"
#include "picturedecoder.h"
#include "flashcommand.h"
#include "messageboxdialog.h"
#include "nofocusframedelegate.h"
#include "serialconnectform.h"
#include "serialrevice.h"
#include "wificonfigdialog.h"

#include <QDebug>
#include <QListWidget>
#include <QMetaMethod>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTimer>

namespace {

constexpr int kWaitStepMs = 500;
constexpr int kStartTimeoutMs = 30000;

// The JPEG decoder reports a cut-short picture only through a warning, so a
// message handler listens while one picture is decoded. It judges only the
// decoding thread's own messages and passes every other one on, so another
// thread's log line can neither hide nor fake a failure.
thread_local bool decodingHere = false;
// Thread-local, so a failure seen while one thread decodes cannot mark another thread's picture.
thread_local bool decodeFailed = false;
QtMessageHandler handlerBefore = nullptr;
// Serialises installing and restoring the handler, so a second decode cannot overwrite
// handlerBefore before the first one restores it.
QMutex handlerMutex;

void imageWarningHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (decodingHere && type == QtWarningMsg) {
        if (message.contains(QLatin1String("premature"), Qt::CaseInsensitive))
            decodeFailed = true;
        // Any warning during decoding is swallowed, whether it signals failure or not; all other
        // messages go to the previous handler, or to Qt's default output when there was none.
        return;
    }
    if (handlerBefore)
        handlerBefore(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

SerialConnect::SerialConnect(QWidget *parent)
    : QWidget(parent), ui(new SerialConnectForm)
{
    ui->setupUi(this);

    auto *portList = new QListWidget(this);
    portList->setItemDelegate(new NoFocusFrameDelegate(this));
    // The combo box shows its items through the list widget, so they are drawn by the given
    // delegate.
    ui->cb_serial->setModel(portList->model());
    ui->cb_serial->setView(portList);
    // A direct connection rebuilds the port list inside the click's emission, rather than later
    // from the event queue.
    connect(ui->cb_serial, &ClickedComboBox::clicked, this, &SerialConnect::refreshPorts,
            Qt::DirectConnection);
    refreshPorts();

    flashProcess = new QProcess(this);
    waitTimer = new QTimer(this);
    connect(flashProcess, &QProcess::readyReadStandardOutput, this, &SerialConnect::onFlashOutput);
    connect(flashProcess, &QProcess::readyReadStandardError, this, &SerialConnect::onFlashErrorOutput);
    connect(flashProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus) { onFlashFinished(exitCode); });
    connect(waitTimer, &QTimer::timeout, this, &SerialConnect::onWaitTick);

    // Created without a parent; the destructor shuts it down and deletes it.
    worker = new SerialRevice();
    connect(this, &SerialConnect::SerialCtrl, worker, &SerialRevice::SerialCtrl);
    connect(this, &SerialConnect::sendDataToDevice, worker, &SerialRevice::sendData);
    connect(this, &SerialConnect::sendArrayToDevice, worker, &SerialRevice::sendArray);
    connect(worker, &SerialRevice::revicePack, this, &SerialConnect::revicePack);
    connect(worker, &SerialRevice::serialState, this, &SerialConnect::onSerialState);
    connect(worker, &SerialRevice::serialError, this, &SerialConnect::onSerialError);
}

SerialConnect::~SerialConnect()
{
    // Close the port and end the worker thread before the panel goes away.
    worker->shutdown();
    delete worker;
    delete ui;
}

void SerialConnect::refreshPorts()
{
    ui->cb_serial->clear();
    const auto ports = QSerialPortInfo::availablePorts();
    if (ports.isEmpty()) {
        // With no ports, a single placeholder item stands in, and currentText() then returns it.
        ui->cb_serial->addItem(QStringLiteral("无串口"));
        return;
    }
    for (const QSerialPortInfo &info : ports) {
        ui->cb_serial->addItem(info.portName());
        ui->cb_serial->setCurrentIndex(0);
    }
}

void SerialConnect::on_bn_connect_pressed()
{
    const QString name = ui->cb_serial->currentText();
    // The name is recorded only when opening, so openPortName names the port being held for as
    // long as it is open.
    if (!serialOpen)
        openPortName = name;
    // 0 asks the worker to open the named port, 1 asks it to close it.
    Q_EMIT SerialCtrl(name, serialOpen ? 1 : 0);
}

void SerialConnect::openPort(const QString &name)
{
    // Does nothing while a port is open; a name missing from the list is added first.
    if (serialOpen)
        return;
    int index = ui->cb_serial->findText(name);
    if (index < 0) {
        ui->cb_serial->addItem(name);
        index = ui->cb_serial->count() - 1;
    }
    ui->cb_serial->setCurrentIndex(index);
    on_bn_connect_pressed();
}

void SerialConnect::onSerialState(int state)
{
    // State 0 means the port opened; the module is then asked for its configuration and its mode.
    if (state == 0) {
        ui->bn_connect->setText(QStringLiteral("close"));
        serialOpen = true;
        Q_EMIT sendSerialConnecting();
        Q_EMIT sendDataToDevice(Command::GetConfig, 0, Command::Retry::Normal);
        Q_EMIT sendDataToDevice(Command::GetMode, 0, Command::Retry::Normal);
        return;
    }
    ui->bn_connect->setText(QStringLiteral("connect"));
    const bool wasOpen = serialOpen;
    serialOpen = false;
    // portClosed is emitted only on a change from open to closed, so repeated close reports do not
    // repeat it.
    if (wasOpen)
        Q_EMIT portClosed();
    // A flash requested while the port was held starts here, once the close has been reported.
    if (flashAfterClose) {
        flashAfterClose = false;
        startFlashTool();
    }
}

void SerialConnect::onSerialError()
{
    ui->bn_connect->setText(QStringLiteral("connect"));
    const bool wasOpen = serialOpen;
    serialOpen = false;
    flashAfterClose = false; // the device is gone: a later close must not start the tool
    if (wasOpen)
        Q_EMIT portClosed();
    auto *box = new MessageBoxDialog(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->showError(QStringLiteral("Serial Error"), QStringLiteral("Serial Error \n Error Code 000"), true);
}

void SerialConnect::revicePack(uchar cmd, const QByteArray &dataArray)
{
    if (cmd != 0) {
        Q_EMIT sendArray(cmd, dataArray);
        return;
    }
    Q_EMIT sendPicture(dataArray);
    // Decoding is skipped when nothing is connected to sendImage, so the raw picture then costs
    // only the sendPicture emission.
    if (!isSignalConnected(QMetaMethod::fromSignal(&SerialConnect::sendImage)))
        return;
    const QImage image = decodePicture(dataArray);
    if (!image.isNull())
        Q_EMIT sendImage(image);
}

QImage SerialConnect::decodePicture(const QByteArray &jpeg)
{
    QImage image;
    {
        QMutexLocker lock(&handlerMutex);
        decodingHere = true;
        decodeFailed = false;
        handlerBefore = qInstallMessageHandler(imageWarningHandler);
        image = PictureDecoder::decode(jpeg);
        // Restored before the lock is released, so the next decode installs over the original
        // handler.
        qInstallMessageHandler(handlerBefore);
        decodingHere = false;
    }
    // decodeFailed is read after unlocking; because it is thread-local, no other decode can change
    // it.
    return decodeFailed ? QImage() : image;
}

// Returns whether credentials were sent; false when the dialog gave none.
bool SerialConnect::configureWifi()
{
    auto *dialog = new wifiConfigDialog(nullptr);
    const QByteArray payload = dialog->getCredentials();
    delete dialog;
    if (payload.isEmpty())
        return false; // an empty payload would only make the module ask again
    Q_EMIT sendArrayToDevice(Command::WifiCredentials, payload, Command::Retry::Normal);
    return true;
}

void SerialConnect::on_bn_setting_pressed()
{
    auto *dialog = new wifiConfigDialog(nullptr);
    const QByteArray payload = dialog->getCredentials();
    delete dialog;
    if (payload.isEmpty())
        return;
    Q_EMIT sendArrayToDevice(Command::WifiCredentials, payload, Command::Retry::Normal);
    // Emitted after the credentials, so the SSID query follows them to the worker.
    Q_EMIT sendDataToDevice(Command::GetSsid, 0, Command::Retry::Normal);
}

void SerialConnect::on_bn_getIP_pressed()
{
    Q_EMIT sendDataToDevice(Command::WifiStatus, 0, Command::Retry::Normal);
}

// --- firmware flashing -------------------------------------------------------

void SerialConnect::on_bn_connect_3_pressed()
{
    // The tool cannot open a port our own link holds: release it first and
    // start the tool once the worker reports it closed.
    if (serialOpen && ui->cb_serial->currentText() == openPortName) {
        flashAfterClose = true;
        Q_EMIT SerialCtrl(openPortName, 1);
        return;
    }
    // A closed port, or a port other than the held one, leaves nothing to release.
    startFlashTool();
}

void SerialConnect::startFlashTool()
{
    const QString appDir = AppPaths::applicationDir();
    const QString port = FlashCommand::portLocation(ui->cb_serial->currentText());
    const QStringList args = FlashCommand::arguments(port, appDir);
    qDebug() << args;
    const QString program = FlashCommand::toolProgram(appDir);
    if (program.isEmpty()) {
        reportFlashStartFailure(QStringLiteral("flashing tool not found"));
        return;
    }
    flashProcess->start(program, args, QIODevice::ReadWrite);
    // Blocks for up to 30 s; a process still starting after that counts as started, and only
    // NotRunning counts as a failure.
    if (!flashProcess->waitForStarted(kStartTimeoutMs) && flashProcess->state() == QProcess::NotRunning) {
        reportFlashStartFailure(flashProcess->errorString());
        return;
    }
    // The spinner runs until the first progress line or the end of the process.
    waitTimer->start(kWaitStepMs);
    waitTicks = 0;
}

void SerialConnect::reportFlashStartFailure(const QString &reason)
{
    qInfo().noquote() << "flashing tool failed to start:" << reason;
    waitTimer->stop();
    ui->bn_connect_3->setText(QStringLiteral("burner"));
    showBurnerMessage(QStringLiteral("Download faild\n") + reason);
}

void SerialConnect::onWaitTick()
{
    static const QChar spinner[] = {QLatin1Char('-'), QLatin1Char('\\'), QLatin1Char('|'),
                                    QLatin1Char('/')};
    ++waitTicks;
    // Cycles through four characters; the first tick shows the second one, because waitTicks is
    // already 1 by then.
    ui->bn_connect_3->setText(QStringLiteral("Wating\n") + spinner[waitTicks % 4]);
}

void SerialConnect::onFlashOutput()
{
    const QString text = FlashCommand::decodeOutput(flashProcess->readAllStandardOutput());
    qDebug().noquote() << text;
    const int percent = FlashCommand::progressPercent(text);
    qDebug() << (percent < 0 ? -1 : text.indexOf(QLatin1String("Writing at 0x")));
    if (percent < 0)
        return;
    // The first progress line stops the spinner; output without one leaves the button text
    // unchanged.
    waitTimer->stop();
    ui->bn_connect_3->setText(QStringLiteral("Writing\n%1%").arg(percent));
    qDebug() << percent;
}

void SerialConnect::onFlashErrorOutput()
{
    const QString text = FlashCommand::decodeOutput(flashProcess->readAllStandardError());
    // Each chunk of error output opens its own message box.
    showBurnerMessage(text);
    qDebug().noquote() << text;
}

void SerialConnect::onFlashFinished(int exitCode)
{
    qInfo("exitCode %d", exitCode);
    showBurnerMessage(exitCode == 0 ? QStringLiteral("Download successful")
                                    : QStringLiteral("Download faild"));
    waitTimer->stop();
    ui->bn_connect_3->setText(QStringLiteral("burner"));
}

void SerialConnect::showBurnerMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("burner"), text,
                                QMessageBox::Close, nullptr);
    box->setStyleSheet(QStringLiteral("background-color:white"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal and parentless, so several messages can be open at once while the panel stays
    // usable.
    box->setModal(false);
    box->show();
}
