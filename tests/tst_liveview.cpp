// The live view fed through the real links: pictures shown at the view's size
// with their aspect kept, photos that are the module's own bytes, and a module
// that sends faster than pictures can be shown.
#include "httpconnect.h"
#include "httppeer.h"
#include "mainwindow.h"
#include "pictureview.h"
#include "ptypeer.h"
#include "serialconnect.h"
#include "testsupport.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class tst_LiveView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shownScaledWithAspectKept_data();
    void shownScaledWithAspectKept();
    void photoIsTheModulesBytesOverSerial();
    void photoIsTheModulesBytesOverWifi();
    void floodShowsTheNewestAndStaysBounded();
};

namespace {

QString nextAddress()
{
    static int last = 120;
    return QStringLiteral("127.0.0.%1").arg(++last);
}

// Left half red, right half blue: a pixel check tells scaling and aspect apart.
QByteArray halves(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return jpeg;
}


// Presses the photo button; the bytes of the one photo in the gallery.
QByteArray takePhoto(MainWindow &w)
{
    QTest::mousePress(w.findChild<QPushButton *>("bn_photo"), Qt::LeftButton);
    auto *gallery = w.findChild<QListWidget *>("listWidget");
    if (gallery->count() != 1)
        return QByteArray();
    QFile photo(gallery->item(0)->data(Qt::UserRole + 1).toString());
    return photo.open(QIODevice::ReadOnly) ? photo.readAll() : QByteArray();
}

// What the view shows where it draws the picture, as painted.
QPixmap shown(MainWindow &w)
{
    auto *view = w.findChild<PictureView *>("Lab_Image");
    return view->pictureRect().isEmpty() ? QPixmap() : view->grab(view->pictureRect());
}

} // namespace

void tst_LiveView::initTestCase()
{
    TestPorts::use();
}

void tst_LiveView::shownScaledWithAspectKept_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    QTest::newRow("UXGA, decoded smaller") << QSize(1600, 1200) << QSize(661, 495);
    QTest::newRow("VGA, slightly larger") << QSize(640, 480) << QSize(661, 495);
    QTest::newRow("QVGA, enlarged") << QSize(320, 240) << QSize(661, 495);
    QTest::newRow("CIF") << QSize(400, 296) << QSize(661, 489);
}

void tst_LiveView::shownScaledWithAspectKept()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    AppDirFixture dir;
    MainWindow w;
    w.showPicture(halves(picture));
    QTRY_VERIFY(!shown(w).isNull());
    const QImage image = shown(w).toImage();
    QCOMPARE(image.size(), view);
    const QColor left = image.pixelColor(view.width() / 4, view.height() / 2);
    const QColor right = image.pixelColor(view.width() * 3 / 4, view.height() / 2);
    QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
    QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
    QCOMPARE(w.findChild<QLabel *>("lab_fps")->text(),
             QString("%1x%2 FPS:0").arg(picture.width()).arg(picture.height()));
}

void tst_LiveView::photoIsTheModulesBytesOverSerial()
{
    AppDirFixture dir;
    PtyPeer peer;
    MainWindow w;
    QVERIFY(openSerialPort(w.serialLink(), peer.portPath()));
    const QByteArray jpeg = TestMedia::file("vga-640x480.jpg");
    peer.reply(0, jpeg);
    QTRY_VERIFY(w.findChild<QPushButton *>("bn_photo")->isEnabled());
    peer.reply(0, jpeg.left(jpeg.size() / 2)); // cut short: never the photo
    QTest::qWait(300);
    QCOMPARE(takePhoto(w), jpeg);
    QVERIFY(w.findChild<QListWidget *>("listWidget")->item(0)->icon().actualSize(QSize(50, 50)).width() <= 50);
}

void tst_LiveView::photoIsTheModulesBytesOverWifi()
{
    AppDirFixture dir;
    HttpPeer peer(nextAddress());
    MainWindow w;
    w.wifiLink()->setDeviceAddress(peer.address(), true);
    QTRY_COMPARE(peer.openStreams(), 1);
    const QByteArray jpeg = TestMedia::file("uxga-1600x1200.jpg");
    peer.sendPicture(jpeg);
    QTRY_VERIFY(w.findChild<QPushButton *>("bn_photo")->isEnabled());
    QCOMPARE(takePhoto(w), jpeg);
}

// Used to decode every buffered picture on the window's thread while the
// stream's buffer grew without bound: gigabytes in seconds.
void tst_LiveView::floodShowsTheNewestAndStaysBounded()
{
    AppDirFixture dir;
    HttpPeer peer(nextAddress());
    MainWindow w;
    auto *decoder = w.findChild<LiveDecoder *>();
    QVERIFY(decoder);
    QList<qint64> shownAt;
    QElapsedTimer clock;
    clock.start();
    connect(decoder, &LiveDecoder::decoded, this, [&] { shownAt << clock.elapsed(); });
    w.wifiLink()->setDeviceAddress(peer.address(), true);
    QTRY_COMPARE(peer.openStreams(), 1);

    const QByteArray part = "Content-Type: image/jpeg\r\nContent-Length: 0\r\n\r\n" +
                            TestMedia::file("vga-640x480.jpg") + "\r\n--123456789000000000000987654321\r\n";
    const long rssBefore = ProcessStats::residentKb();
    int sent = 0;
    QTimer pump;
    connect(&pump, &QTimer::timeout, this, [&] {
        while (peer.streamBacklog() < 512 * 1024) { // as fast as the program takes them
            peer.streamWrite(part);
            ++sent;
        }
    });
    pump.start(1);
    long rssPeak = rssBefore;
    while (clock.elapsed() < 4000) {
        QTest::qWait(100);
        rssPeak = qMax(rssPeak, ProcessStats::residentKb());
    }
    pump.stop();
    const QString label = w.findChild<QLabel *>("lab_fps")->text();
    QVERIFY2(sent > 2 * shownAt.size(), qPrintable(QString("sent %1, shown %2").arg(sent).arg(shownAt.size())));
    QVERIFY2(rssPeak - rssBefore < 64 * 1024, qPrintable(QString("grew by %1 KB").arg(rssPeak - rssBefore)));
    // The rate shown is pictures shown, not pictures received.
    int busiestSecond = 0;
    for (int i = 0; i < shownAt.size(); ++i) {
        int n = 0;
        for (int j = i; j < shownAt.size() && shownAt[j] - shownAt[i] < 1000; ++j)
            ++n;
        busiestSecond = qMax(busiestSecond, n);
    }
    const int rate = label.section(':', 1).toInt();
    QVERIFY2(rate > 0 && rate <= busiestSecond + 1, qPrintable(QString("%1, busiest second %2").arg(label).arg(busiestSecond)));
}

QTEST_MAIN(tst_LiveView)
#include "tst_liveview.moc"
