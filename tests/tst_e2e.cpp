// End to end: the real window against the module emulator running as its own
// process, over a pseudo-terminal and over loopback HTTP.
#include "clickedcombobox.h"
#include "httpconnect.h"
#include "mainwindow.h"
#include "messageboxdialog.h"
#include "serialconnect.h"
#include "serialrevice.h"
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
#include <QTcpSocket>
#include <QtTest>

// Each slot below starts its own emulator process, and all but the last build a fresh Session, so
// nothing carries from one test into the next; the emulator ends when its local Emulator object
// goes out of scope.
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
    void settingsWhileUxgaPicturesFillTheLine();
    void lateAndDuplicatedReplies_data();
    void lateAndDuplicatedReplies();
    void wifiPartHeadersInAnyForm_data();
    void wifiPartHeadersInAnyForm();
    void wifiCommandsNeverAnswered();
    void wifiServesOneStreamAndOnlyItsPath();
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
    // Adds the shared test ports, this emulator's own address and a rate of 10 pictures per second
    // to the caller's arguments, so every test gets the same pacing.
    explicit Emulator(QStringList args)
        : address(nextAddress())
    {
        // Standard error goes straight to the test's own error output, which leaves standard
        // output free for the lines parsed below.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        TestPorts::use();
        process.start(VISTREL_EMULATOR, args << TestPorts::emulatorArgs() << "--listen" << address << "--fps" << "10");
        process.waitForStarted();
        QElapsedTimer t;
        t.start();
        // Reads until a line mentioning http: appears, which ends the start-up report. It also
        // stops after 5 s in total, or when 5 s pass with no output.
        while (!output.contains("http:") && t.elapsed() < 5000 && process.waitForReadyRead(5000))
            output += process.readAllStandardOutput();
        // The serial path is the rest of the line after "serial: ". For output "serial:
        // /dev/pts/3\n", at is 0 and the newline is at 18, so mid(8, 18 - 0 - 8) gives
        // "/dev/pts/3".
        const int at = output.indexOf("serial: ");
        serialPath = QString::fromLatin1(output.mid(at + 8, output.indexOf('\n', at) - at - 8));
    }
    // Everything the emulator printed so far.
    QString printed()
    {
        // The buffer lasts as long as the object and each call appends what has arrived since, so
        // lines already printed are never lost and counts can only grow.
        output += process.readAllStandardOutput();
        return QString::fromLatin1(output);
    }
    // Counts lines that equal the whole text, not lines that contain it: "applied 2=40" does not
    // match "applied 2=400".
    int printedCount(const QString &line) { return printed().split('\n').count(line); }
    // Kills the process and then waits, so it has ended before the next test starts its own.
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

// One window under test. Members are built in declaration order, so the AppDirFixture exists
// before MainWindow is constructed and is destroyed after it.
struct Session
{
    AppDirFixture dir;
    MainWindow window;
    // Texts of the message boxes seen by answer(), in the order they appeared.
    QStringList errors;

    // Looks up a child by object name anywhere under the window, and returns nullptr when none of
    // that type and name exists.
    template<typename T>
    T *child(const char *name) { return window.findChild<T *>(name); }

    void openSerial(const QString &path)
    {
        QVERIFY(openSerialPort(window.serialLink(), path));
    }
    // Meant to be handed to a ModalCloser. Message boxes are only recorded. The credentials dialog
    // is filled with network "lab" and password "pw" and accepted; "lab" is the name the emulators
    // below are started with. Any other dialog is left untouched.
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
    // The label reads "WIDTHxHEIGHT FPS:N", the form that expectLiveView parses.
    QString fps() { return child<QLabel>("lab_fps")->text(); }
    // Pictures keep arriving: the rate shown is above zero after a while.
    void expectLiveView(const QString &size)
    {
        // For "320x240 FPS:7" the prefix matches and section(':', 1) gives "7", so the check
        // passes. A rate of 0 or another size keeps it retrying for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(fps().startsWith(size + " FPS:") && fps().section(':', 1).toInt() > 0, 10000);
    }
    QString takePhoto()
    {
        auto *gallery = child<QListWidget>("listWidget");
        const int before = gallery->count();
        QTest::mousePress(child<QPushButton>("bn_photo"), Qt::LeftButton);
        // The count is read right after the press, with no event loop in between. So the picture
        // must be added while the press is handled, and anything other than exactly one new item
        // counts as a failure.
        if (gallery->count() != before + 1)
            return QString();
        // New items are appended, so the old count is the index of the new one.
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
    // A fresh module starts at QVGA, so the first pictures are 320x240.
    QCOMPARE(s.child<QComboBox>("cb_FrameSize")->currentText(), QString("QVGA(320x240)"));
    s.expectLiveView("320x240");

    // A setting goes to the module and comes back in the pictures' size.
    s.child<QComboBox>("cb_FrameSize")->setCurrentIndex(4);
    // Index 4 of the size list must come back as 640x480 pictures, which shows that the setting
    // reached the emulator.
    s.expectLiveView("640x480");
    const QString photo = s.takePhoto();
    QVERIFY(!photo.isEmpty());
    QCOMPARE(QImage(photo).size(), QSize(640, 480));
}

void tst_E2E::wifiModeLiveViewAndPhoto()
{
    // The module already holds network "lab" and is in Wi-Fi mode, so opening the serial port
    // should reach HttpReady with no dialog. No ModalCloser is installed here.
    Emulator emulator({"--mode", "wifi", "--ssid", "lab"});
    Session s;
    s.openSerial(emulator.serialPath);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::HttpReady), 10000);
    // The address learned over serial must be the one the emulator listens on.
    QCOMPARE(s.child<QLineEdit>("le_ipInput")->text(), emulator.address);
    QCOMPARE(s.child<QTabWidget>("tw_connect")->currentIndex(), 1);
    // HttpReady alone does not mean pictures are flowing: the HTTP link must also reach Streaming.
    QTRY_COMPARE_WITH_TIMEOUT(s.window.wifiLink()->linkState(), int(httpconnect::Streaming), 5000);
    s.expectLiveView("320x240");
    QVERIFY(!s.takePhoto().isEmpty());
}

void tst_E2E::switchingSerialToWifiEndsInLiveView_data()
{
    // With a stored network the switch needs no dialog. Without one, Session::answer fills in the
    // credentials dialog.
    QTest::addColumn<QStringList>("networkArgs");
    QTest::newRow("network stored") << QStringList{"--ssid", "lab"};
    QTest::newRow("credentials asked") << QStringList{};
}

void tst_E2E::switchingSerialToWifiEndsInLiveView()
{
    QFETCH(QStringList, networkArgs);
    Emulator emulator(QStringList{"--mode", "serial"} + networkArgs);
    Session s;
    // Installed before the port opens, so every dialog raised during the switch gets answered.
    ModalCloser closer([&s](QWidget *d) { s.answer(d); });
    s.openSerial(emulator.serialPath);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::SerialReady), 5000);
    s.expectLiveView("320x240");

    // Index 0 of the mode list chooses Wi-Fi; index 1 chooses serial.
    s.child<QComboBox>("cb_connectMode")->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::HttpReady), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.wifiLink()->linkState(), int(httpconnect::Streaming), 5000);
    QCOMPARE(s.child<QLabel>("le_ssid")->text(), QString("lab"));
    // Clearing the label means the next wait passes only on a rate reported after the switch, not
    // on the one left over from the serial link.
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
    // Once the window is back on serial, the HTTP link is closed and the serial page, index 0, is
    // shown.
    QCOMPARE(s.window.wifiLink()->linkState(), int(httpconnect::Closed));
    QCOMPARE(s.child<QTabWidget>("tw_connect")->currentIndex(), 0);
    s.child<QLabel>("lab_fps")->setText(QString());
    s.expectLiveView("320x240"); // over the serial line again
}

void tst_E2E::joinFailureAsksForCredentials()
{
    // Join status 3 is the one the flow reports as "Auth Error" before it asks for credentials.
    Emulator emulator({"--mode", "wifi", "--ssid", "lab", "--join-polls", "0", "--join-status", "3"});
    Session s;
    bool credentialsAsked = false;
    // |= keeps the flag true once a credentials dialog has been seen, whatever dialogs follow.
    ModalCloser closer([&](QWidget *d) {
        credentialsAsked |= qobject_cast<wifiConfigDialog *>(d) != nullptr;
        s.answer(d);
    });
    s.openSerial(emulator.serialPath);
    QTRY_VERIFY_WITH_TIMEOUT(credentialsAsked, 10000);
    // value(0) gives an empty string when no box was recorded, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(s.errors.value(0), QString("Connect FAIL\nAuth Error"));
}

// A UXGA picture takes ~0.9 s on the line, longer than the send tick: commands
// go out again before their answer can get past the picture, and still take
// effect once.
void tst_E2E::settingsWhileUxgaPicturesFillTheLine()
{
    Emulator emulator({"--mode", "serial"});
    Session s;
    s.openSerial(emulator.serialPath);
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::SerialReady), 5000);
    s.child<QComboBox>("cb_FrameSize")->setCurrentIndex(0); // UXGA
    // Waits for UXGA pictures before changing anything, so the command goes out while the line is
    // busy.
    QTRY_VERIFY_WITH_TIMEOUT(s.fps().startsWith("1600x1200 FPS:"), 10000);
    auto *quality = s.child<QSlider>("hs_Quality");
    // setValue moves the slider without a drag, so sliderReleased is emitted by hand to imitate
    // the end of one.
    quality->setValue(40);
    Q_EMIT quality->sliderReleased();
    QTRY_VERIFY_WITH_TIMEOUT(emulator.printedCount("applied 2=40") == 1, 10000);
    // An empty queue means every command has been answered.
    QTRY_VERIFY_WITH_TIMEOUT(s.window.serialLink()->serialWorker()->queuedCount() == 0, 15000);
    // Two or more "command 2" lines mean the same command was sent again.
    QVERIFY2(emulator.printedCount("command 2") >= 2, "the command was not retransmitted");
    // Counted again after the queue has emptied, so a resend that was applied a second time would
    // show up here.
    QCOMPARE(emulator.printedCount("applied 2=40"), 1);
    s.child<QLabel>("lab_fps")->setText(QString());
    QTRY_VERIFY_WITH_TIMEOUT(s.fps().startsWith("1600x1200 FPS:"), 10000);
}

void tst_E2E::lateAndDuplicatedReplies_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row adds its own faults to a serial-mode emulator; the same size change must still take
    // effect exactly once.
    QTest::newRow("late acknowledgement") << QStringList{"--ack-delay", "700"};
    QTest::newRow("duplicated replies") << QStringList{"--duplicate-replies"};
    QTest::newRow("a third unanswered, unasked replies, opened mid-picture")
        << QStringList{"--drop-replies", "0.3", "--unasked", "700", "--open-mid-picture"};
}

void tst_E2E::lateAndDuplicatedReplies()
{
    QFETCH(QStringList, args);
    Emulator emulator(QStringList{"--mode", "serial"} + args);
    Session s;
    s.openSerial(emulator.serialPath);
    // Discovery gets 15 s here, three times the usual, because replies may come late or not at
    // all.
    QTRY_COMPARE_WITH_TIMEOUT(s.window.currentFlowState(), int(ConnectionFlow::SerialReady), 15000);
    s.expectLiveView("320x240");
    s.child<QComboBox>("cb_FrameSize")->setCurrentIndex(4);
    s.expectLiveView("640x480");
    QCOMPARE(emulator.printedCount("applied 1=8"), 1);
    // No late or duplicated reply moves the size list back.
    QCOMPARE(s.child<QComboBox>("cb_FrameSize")->currentIndex(), 4);
}

void tst_E2E::wifiPartHeadersInAnyForm_data()
{
    QTest::addColumn<QString>("style");
    for (const char *style : {"reordered", "lowercase", "timestamp", "no-length"})
        QTest::newRow(style) << QString(style);
}

void tst_E2E::wifiPartHeadersInAnyForm()
{
    QFETCH(QString, style);
    Emulator emulator({"--mode", "wifi", "--ssid", "lab", "--join-polls", "0", "--part-headers", style});
    Session s;
    // Points the HTTP link at the emulator directly, which skips serial discovery.
    s.window.wifiLink()->setDeviceAddress(emulator.address, true);
    s.expectLiveView("320x240");
}

void tst_E2E::wifiCommandsNeverAnswered()
{
    Emulator emulator({"--mode", "wifi", "--ssid", "lab", "--silent-commands"});
    Session s;
    // Created before the stream starts, so log lines from the whole test are captured.
    LogCapture log;
    s.window.wifiLink()->setDeviceAddress(emulator.address, true);
    s.expectLiveView("320x240");
    // The 6 s wait is twice the 3000 ms limit named in the message, which leaves time for the skip
    // to happen.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("command 29: no answer within 3000 ms, skipped"), 6000);
    s.child<QLabel>("lab_fps")->setText(QString());
    s.expectLiveView("320x240"); // pictures keep coming
}

void tst_E2E::wifiServesOneStreamAndOnlyItsPath()
{
    Emulator emulator({"--mode", "wifi", "--ssid", "lab"});
    // Connects, sends a GET for the path and returns the status line. That is everything read up
    // to the first CRLF, or all that came if no CRLF arrived.
    const auto statusOf = [&](const QByteArray &path, QTcpSocket &socket) {
        socket.connectToHost(emulator.address, TestPorts::stream);
        socket.waitForConnected(2000);
        socket.write("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray head;
        while (!head.contains("\r\n") && socket.waitForReadyRead(2000))
            head += socket.readAll();
        return head.left(head.indexOf("\r\n"));
    };
    // All three sockets live until the end, so first still holds its stream when second asks.
    QTcpSocket first, second, elsewhere;
    QCOMPARE(statusOf("/", first), QByteArray("HTTP/1.1 200 OK"));
    // A second stream on the same path is refused while the first is open.
    QCOMPARE(statusOf("/", second), QByteArray("HTTP/1.1 503 Service Unavailable"));
    QCOMPARE(statusOf("/stream", elsewhere), QByteArray("HTTP/1.1 404 Not Found"));
}

QTEST_MAIN(tst_E2E)
#include "tst_e2e.moc"
