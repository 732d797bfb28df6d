#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QWidget>

class SerialConnectForm;
class SerialRevice;
class QTimer;

// The serial link panel: port list, connect/close, Wi-Fi setup buttons and
// firmware flashing. Talks to the worker thread only through queued signals;
// replies leave as sendArray, pictures as sendImage.
class SerialConnect : public QWidget
{
    Q_OBJECT
public:
    explicit SerialConnect(QWidget *parent = nullptr);
    ~SerialConnect() override;

    // Asks for the network name and password and sends them; false (nothing
    // sent) when the operator cancelled.
    bool configureWifi();
    // Opens this port as if it had been picked and connect pressed; it need not
    // be among the ports the system lists (a pseudo-terminal, a port given by name).
    void openPort(const QString &name);
    // Decodes one serial picture; a null image when it is not a whole picture.
    static QImage decodePicture(const QByteArray &jpeg);
    SerialRevice *serialWorker() const { return worker; }

    bool serialOpen = false;

Q_SIGNALS:
    void sendImage(QImage image);
    // The picture as the module sent it; the window decodes it off its thread.
    // sendImage is emitted (decoded here) only while something listens to it.
    void sendPicture(QByteArray jpeg);
    void sendSerialConnecting();
    // The open port was closed, by the operator or because it failed.
    void portClosed();
    void SerialCtrl(const QString &PoartName, int state);
    void sendDataToDevice(uchar cmd, short data, ushort retry = 10);
    void sendArrayToDevice(uchar cmd, const QByteArray &dataArray, ushort retry = 10);
    void sendArray(uchar cmd, QByteArray dataArray);

public Q_SLOTS:
    void revicePack(uchar cmd, const QByteArray &dataArray);
    void on_bn_connect_pressed();
    void on_bn_connect_3_pressed();
    void on_bn_setting_pressed();
    void on_bn_getIP_pressed();

private:
    void refreshPorts();
    void onSerialState(int state);
    void onSerialError();
    void startFlashTool();
    void reportFlashStartFailure(const QString &reason);
    void onFlashOutput();
    void onFlashErrorOutput();
    void onFlashFinished(int exitCode);
    void onWaitTick();
    static void showBurnerMessage(const QString &text);

    SerialConnectForm *ui;
    QProcess *flashProcess;
    QTimer *waitTimer;
    int waitTicks = 0;
    SerialRevice *worker;
    QString openPortName;
    bool flashAfterClose = false;
};
