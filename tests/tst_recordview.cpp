// Recording from the window over either link: the module's pictures stored
// byte for byte with rising time stamps, a new file for a new frame size, and
// a recording cut off by a lost link or an unusable folder that ends properly
// and says so. Files are read back with libavformat.
#include "httpconnect.h"
#include "httppeer.h"
#include "mainwindow.h"
#include "ptypeer.h"
#include "serialconnect.h"
#include "testsupport.h"
#include "videoprobe.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

class tst_RecordView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void recordingOverEachLink_data();
    void recordingOverEachLink();
    void frameSizeChangeGivesTwoFiles();
    void lostStreamEndsTheFileAndSaysSo();
    void unusableFolderSaysSo();
};

namespace {

QString nextAddress()
{
    static int last = 160;
    return QStringLiteral("127.0.0.%1").arg(++last);
}

// Builds count JPEGs of one size, passing 40 + i as the third argument: 40 for the first picture,
// 51 for the twelfth.
QList<QByteArray> pictures(int count, int width, int height)
{
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i)
        out.append(TestMedia::jpeg(width, height, 40 + i));
    return out;
}

// A window with its photo folder and one link to a module stand-in.
struct Rig
{
    // Members are built in declaration order. app and photos must come before w, because w's
    // constructor reads photos.path().
    AppDirFixture app;
    QTemporaryDir photos;
    MainWindow w{nullptr, photos.path()};
    std::unique_ptr<PtyPeer> pty;
    std::unique_ptr<HttpPeer> http;
    // Counts sendPicture signals from whichever link is open. stream() uses it to know a picture
    // has been taken in.
    std::unique_ptr<QSignalSpy> received;
    // Set by connect() to push one JPEG through the peer of the chosen link. Empty until connect()
    // succeeds.
    std::function<void(const QByteArray &)> send;

    // Returns false instead of failing, so the caller's QVERIFY reports where a connection was not
    // made.
    bool connect(bool wifi)
    {
        if (wifi) {
            http = std::make_unique<HttpPeer>(nextAddress());
            // The spy is created before the address is set, so no picture from the new link can be
            // missed.
            received = std::make_unique<QSignalSpy>(w.wifiLink(), &httpconnect::sendPicture);
            w.wifiLink()->setDeviceAddress(http->address(), true);
            // Waits until the peer has exactly one open picture stream, meaning the window has
            // subscribed.
            if (!QTest::qWaitFor([this] { return http->openStreams() == 1; }))
                return false;
            send = [this](const QByteArray &jpeg) { http->sendPicture(jpeg); };
        } else {
            pty = std::make_unique<PtyPeer>();
            received = std::make_unique<QSignalSpy>(w.serialLink(), &SerialConnect::sendPicture);
            if (!openSerialPort(w.serialLink(), pty->portPath()))
                return false;
            // Serial pictures go out as replies with command 0.
            send = [this](const QByteArray &jpeg) { pty->reply(0, jpeg); };
        }
        return true;
    }
    // Sends each picture and waits for the link to take it.
    void stream(const QList<QByteArray> &jpegs, int gapMs)
    {
        for (const QByteArray &jpeg : jpegs) {
            // The count is taken before sending, so each picture waits for its own signal rather
            // than an earlier one.
            const int before = received->count();
            send(jpeg);
            QVERIFY(QTest::qWaitFor([&] { return received->count() > before; }));
            // Spaces the pictures in time. At 100 ms, twelve pictures span about 1.1 s.
            QTest::qWait(gapMs);
        }
    }
    QPushButton *recordButton() { return w.findChild<QPushButton *>("bn_record"); }
    // Connects and shows a first picture, which enables the record button.
    bool ready(bool wifi)
    {
        if (!connect(wifi))
            return false;
        send(TestMedia::file("qvga-320x240.jpg"));
        return QTest::qWaitFor([this] { return recordButton()->isEnabled(); });
    }
    QString recordLabel() { return w.findChild<QLabel *>("lb_record")->text(); }
};

} // namespace

// TestPorts::use() runs once before all tests.
void tst_RecordView::initTestCase()
{
    TestPorts::use();
}

void tst_RecordView::recordingOverEachLink_data()
{
    QTest::addColumn<bool>("wifi");
    QTest::newRow("serial") << false;
    QTest::newRow("wifi") << true;
}

void tst_RecordView::recordingOverEachLink()
{
    QFETCH(bool, wifi);
    Rig rig;
    QVERIFY(rig.connect(wifi));
    // The button stays disabled after connecting until a picture has arrived.
    QVERIFY(!rig.recordButton()->isEnabled()); // nothing to record before a picture
    rig.send(TestMedia::file("qvga-320x240.jpg"));
    QTRY_VERIFY(rig.recordButton()->isEnabled());

    QTest::mouseClick(rig.recordButton(), Qt::LeftButton);
    QVERIFY(rig.w.recording());
    // Right after the click the label starts at zero elapsed time, followed by two spaces.
    QVERIFY2(rig.recordLabel().startsWith("00:00:00  "), qPrintable(rig.recordLabel()));
    const QList<QByteArray> sent = pictures(12, 320, 240);
    rig.stream(sent, 100);
    // Elapsed time and the file's size, once a second.
    QVERIFY2(rig.recordLabel().contains(QRegularExpression("^00:00:0[1-9]  \\d+(\\.\\d)? (KiB|MiB)$")),
             qPrintable(rig.recordLabel()));
    QTest::mouseClick(rig.recordButton(), Qt::LeftButton);
    QVERIFY(!rig.w.recording());
    QVERIFY(rig.recordLabel().isEmpty());

    QCOMPARE(rig.w.recordingFiles().size(), 1);
    const QString file = rig.w.recordingFiles().constFirst();
    // Recordings go straight into the photo folder given to the window.
    QCOMPARE(QFileInfo(file).dir(), QDir(rig.photos.path()));
    // The name is four digits, five groups of an underscore and two digits, then an underscore,
    // three digits and ".mkv".
    QVERIFY2(QFileInfo(file).fileName().contains(QRegularExpression("^\\d{4}(_\\d\\d){5}_\\d{3}\\.mkv$")),
             qPrintable(file));
    const VideoProbe probe = VideoProbe::read(file);
    QCOMPARE(probe.codec, QString("mjpeg"));
    QCOMPARE(probe.packets.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i) {
        QVERIFY2(probe.packets[i].bytes == sent[i], qPrintable(QString::number(i)));
        // Time stamps must rise strictly, with no two packets sharing one.
        if (i > 0)
            QVERIFY(probe.packets[i].ms > probe.packets[i - 1].ms);
    }
    // Twelve pictures a tenth of a second apart span a little over 1.1 s.
    const qint64 span = probe.packets.last().ms - probe.packets.first().ms;
    // Eleven gaps of at least 100 ms each give at least 1.1 s, so 1000 ms leaves a margin. The
    // 3000 ms ceiling allows slow delivery.
    QVERIFY2(span >= 1000 && span < 3000, qPrintable(QString::number(span)));
    QCOMPARE(rig.w.findChild<QListWidget *>("listWidget")->count(), 0); // recordings are not photos
}

void tst_RecordView::frameSizeChangeGivesTwoFiles()
{
    Rig rig;
    QVERIFY(rig.ready(false));
    QTest::mouseClick(rig.recordButton(), Qt::LeftButton);
    const QList<QByteArray> small = pictures(2, 320, 240);
    const QList<QByteArray> large = pictures(3, 640, 480);
    // The first two pictures are 320x240 and the next three are 640x480, so the change comes at
    // the third picture.
    rig.stream(small, 20);
    rig.stream(large, 20);
    QTest::mouseClick(rig.recordButton(), Qt::LeftButton);

    const QStringList files = rig.w.recordingFiles();
    QCOMPARE(files.size(), 2);
    // files[0] must be the earlier, smaller recording; the list keeps creation order.
    const VideoProbe first = VideoProbe::read(files[0]);
    const VideoProbe second = VideoProbe::read(files[1]);
    QCOMPARE(first.size, QSize(320, 240));
    QCOMPARE(first.packets.size(), 2);
    QCOMPARE(second.size, QSize(640, 480));
    QCOMPARE(second.packets.size(), 3);
    QVERIFY(second.packets.last().bytes == large.last());
}

void tst_RecordView::lostStreamEndsTheFileAndSaysSo()
{
    Rig rig;
    QVERIFY(rig.ready(true));
    QTest::mouseClick(rig.recordButton(), Qt::LeftButton);
    const QList<QByteArray> sent = pictures(3, 320, 240);
    // stream() waits until each picture is received, so all three are in the file before the
    // streams close.
    rig.stream(sent, 50);
    rig.http->closeStreams(); // the module goes away mid-recording

    // Recording stops by itself; no second click is made.
    QTRY_VERIFY(!rig.w.recording());
    QVERIFY(!rig.recordButton()->isChecked());
    QVERIFY(rig.w.recordingMessages().isVisible());
    QVERIFY2(rig.w.recordingMessages().text().startsWith("Recording ended: the Wi-Fi picture stream ended"),
             qPrintable(rig.w.recordingMessages().text()));
    QCOMPARE(rig.w.recordingFiles().size(), 1);
    const VideoProbe probe = VideoProbe::read(rig.w.recordingFiles().constFirst());
    QCOMPARE(probe.packets.size(), sent.size());
    QVERIFY(probe.packets.last().bytes == sent.last());
}

void tst_RecordView::unusableFolderSaysSo()
{
    Rig rig;
    QVERIFY(rig.ready(false));
    // The folder is removed after the window is ready but before recording starts, so the failure
    // comes when the file is created.
    QVERIFY(QDir(rig.photos.path()).removeRecursively()); // the folder is gone (an unplugged stick)
    QTest::mouseClick(rig.recordButton(), Qt::LeftButton);
    // One picture is enough to trigger the attempt to open a file.
    rig.stream(pictures(1, 320, 240), 0);

    QTRY_VERIFY(!rig.w.recording());
    QVERIFY(rig.w.recordingMessages().isVisible());
    QVERIFY2(rig.w.recordingMessages().text().startsWith("Recording stopped: cannot create "),
             qPrintable(rig.w.recordingMessages().text()));
    // A recording that never got a file leaves the file list empty.
    QVERIFY(rig.w.recordingFiles().isEmpty());
}

QTEST_MAIN(tst_RecordView)
#include "tst_recordview.moc"
