// End to end: the real window against the module emulator running as its own
// process, over a pseudo-terminal and over loopback HTTP.
#include "clickedcombobox.h"
#include "httpconnect.h"
#include "mainwindow.h"
#include "messageboxdialog.h"
#include "serialconnect.h"
#include "testsupport.h"
#include "wificonfigdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

class tst_E2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serialLiveViewSettingsAndPhoto();
    void wifiModeLiveViewAndPhoto();
    void switchingSerialToWifiEndsInLiveView_data();
    void switchingSerialToWifiEndsInLiveView();
    void switchingWifiToSerial();
    void joinFailureAsksForCredentials();
};

namespace {

QString nextAddress()
{
    static int last = 80;
    return QStringLiteral("127.0.0.%1").arg(++last);
}

class Emulator
{
public:
    explicit Emulator(QStringList args)
        : address(nextAddress())
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        TestPorts::use();
        process.start(VISTREL_EMULATOR, args << TestPorts::emulatorArgs() << "--listen" << address << "--fps" << "10");
        process.waitForStarted();
        QElapsedTimer t;
        t.start();
        while (!output.contains("http:") && t.elapsed() < 5000 && process.waitForReadyRead(5000))
            output += process.readAllStandardOutput();
        const int at = output.indexOf("serial: ");
        serialPath = QString::fromLatin1(output.mid(at + 8, output.indexOf('\n', at) - at - 8));
    }
    ~Emulator()
    {
        process.kill();
        process.waitForFinished();
    }
    QString address;
    QString serialPath;

private:
    QProcess process;
    QByteArray output;
};

struct Session
{
    AppDirFixture dir;
    MainWindow window;
    QStringList errors;

    template<typename T>
    T *child(const char *name) { return window.findChild<T *>(name); }

    void openSerial(const QString &path)
    {
        QVERIFY(openSerialPort(window.serialLink(), path));
    }
    void answer(QWidget *dialog)
    {
        if (auto *box = qobject_cast<MessageBoxDialog *>(dialog)) {
            errors << box->text();
        } else if (qobject_cast<wifiConfigDialog *>(dialog)) {
            QTest::keyClicks(dialog->findChild<QLineEdit *>("le_ssid"), "lab");
            QTest::keyClicks(dialog->findChild<QLineEdit *>("le_pwd"), "pw");
            QTest::mousePress(dialog->findChild<QPushButton *>("bn_ok"), Qt::LeftButton);
        }
    }
    QString fps() { return child<QLabel>("lab_fps")->text(); }
    // Pictures keep arriving: the rate shown is above zero after a while.
    void expectLiveView(const QString &size)
    {
        QTRY_VERIFY_WITH_TIMEOUT(fps().startsWith(size + " FPS:") && fps().section(':', 1).toInt() > 0, 10000);
    }
    QString takePhoto()
    {
        auto *gallery = child<QListWidget>("listWidget");
        const int before = gallery->count();
        QTest::mousePress(child<QPushButton>("bn_photo"), Qt::LeftButton);
        if (gallery->count() != before + 1)
            return QString();
        return gallery->item(before)->data(Qt::UserRole + 1).toString();
    }
};

} // namespace

void tst_E2E::serialLiveViewSettingsAndPhoto()
{
    Emulator emulator({"--mode", "serial"});
    Session s;
    s.openSerial(emulator.serialPath);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::SerialReady), 5000);
    QCOMPARE(s.child<QComboBox>("cb_FrameSize")->currentText(), QString("QVGA(320x240)"));
    s.expectLiveView("320x240");

    // A setting goes to the module and comes back in the pictures' size.
    s.child<QComboBox>("cb_FrameSize")->setCurrentIndex(4);
    s.expectLiveView("640x480");
    const QString photo = s.takePhoto();
    QVERIFY(!photo.isEmpty());
    QCOMPARE(QImage(photo).size(), QSize(640, 480));
}

void tst_E2E::wifiModeLiveViewAndPhoto()
{
    Emulator emulator({"--mode", "wifi", "--ssid", "lab"});
    Session s;
    s.openSerial(emulator.serialPath);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::HttpReady), 10000);
    QCOMPARE(s.child<QLineEdit>("le_ipInput")->text(), emulator.address);
    QCOMPARE(s.child<QTabWidget>("tw_connect")->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.wifiLink()->linkState(), int(httpconnect::Streaming), 5000);
    s.expectLiveView("320x240");
    QVERIFY(!s.takePhoto().isEmpty());
}

void tst_E2E::switchingSerialToWifiEndsInLiveView_data()
{
    QTest::addColumn<QStringList>("networkArgs");
    QTest::newRow("network stored") << QStringList{"--ssid", "lab"};
    QTest::newRow("credentials asked") << QStringList{};
}

void tst_E2E::switchingSerialToWifiEndsInLiveView()
{
    QFETCH(QStringList, networkArgs);
    Emulator emulator(QStringList{"--mode", "serial"} + networkArgs);
    Session s;
    ModalCloser closer([&s](QWidget *d) { s.answer(d); });
    s.openSerial(emulator.serialPath);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::SerialReady), 5000);
    s.expectLiveView("320x240");

    s.child<QComboBox>("cb_connectMode")->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::HttpReady), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.wifiLink()->linkState(), int(httpconnect::Streaming), 5000);
    QCOMPARE(s.child<QLabel>("le_ssid")->text(), QString("lab"));
    s.child<QLabel>("lab_fps")->setText(QString());
    s.expectLiveView("320x240"); // now over HTTP
    QVERIFY(s.errors.isEmpty());
}

void tst_E2E::switchingWifiToSerial()
{
    Emulator emulator({"--mode", "wifi", "--ssid", "lab", "--join-polls", "0"});
    Session s;
    s.openSerial(emulator.serialPath);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::HttpReady), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.wifiLink()->linkState(), int(httpconnect::Streaming), 5000);
    s.child<QComboBox>("cb_connectMode")->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::SerialReady), 10000);
    QCOMPARE(s.window.wifiLink()->linkState(), int(httpconnect::Closed));
    QCOMPARE(s.child<QTabWidget>("tw_connect")->currentIndex(), 0);
    s.child<QLabel>("lab_fps")->setText(QString());
    s.expectLiveView("320x240"); // over the serial line again
}

void tst_E2E::joinFailureAsksForCredentials()
{
    Emulator emulator({"--mode", "wifi", "--ssid", "lab", "--join-polls", "0", "--join-status", "3"});
    Session s;
    bool credentialsAsked = false;
    ModalCloser closer([&](QWidget *d) {
        credentialsAsked |= qobject_cast<wifiConfigDialog *>(d) != nullptr;
        s.answer(d);
    });
    s.openSerial(emulator.serialPath);
    QTRY_VERIFY_WITH_TIMEOUT(credentialsAsked, 10000);
    QCOMPARE(s.errors.value(0), QString("Connect FAIL\nAuth Error"));
}

QTEST_MAIN(tst_E2E)
#include "tst_e2e.moc"
