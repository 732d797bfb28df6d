// The serial worker and panel against a pseudo-terminal playing the module.
#include "clickedcombobox.h"
#include "framecodec.h"
#include "ptypeer.h"
#include "serialconnect.h"
#include "serialrevice.h"
#include "testsupport.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <ctime>

// Tests the serial worker (SerialRevice) and its panel (SerialConnect) against a PtyPeer. The peer
// records each frame it receives and can answer through a script. Worker drives SerialRevice
// directly by queuing calls onto it. Other tests open the port through the panel and watch its
// signals. The tests check what goes out after opening and how many times an unanswered command is
// repeated. They check one frame per 500 ms tick, what a closed port keeps, and how replies and
// pictures are delivered. They also check that a credentials frame stays out of the log and that a
// lost device is reported once without a busy loop.
class tst_SerialLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingSendsConfigThenModeQuery();
    void unansweredCommandGoesOutTenTimes();
    void queuedCommandsGoOutOnePerTick();
    void closedPortDropsValuesButKeepsArrays();
    void repliesAndPicturesReachThePanelSignals();
    void credentialsFrameIsNeverLogged();
    void lostDeviceIsReportedOnceWithoutSpinning();
    void truncationIsJudgedPerPicture();
};

namespace {

struct Worker
{
    SerialRevice revice;
    QSignalSpy states{&revice, &SerialRevice::serialState};
    void call(std::function<void(SerialRevice &)> f)
    {
        // Queued rather than direct, so f runs when revice's event loop next processes events, not
        // inside this call.
        QMetaObject::invokeMethod(&revice, [this, f] { f(revice); }, Qt::QueuedConnection);
    }
    void open(const QString &path)
    {
        // Only the first serialState signal is awaited, so open() is meant to be called once per
        // Worker.
        call([path](SerialRevice &r) { r.SerialCtrl(path, 0); });
        QTRY_COMPARE(states.count(), 1);
    }
};

QList<int> codes(const QList<PtyPeer::Frame> &frames)
{
    QList<int> out;
    for (const auto &f : frames)
        out << f.cmd;
    return out;
}

double cpuSeconds()
{
    // std::clock measures CPU time used by the whole process, so a spinning worker thread shows up
    // even while the test thread sleeps.
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

void tst_SerialLink::openingSendsConfigThenModeQuery()
{
    PtyPeer peer;
    // Answers every frame with the high bit set, for example 29 with 0x9D, as an acknowledgement.
    peer.setScript([](PtyPeer &p, const PtyPeer::Frame &f) { p.reply(f.cmd | 0x80, {}); });
    SerialConnect panel;
    QSignalSpy connecting(&panel, &SerialConnect::sendSerialConnecting);
    QVERIFY(openSerialPort(&panel, peer.portPath()));
    QCOMPARE(connecting.count(), 1);
    QCOMPARE(panel.findChild<QPushButton *>("bn_connect")->text(), QString("close"));
    QTRY_COMPARE(peer.frames.size(), 2);
    // The configuration command 29 goes out first, then 27, each with a two-byte zero payload.
    QCOMPARE(codes(peer.frames), QList<int>({29, 27}));
    QCOMPARE(peer.frames[0].payload, fromHex("00 00"));
    QCOMPARE(peer.frames[1].payload, fromHex("00 00"));

    // A second press on the same button closes the port again.
    QTest::mousePress(panel.findChild<QPushButton *>("bn_connect"), Qt::LeftButton);
    QTRY_VERIFY(!panel.serialOpen);
    QCOMPARE(panel.findChild<QPushButton *>("bn_connect")->text(), QString("connect"));
}

void tst_SerialLink::unansweredCommandGoesOutTenTimes()
{
    PtyPeer peer;
    Worker w;
    w.open(peer.portPath());
    // No script is set, so nothing is ever answered. The 16-bit value goes out low byte first, as
    // FE FF.
    w.call([](SerialRevice &r) { r.sendData(5, 0xFFFE, 10); });
    // At one send per 500 ms tick, ten sends take about 4.5 s. 6.2 s also leaves room for a wrong
    // eleventh send to show.
    QTest::qWait(6200);
    const QByteArray frame = FrameCodec::encode(5, fromHex("FE FF"));
    // The raw bytes must be exactly ten copies of the frame: no more sends, and no other bytes.
    QCOMPARE(peer.raw, frame.repeated(10));
    QCOMPARE(w.revice.queuedCount(), 0);
}

void tst_SerialLink::queuedCommandsGoOutOnePerTick()
{
    PtyPeer peer;
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    peer.setScript([&](PtyPeer &p, const PtyPeer::Frame &f) {
        arrivals << clock.elapsed();
        // Replies with the same command byte, so each command is answered and not sent again.
        p.reply(f.cmd, {});
    });
    Worker w;
    QSignalSpy replies(&w.revice, &SerialRevice::revicePack);
    w.open(peer.portPath());
    w.call([](SerialRevice &r) {
        for (int cmd = 1; cmd <= 10; ++cmd)
            r.sendData(uchar(cmd), ushort(cmd), 10);
    });
    // Nine 500 ms gaps need about 4.5 s, so 8 s is generous.
    QTRY_COMPARE_WITH_TIMEOUT(peer.frames.size(), 10, 8000);
    QCOMPARE(codes(peer.frames), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Each frame needs a tick of its own, 500 ms apart. Reads on this side can
    // bunch up under load, so judge the whole run rather than single gaps.
    QVERIFY2(arrivals.last() - arrivals.first() >= 3500, "frames went out faster than one per tick");
    QTRY_COMPARE(replies.count(), 10);
    QCOMPARE(w.revice.queuedCount(), 0);
}

void tst_SerialLink::closedPortDropsValuesButKeepsArrays()
{
    PtyPeer peer;
    peer.setScript([](PtyPeer &p, const PtyPeer::Frame &f) { p.reply(f.cmd, {}); });
    Worker w;
    // Queued before the port is opened.
    w.call([](SerialRevice &r) {
        r.sendData(2, 40, 10);
        r.sendArray(22, fromHex("03 00"), 10);
        r.sendArray(31, fromHex("04 63 61 6D 00 01 00"), 10); // a password never waits for a port
    });
    // Only the array for command 22 is kept. The plain value is dropped and command 31 is never
    // queued.
    QTRY_COMPARE(w.revice.queuedCount(), 1);
    w.open(peer.portPath());
    QTRY_COMPARE(peer.frames.size(), 1);
    QCOMPARE(peer.frames[0].cmd, uchar(22));
    QCOMPARE(peer.frames[0].payload, fromHex("03 00"));
    // 700 ms is more than one tick, so a dropped command that went out late would show here.
    QTest::qWait(700);
    QCOMPARE(peer.frames.size(), 1);
}

void tst_SerialLink::repliesAndPicturesReachThePanelSignals()
{
    PtyPeer peer;
    SerialConnect panel;
    QSignalSpy images(&panel, &SerialConnect::sendImage);
    QSignalSpy packets(&panel, &SerialConnect::sendArray);
    QVERIFY(openSerialPort(&panel, peer.portPath()));
    QTRY_COMPARE(peer.frames.size(), 1); // 29 at the head of the queue

    // The high bit is stripped from the command, so 0x9D arrives as 29.
    peer.reply(0x9D, fromHex("01 02 03")); // acknowledges 29, delivered as 29
    peer.reply(33, fromHex("C0 A8 00 CA"));
    QTRY_COMPARE(packets.count(), 2);
    QCOMPARE(packets[0][0].value<uchar>(), uchar(29));
    QCOMPARE(packets[0][1].toByteArray(), fromHex("01 02 03"));
    QCOMPARE(packets[1][0].value<uchar>(), uchar(33 & 0x7F));
    QCOMPARE(packets[1][1].toByteArray(), fromHex("C0 A8 00 CA"));

    const QByteArray jpeg = TestMedia::file("vga-640x480.jpg");
    // Command 0 carries a picture, which comes out of sendImage instead of sendArray.
    peer.reply(0, jpeg);
    QTRY_COMPARE(images.count(), 1);
    QCOMPARE(images[0][0].value<QImage>().size(), QSize(640, 480));

    // The cut picture must not produce an image. The next good one is image number two, at
    // 320x240.
    peer.reply(0, jpeg.left(jpeg.size() * 3 / 4)); // decoder warns "premature end"
    peer.reply(0, TestMedia::file("qvga-320x240.jpg"));
    QTRY_COMPARE(images.count(), 2);
    QCOMPARE(images[1][0].value<QImage>().size(), QSize(320, 240));
}

void tst_SerialLink::credentialsFrameIsNeverLogged()
{
    PtyPeer peer;
    LogCapture log;
    Worker w;
    w.open(peer.portPath());
    w.call([](SerialRevice &r) {
        r.sendArray(31, fromHex("07 73 65 63 72 65 74 00 01 00"), 1);
        r.sendData(2, 0x77, 1);
    });
    QTRY_COMPARE(peer.frames.size(), 2);
    const QString secretFrame = FrameCodec::encode(31, fromHex("07 73 65 63 72 65 74 00 01 00")).toHex(' ');
    // sendData writes the value as two bytes, low byte first: 0x77 becomes 77 00.
    const QString valueFrame = FrameCodec::encode(2, fromHex("77 00")).toHex(' ');
    bool valueLogged = false;
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(secretFrame), "the credentials frame reached the log");
        // The value frame must appear as its own line of space-separated hex. This proves logging
        // works, so the absence of the secret frame means something.
        valueLogged |= line.trimmed() == valueFrame;
    }
    QVERIFY(valueLogged);
}

void tst_SerialLink::lostDeviceIsReportedOnceWithoutSpinning()
{
    PtyPeer peer;
    SerialConnect panel;
    QSignalSpy errors(panel.serialWorker(), &SerialRevice::serialError);
    QVERIFY(openSerialPort(&panel, peer.portPath()));
    // Closes the modal error box that the lost port brings up, so the test is not blocked.
    ModalCloser closer;
    peer.hangUp();
    QTRY_COMPARE(errors.count(), 1);
    QTRY_COMPARE(closer.seen(), 1); // the "Serial Error" message
    QVERIFY(!panel.serialOpen);
    QCOMPARE(panel.findChild<QPushButton *>("bn_connect")->text(), QString("connect"));

    const double before = cpuSeconds();
    // Within a 1 s wait a spinning thread would use nearly a full second of CPU. Under 0.5 s means
    // the worker is idle, and the error count stays at one.
    QTest::qWait(1000);
    QVERIFY2(cpuSeconds() - before < 0.5, "the worker thread keeps spinning");
    QCOMPARE(errors.count(), 1);
}

QTEST_MAIN(tst_SerialLink)
#include "tst_seriallink.moc"

// Another thread's log lines arriving while a cut-short picture is decoded
// must neither hide its failure nor be swallowed.
void tst_SerialLink::truncationIsJudgedPerPicture()
{
    // A 3/4-length copy of the VGA picture is the truncated case.
    const QByteArray good = TestMedia::file("vga-640x480.jpg");
    const QByteArray cut = good.left(good.size() * 3 / 4);
    LogCapture log;
    std::atomic<bool> stop{false};
    // Logs a line roughly every 50 µs from another thread during all 80 decodes.
    QThread *chatter = QThread::create([&stop] {
        while (!stop) {
            qDebug("worker line");
            QThread::usleep(50);
        }
    });
    chatter->start();
    for (int i = 0; i < 40; ++i) {
        // Alternating cut and good pictures 40 times checks that a failure is tied to the picture
        // that caused it and does not carry over.
        QVERIFY(SerialConnect::decodePicture(cut).isNull());
        QCOMPARE(SerialConnect::decodePicture(good).size(), QSize(640, 480));
    }
    stop = true;
    chatter->wait();
    delete chatter;
    // The other thread's lines must still reach the log, not be taken in by the decode.
    QVERIFY(log.count("worker line") > 0);
}
