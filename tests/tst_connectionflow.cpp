// The main window driven through a pseudo-terminal by a scripted module: the
// connection flow, the settings read back, the credentials dialog.
#include "clickbtn.h"
#include "clickedcombobox.h"
#include "credentialspayload.h"
#include "httpconnect.h"
#include "mainwindow.h"
#include "pictureview.h"
#include "messageboxdialog.h"
#include "modulestate.h"
#include "ptypeer.h"
#include "serialconnect.h"
#include "testsupport.h"
#include "wificonfigdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTextCodec>
#include <QtTest>

// Most tests build a Bench and compare the sequence of command codes that the window sent to the
// scripted module. Others drive a bare MainWindow directly through anaCMDData or showFrame, with
// no link at all.
class tst_ConnectionFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serialModeModule();
    void wifiModeReachedByPolling();
    void operatorChoosesWifi_data();
    void operatorChoosesWifi();
    void operatorChoosesSerial();
    void joinFailure_data();
    void joinFailure();
    void controlsSendOverTheOpenSerialLink();
    void configRecord_data();
    void configRecord();
    void shortAddressReplyIsIgnored();
    void addressReplyWhenReadyShowsTheAddress();
    void credentialsPayload_data();
    void credentialsPayload();
    void credentialsDialogCancelAndLimits();
    void liveViewShowsSizeAndRate();
    void rateReadsZeroWhenPicturesStop();
    void cancellingCredentialsEndsTheSwitch();
    void unlistedFrameSizeIsNotSentBack();
};

namespace {

const quint32 kModuleAddress = 0x7F000017; // 127.0.0.23: nothing listens there

// Members are built in declaration order and destroyed in reverse. So dir exists before window and
// outlives it, and peer and module exist before the script that uses them is set.
struct Bench
{
    AppDirFixture dir;
    PtyPeer peer;
    // Holds the module's settings and mode, which the window's commands change and which the tests
    // read back.
    ModuleState module;
    MainWindow window;
    // Filled by operatorAnswers with the text of each message box that appears, in order.
    QStringList errorTexts;
    // Typed into the credentials dialog. A test may change it before the dialog opens, as
    // joinFailure does.
    QString typedSsid = QStringLiteral("cam");

    explicit Bench(ModuleState::Options options)
        : module(withAddress(options))
    {
        // Each frame from the window is answered with the reply code ModuleState gives for its
        // command and the payload that module.handle returns. Commands that change settings
        // therefore reach the module's state.
        peer.setScript([this](PtyPeer &p, const PtyPeer::Frame &f) {
            p.reply(ModuleState::replyCode(f.cmd), module.handle(f.cmd, f.payload));
        });
    }
    static ModuleState::Options withAddress(ModuleState::Options o)
    {
        o.address = kModuleAddress;
        return o;
    }
    // Finds a window child by object name, giving null when none matches.
    template<typename T>
    T *child(const char *name) { return window.findChild<T *>(name); }

    void open()
    {
        // A failing QVERIFY here returns from open() only; the failure is recorded, but the
        // calling test carries on.
        QVERIFY(openSerialPort(window.serialLink(), peer.portPath()));
    }
    // Answers modal dialogs like an operator: error messages are read and
    // closed, the credentials dialog gets a network name and OK.
    void operatorAnswers(QWidget *dialog)
    {
        if (auto *box = qobject_cast<MessageBoxDialog *>(dialog)) {
            errorTexts << box->text();
        } else if (qobject_cast<wifiConfigDialog *>(dialog)) {
            QTest::keyClicks(dialog->findChild<QLineEdit *>("le_ssid"), typedSsid);
            QTest::keyClicks(dialog->findChild<QLineEdit *>("le_pwd"), "pw");
            QTest::mousePress(dialog->findChild<QPushButton *>("bn_ok"), Qt::LeftButton);
        }
    }
    // Lists the command code of every frame the pty has received, in order. Tests clear
    // peer.frames to start a fresh sequence at the step they check.
    QList<int> codes() const
    {
        QList<int> out;
        for (const auto &f : peer.frames)
            out << f.cmd;
        return out;
    }
    // In the tests below, serial mode leaves index 0 current and Wi-Fi mode index 1.
    int tab() { return child<QTabWidget>("tw_connect")->currentIndex(); }
};

// The default status 5 is the value joinFailure switches to once working credentials are typed.
// polls goes to joinPolls unchanged.
ModuleState::Options moduleIn(int mode, const QString &ssid, int polls = 2, int status = 5)
{
    ModuleState::Options o;
    o.mode = mode;
    o.ssid = ssid;
    o.joinPolls = polls;
    o.joinStatus = status;
    return o;
}

// Builds a zeroed record of 16-bit little-endian entries, with entry n at bytes 2n and 2n+1. For
// example, {24, -9} puts F7 at byte 48 and FF at byte 49, the last two of the default 50.
QByteArray record(std::initializer_list<std::pair<int, int>> entries, int size = 50)
{
    QByteArray r(size, '\0');
    for (auto [n, v] : entries) {
        r[2 * n] = char(v & 0xFF);
        r[2 * n + 1] = char((v >> 8) & 0xFF);
    }
    return r;
}

} // namespace

void tst_ConnectionFlow::serialModeModule()
{
    Bench b(moduleIn(ModuleState::Serial, "lab"));
    b.open();
    // The codes are compared as soon as SerialReady is reached, before the frame-size command that
    // other tests wait for with QTRY.
    QTRY_COMPARE(b.window.currentFlowState(), int(ConnectionFlow::SerialReady));
    QCOMPARE(b.codes(), QList<int>({29, 27}));
    QCOMPARE(b.tab(), 0);
    QCOMPARE(b.child<QComboBox>("cb_connectMode")->currentIndex(), 1);
    // The module's settings are read back into the controls.
    QCOMPARE(b.child<QSlider>("hs_Quality")->value(), 15); // 12 clamped to the slider's range
    QCOMPARE(b.child<QComboBox>("cb_FrameSize")->currentText(), QString("QVGA(320x240)"));
    QTRY_VERIFY(b.child<clickBtn>("bn_AWB")->switchState());
    QVERIFY(b.child<clickBtn>("bn_AGC")->switchState());
}

void tst_ConnectionFlow::wifiModeReachedByPolling()
{
    // A module already in Wi-Fi mode. In the expected list below, its joinPolls of 2 shows up as
    // three code-34 frames before 33.
    Bench b(moduleIn(ModuleState::WifiHttp, "lab", 2));
    b.open();
    QTRY_COMPARE_WITH_TIMEOUT(b.window.currentFlowState(), int(ConnectionFlow::HttpReady), 10000);
    QCOMPARE(b.codes(), QList<int>({29, 27, 1, 34, 34, 34, 33})); // 1: frame size from the record
    QCOMPARE(b.child<QComboBox>("cb_connectMode")->currentIndex(), 0);
    QCOMPARE(b.tab(), 1);
    QCOMPARE(b.child<QLineEdit>("le_ipInput")->text(), QString("127.0.0.23"));
    // The address the module reported is written to system.ini in the fixture's folder.
    QSettings ini(b.dir.path() + "/system.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("DeviceIP").toString(), QString("127.0.0.23"));
}

void tst_ConnectionFlow::operatorChoosesWifi_data()
{
    QTest::addColumn<QString>("storedSsid");
    QTest::addColumn<QList<int>>("expected");
    // Without a stored network name, the credentials dialog opens and operatorAnswers types "cam"
    // and "pw".
    QTest::newRow("network stored") << "lab" << QList<int>{32, 26, 27, 34, 34, 34, 33};
    QTest::newRow("no network: credentials asked")
        << "" << QList<int>{32, 31, 32, 38, 26, 27, 34, 34, 34, 33};
}

void tst_ConnectionFlow::operatorChoosesWifi()
{
    QFETCH(QString, storedSsid);
    QFETCH(QList<int>, expected);
    Bench b(moduleIn(ModuleState::Serial, storedSsid));
    // Every modal dialog that opens during the test is answered through operatorAnswers.
    ModalCloser closer([&b](QWidget *d) { b.operatorAnswers(d); });
    b.open();
    QTRY_COMPARE(b.window.currentFlowState(), int(ConnectionFlow::SerialReady));
    // The wait includes the frame-size command, and the frames are then cleared so that the
    // expected lists start at the switch itself.
    QTRY_COMPARE(b.codes(), QList<int>({29, 27, 1}));
    b.peer.frames.clear();

    // The switch starts during setCurrentIndex, which is why the next line checks the state
    // without waiting.
    b.child<QComboBox>("cb_connectMode")->setCurrentIndex(0);
    QCOMPARE(b.window.currentFlowState(), int(ConnectionFlow::SwitchingToHttp));
    QVERIFY(b.window.flowMessages().isVisible());
    // The text is matched exactly as the window shows it, including the 38 spaces of padding.
    QVERIFY(b.window.flowMessages().text().endsWith(QString(38, ' ') + "Plase Wait"));
    QTRY_COMPARE_WITH_TIMEOUT(b.window.currentFlowState(), int(ConnectionFlow::HttpReady), 15000);
    QCOMPARE(b.codes(), expected);
    QCOMPARE(b.peer.frames[0].payload, fromHex("00 00")); // the item datum of "Wifi-Http"
    QCOMPARE(b.module.mode(), int(ModuleState::WifiHttp));
    // A stored name is kept; otherwise the name typed in the dialog has reached the module.
    QCOMPARE(b.module.ssid(), storedSsid.isEmpty() ? QString("cam") : storedSsid);
    QVERIFY(!b.window.flowMessages().isVisible());
    QCOMPARE(b.tab(), 1);
    QCOMPARE(b.child<QLabel>("le_ssid")->text(), b.module.ssid());
}

void tst_ConnectionFlow::operatorChoosesSerial()
{
    // With joinPolls 0, the module leaves less polling before HttpReady.
    Bench b(moduleIn(ModuleState::WifiHttp, "lab", 0));
    b.open();
    QTRY_COMPARE_WITH_TIMEOUT(b.window.currentFlowState(), int(ConnectionFlow::HttpReady), 10000);
    b.peer.frames.clear();
    b.child<QComboBox>("cb_connectMode")->setCurrentIndex(1);
    QCOMPARE(b.window.currentFlowState(), int(ConnectionFlow::SwitchingToSerial));
    QTRY_COMPARE_WITH_TIMEOUT(b.window.currentFlowState(), int(ConnectionFlow::SerialReady), 10000);
    QCOMPARE(b.codes(), QList<int>({26, 27}));
    // The little-endian datum of the combo's second item, the counterpart of 00 00 for Wi-Fi.
    QCOMPARE(b.peer.frames[0].payload, fromHex("01 00"));
    QCOMPARE(b.tab(), 0);
    QCOMPARE(b.module.mode(), int(ModuleState::Serial));
}

void tst_ConnectionFlow::joinFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("1") << 1 << "Connect FAIL\nPls retry";
    QTest::newRow("3") << 3 << "Connect FAIL\nAuth Error";
    QTest::newRow("4") << 4 << "Connect FAIL\nNO AP FOUND";
}

void tst_ConnectionFlow::joinFailure()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    // The module first reports the failing status. The closer then sets 5, so the join with the
    // typed credentials succeeds.
    Bench b(moduleIn(ModuleState::WifiHttp, "lab", 0, status));
    b.typedSsid = "lab2";
    ModalCloser closer([&b](QWidget *d) {
        b.operatorAnswers(d);
        b.module.setJoinStatus(5); // the new credentials work
    });
    b.open();
    QTRY_COMPARE_WITH_TIMEOUT(b.window.currentFlowState(), int(ConnectionFlow::HttpReady), 15000);
    // Each status gives exactly one message box, with the row's text.
    QCOMPARE(b.errorTexts, QStringList({message}));
    QCOMPARE(b.codes(), QList<int>({29, 27, 1, 34, 31, 32, 38, 34, 33}));
    // Frame 4 is the 31 in the list above, and carries the typed name "lab2" and the password
    // "pw".
    QCOMPARE(b.peer.frames[4].payload, CredentialsPayload::build("lab2", "pw"));
    QCOMPARE(b.module.ssid(), QString("lab2"));
}

void tst_ConnectionFlow::controlsSendOverTheOpenSerialLink()
{
    Bench b(moduleIn(ModuleState::Serial, "lab"));
    // Closed link, nothing streaming: no control sends anything.
    b.child<QSlider>("hs_Brightness")->setValue(2);
    QTest::mouseRelease(b.child<QSlider>("hs_Brightness"), Qt::LeftButton);
    Q_EMIT b.child<QSlider>("hs_Brightness")->sliderReleased();
    b.open();
    QTRY_COMPARE(b.window.currentFlowState(), int(ConnectionFlow::SerialReady));
    // The record's frame size changes the list, which sends it back once.
    QTRY_COMPARE(b.codes(), QList<int>({29, 27, 1}));
    b.peer.frames.clear();

    b.child<QSlider>("hs_Gain")->setValue(300); // moving alone sends nothing
    // The release is emitted directly, so the command carries 300 = 0x012C, sent as "2C 01".
    Q_EMIT b.child<QSlider>("hs_Gain")->sliderReleased();
    // Index 3 goes out as the payload "03 00".
    b.child<QComboBox>("comboBox_2")->setCurrentIndex(3);
    QTest::mousePress(b.child<QPushButton>("bn_photo_3"), Qt::LeftButton);
    // Clicking turns the switch on, sent as "01 00".
    QTest::mouseClick(b.child<clickBtn>("bn_VFlip"), Qt::LeftButton);
    // Index 4 goes out as 8, the same mapping by which a record's frame value 8 selects index 4 in
    // configRecord.
    b.child<QComboBox>("cb_FrameSize")->setCurrentIndex(4);
    // Up to 6 s for all five commands to reach the module.
    QTRY_COMPARE_WITH_TIMEOUT(b.peer.frames.size(), 5, 6000);
    QCOMPARE(b.codes(), QList<int>({6, 22, 28, 12, 1}));
    QCOMPARE(b.peer.frames[0].payload, fromHex("2C 01"));
    QCOMPARE(b.peer.frames[1].payload, fromHex("03 00"));
    QCOMPARE(b.peer.frames[3].payload, fromHex("01 00"));
    QCOMPARE(b.peer.frames[4].payload, fromHex("08 00"));
    QCOMPARE(b.module.setting(6), 300);
}

void tst_ConnectionFlow::configRecord_data()
{
    // When applied is false, the whole record is ignored and the controls keep their defaults:
    // quality 15, frame index 0, both switches off.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("frameIndex");
    QTest::addColumn<bool>("awb");
    QTest::addColumn<bool>("agc");
    // Puts the frame size at entry 1, quality at 2, brightness 2 at 4, AWB at 8, AGC at 9 and 14,
    // and an AE level of -9 at 24.
    const auto full = [](int quality, int awb, int agc9, int agc14, int frame = 8) {
        return record({{1, frame}, {2, quality}, {4, 2}, {8, awb}, {9, agc9}, {14, agc14}, {24, -9}});
    };
    QTest::newRow("50 bytes") << full(30, 1, 1, 1) << true << 30 << 4 << true << true;
    // Only exactly 50 bytes are applied: one byte short or one byte over and nothing changes.
    QTest::newRow("49 bytes") << full(30, 1, 1, 1).left(49) << false << 15 << 0 << false << false;
    QTest::newRow("51 bytes") << full(30, 1, 1, 1) + '\0' << false << 15 << 0 << false << false;
    // 999 is clamped to 63, the top of the quality slider.
    QTest::newRow("clamped") << full(999, 1, 1, 1) << true << 63 << 4 << true << true;
    // 1 turns AWB on, but 2 leaves it off.
    QTest::newRow("entry 8 = 2 is off") << full(30, 2, 1, 1) << true << 30 << 4 << false << true;
    // Entry 9 is 1 and entry 14 is 0, and AGC is off, so entry 14 is the one read.
    QTest::newRow("entry 14 decides AGC") << full(30, 1, 1, 0) << true << 30 << 4 << true << false;
    // Frame value 7 matches no entry in the list, so the index stays 0 while every other entry is
    // still applied.
    QTest::newRow("unknown frame size left alone") << full(20, 1, 1, 1, 7) << true << 20 << 0 << true << true;
}

void tst_ConnectionFlow::configRecord()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, applied);
    QFETCH(int, quality);
    QFETCH(int, frameIndex);
    QFETCH(bool, awb);
    QFETCH(bool, agc);
    AppDirFixture dir;
    MainWindow w;
    // Applying a record must set the switches without emitting the command signal that would send
    // them back to the module.
    QSignalSpy switchCmds(w.findChild<clickBtn *>("bn_AWB"), &clickBtn::clickedCmd);
    // The reply is fed straight in, with no link open.
    w.anaCMDData(29, data);
    QCOMPARE(w.findChild<QSlider *>("hs_Quality")->value(), quality);
    QCOMPARE(w.findChild<QComboBox *>("cb_FrameSize")->currentIndex(), frameIndex);
    QCOMPARE(w.findChild<QSlider *>("hs_Brightness")->value(), applied ? 2 : 0);
    QCOMPARE(w.findChild<QSlider *>("hs_AELevel")->value(), applied ? -5 : 0); // -9 clamped
    QCOMPARE(w.findChild<clickBtn *>("bn_AWB")->switchState(), awb);
    QCOMPARE(w.findChild<clickBtn *>("bn_AGC")->switchState(), agc);
    QCOMPARE(switchCmds.count(), 0);
}

void tst_ConnectionFlow::shortAddressReplyIsIgnored()
{
    AppDirFixture dir;
    MainWindow w;
    // A 3-byte address is ignored, and the field keeps its default.
    w.anaCMDData(33, fromHex("0A 00 00"));
    QCOMPARE(w.findChild<QLineEdit *>("le_ipInput")->text(), QString("192.168.0.202"));
    // Code 37 with an empty payload parks the flow.
    w.anaCMDData(37, {});
    QCOMPARE(w.currentFlowState(), int(ConnectionFlow::Parked));
    w.anaCMDData(33, fromHex("7F 00 00 1F")); // Parked: stored only
    QCOMPARE(w.currentFlowState(), int(ConnectionFlow::Parked));
    QCOMPARE(w.wifiLink()->linkState(), int(httpconnect::Idle));
    QSettings ini(dir.path() + "/system.ini", QSettings::IniFormat);
    // The address bytes are read in order: 7F 00 00 1F gives 127.0.0.31.
    QCOMPARE(ini.value("DeviceIP").toString(), QString("127.0.0.31"));
}

void tst_ConnectionFlow::addressReplyWhenReadyShowsTheAddress()
{
    AppDirFixture dir;
    MainWindow w;
    w.anaCMDData(33, fromHex("7F 00 00 17")); // Discovering: handed to the Wi-Fi link
    QCOMPARE(w.currentFlowState(), int(ConnectionFlow::HttpReady));
    QString shown;
    ModalCloser closer([&](QWidget *d) {
        if (auto *field = d->findChild<QLineEdit *>("le_ip"))
            shown = field->text();
    });
    w.anaCMDData(33, fromHex("7F 00 00 18")); // HttpReady: the address dialog
    // 0x18 is 24. The second address appears only in the dialog, while the input field keeps .23
    // from the first reply.
    QCOMPARE(shown, QString("127.0.0.24"));
    QCOMPARE(w.findChild<QLineEdit *>("le_ipInput")->text(), QString("127.0.0.23"));
}

void tst_ConnectionFlow::credentialsPayload_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("payload");
    // Each field is a length byte counting its bytes plus a terminating zero, then the bytes, then
    // the zero: an empty name gives 01 00, and "cam" gives 04 followed by 3 bytes and 00.
    QTest::newRow("empty") << "" << "" << "01 00 01 00";
    QTest::newRow("cam") << "cam" << "" << "04 63 61 6D 00 01 00";
    QTest::newRow("both") << "ab" << "xyz" << "03 61 62 00 04 78 79 7A 00";
    // Lengths count encoded bytes, so a module can parse non-ASCII names.
    QTest::newRow("utf-8 name") << QString::fromUtf8("café") << "" << "06 63 61 66 C3 A9 00 01 00";
}

void tst_ConnectionFlow::credentialsPayload()
{
    QFETCH(QString, ssid);
    QFETCH(QString, password);
    QFETCH(QString, payload);
    // The locale codec is forced to UTF-8 for this test, and the guard restores it on every way
    // out, including a failed QCOMPARE.
    QTextCodec *previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    auto restore = qScopeGuard([previous] { QTextCodec::setCodecForLocale(previous); });
    QCOMPARE(hex(CredentialsPayload::build(ssid, password)), payload);
    // The dialog must produce the same bytes as CredentialsPayload::build for the same input.
    wifiConfigDialog dialog;
    ModalCloser closer([&](QWidget *d) {
        QCOMPARE(d->windowTitle(), QString("Wifi config"));
        d->findChild<QLineEdit *>("le_ssid")->setText(ssid);
        d->findChild<QLineEdit *>("le_pwd")->setText(password);
        QTest::mousePress(d->findChild<QPushButton *>("bn_ok"), Qt::LeftButton);
    });
    QCOMPARE(hex(dialog.getCredentials()), payload);
}

void tst_ConnectionFlow::credentialsDialogCancelAndLimits()
{
    LogCapture log;
    wifiConfigDialog dialog;
    auto *ssid = dialog.findChild<QLineEdit *>("le_ssid");
    auto *pwd = dialog.findChild<QLineEdit *>("le_pwd");
    QCOMPARE(pwd->echoMode(), QLineEdit::Password);
    QCOMPARE(ssid->placeholderText(), QString("WiFi SSID"));
    QCOMPARE(pwd->placeholderText(), QString("Password"));
    ModalCloser closer([&](QWidget *) {
        // 300 characters are typed, but OK is never pressed.
        QTest::keyClicks(ssid, QString(300, 'n')); // refused past what a length byte holds
        QTest::keyClicks(pwd, "secret-pass");
    });
    QCOMPARE(dialog.getCredentials(), QByteArray()); // closed by its frame
    // The name field keeps only kMaxEncodedBytes characters of the 300 typed.
    QCOMPARE(ssid->text().size(), CredentialsPayload::kMaxEncodedBytes);
    QVERIFY(log.contains("close"));
    // The password typed must appear in no log line.
    for (const QString &line : log.lines())
        QVERIFY(!line.contains("secret-pass"));
}

void tst_ConnectionFlow::liveViewShowsSizeAndRate()
{
    AppDirFixture dir;
    MainWindow w;
    auto *fps = w.findChild<QLabel *>("lab_fps");
    auto *image = w.findChild<PictureView *>("Lab_Image");
    w.showFrame(QImage()); // null: ignored
    QCOMPARE(fps->text(), QString("FPS:--"));
    QVERIFY(!w.findChild<QPushButton *>("bn_photo")->isEnabled());

    const QImage big = QImage::fromData(TestMedia::file("uxga-1600x1200.jpg"));
    w.showFrame(big);
    // On the first picture the rate reads 0, and the photo and timer buttons become usable.
    QCOMPARE(fps->text(), QString("1600x1200 FPS:0"));
    QVERIFY(w.findChild<QPushButton *>("bn_photo")->isEnabled());
    QVERIFY(w.findChild<QPushButton *>("bn_timer")->isEnabled());
    const QSize shown = image->pictureRect().size();
    // Scaling 1600x1200 by 661/1600 gives a height of 1200 × 0.413 ≈ 495, which is within 550.
    QCOMPARE(shown, QSize(661, 495)); // fits 661 x 550, aspect kept

    const QImage small = QImage::fromData(TestMedia::file("qvga-320x240.jpg"));
    QTimer feeder;
    connect(&feeder, &QTimer::timeout, &w, [&] { w.showFrame(small); });
    // One picture every 100 ms is about 10 a second, so 9 to 11 is accepted to allow for timer
    // jitter.
    feeder.start(100);
    QTest::qWait(2600);
    feeder.stop();
    const QString text = fps->text();
    QVERIFY2(text == "320x240 FPS:10" || text == "320x240 FPS:9" || text == "320x240 FPS:11", qPrintable(text));
}

void tst_ConnectionFlow::rateReadsZeroWhenPicturesStop()
{
    AppDirFixture dir;
    MainWindow w;
    auto *fps = w.findChild<QLabel *>("lab_fps");
    const QImage small = QImage::fromData(TestMedia::file("qvga-320x240.jpg"));
    QTimer feeder;
    connect(&feeder, &QTimer::timeout, &w, [&] { w.showFrame(small); });
    feeder.start(100);
    // The number after the ':' must climb above 5 while pictures arrive.
    QTRY_VERIFY_WITH_TIMEOUT(fps->text().section(':', 1).toInt() > 5, 4000);
    feeder.stop();
    // With no pictures, the rate must drop back to 0 within 2.5 s.
    QTRY_COMPARE_WITH_TIMEOUT(fps->text(), QString("320x240 FPS:0"), 2500);
}

// Cancel used to send an empty credentials frame whose answers reopened the
// dialog, over and over.
void tst_ConnectionFlow::cancellingCredentialsEndsTheSwitch()
{
    // No stored network name, so switching to Wi-Fi opens the credentials dialog.
    Bench b(moduleIn(ModuleState::Serial, QString()));
    int dialogs = 0;
    ModalCloser closer([&](QWidget *d) {
        if (qobject_cast<wifiConfigDialog *>(d)) {
            ++dialogs;
            d->close(); // the operator cancels
        }
    });
    b.open();
    QTRY_COMPARE(b.window.currentFlowState(), int(ConnectionFlow::SerialReady));
    QTRY_COMPARE(b.codes(), QList<int>({29, 27, 1}));
    b.peer.frames.clear();
    b.child<QComboBox>("cb_connectMode")->setCurrentIndex(0);
    QTRY_COMPARE(dialogs, 1);
    // Gives a reopened dialog time to appear; the count must stay at 1.
    QTest::qWait(1500);
    QCOMPARE(dialogs, 1);
    // Only the first command of the switch goes out, with no credentials frame after the cancel.
    QCOMPARE(b.codes(), QList<int>({32}));
    QCOMPARE(b.window.currentFlowState(), int(ConnectionFlow::SerialReady));
    // The mode combo is back on its serial item.
    QCOMPARE(b.child<QComboBox>("cb_connectMode")->currentIndex(), 1);
    QVERIFY(!b.window.flowMessages().isVisible());
    QCOMPARE(b.module.mode(), int(ModuleState::Serial));
}

void tst_ConnectionFlow::unlistedFrameSizeIsNotSentBack()
{
    Bench b(moduleIn(ModuleState::Serial, "lab"));
    // The module's frame size is set to 7 before opening, so the record the window reads carries
    // it.
    b.module.handle(1, fromHex("07 00")); // a size the list does not have
    LogCapture log;
    b.open();
    QTRY_COMPARE(b.window.currentFlowState(), int(ConnectionFlow::SerialReady));
    // Leaves time for any frame-size command sent back to arrive before the codes are compared.
    QTest::qWait(800);
    QCOMPARE(b.codes(), QList<int>({29, 27}));
    QVERIFY(log.contains("unknown frame size 7 in the configuration record"));
    QCOMPARE(b.child<QComboBox>("cb_FrameSize")->currentIndex(), 0);
}

QTEST_MAIN(tst_ConnectionFlow)
#include "tst_connectionflow.moc"
