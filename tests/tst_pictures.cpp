// Pictures from outside are refused by their header when they would be huge;
// live pictures decoded at view size match Qt's reader pixel for pixel.
#include "jpegviewdecoder.h"
#include "livedecoder.h"
#include "picturedecoder.h"
#include "testbasics.h"

#include <QBuffer>
#include <QImageReader>

#include <QtTest>

// PictureDecoder is tested for refusing pictures by their declared size. LiveDecoder is tested for
// decoding and fitting live JPEGs into a buffer the caller keeps.
class tst_Pictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limits_data();
    void limits();
    void refusalIsLoggedOnce();
    void liveDecodeMatchesQtsReader_data();
    void liveDecodeMatchesQtsReader();
    void liveDecodeReusesItsBuffer();
    void fittedToTheView_data();
    void fittedToTheView();
    void damagedPicturesAreRefused_data();
    void damagedPicturesAreRefused();
};

// A null result is written as an empty QSize. 1600 x 1200 decodes, but 9000 x 10 is refused even
// though its 90000 pixels are far fewer than the photo's 1920000, so the limit is not on pixel
// count alone.
void tst_Pictures::limits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("UXGA photo") << TestMedia::file("uxga-1600x1200.jpg") << QSize(1600, 1200);
    QTest::newRow("declares 16000 x 16000") << TestMedia::bomb(16000, 16000) << QSize();
    QTest::newRow("declares 65500 x 65500") << TestMedia::bomb(65500, 65500) << QSize();
    QTest::newRow("declares 9000 x 10") << TestMedia::bomb(9000, 10) << QSize();
    QTest::newRow("not a picture") << QByteArray("garbage") << QSize();
}

void tst_Pictures::limits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, decoded);
    const QImage image = PictureDecoder::decode(bytes);
    // Maps a null image to QSize(), so refusals match the empty rows.
    QCOMPARE(image.isNull() ? QSize() : image.size(), decoded);
}

// Three refusals in a row may add at most one line containing refused. declaredSize reads the size
// from the header without decoding, so 20000 x 300 comes back exactly as declared.
void tst_Pictures::refusalIsLoggedOnce()
{
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        QVERIFY(PictureDecoder::decode(TestMedia::bomb(20000, 20000)).isNull());
    int lines = 0;
    for (const QString &line : log.lines())
        lines += line.contains("refused");
    QVERIFY(lines <= 1);
    QCOMPARE(PictureDecoder::declaredSize(TestMedia::bomb(20000, 300)), QSize(20000, 300));
}

// The view is fitted keeping aspect, then the decoder takes the smallest n/8 step of the picture
// not below that fit. For uxga in 661 x 550 the fit is 661 x 495; the steps are 200 x 150, 400 x
// 300, 600 x 450 and 800 x 600, so 800 x 600. For vga in 100 x 550 the fit is 100 x 75; 80 x 60 is
// too small, so 160 x 120.
void tst_Pictures::liveDecodeMatchesQtsReader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("expected"); // the decoder's own 1/8 steps, never below the fitted size
    QTest::newRow("uxga in the window's view") << "uxga-1600x1200.jpg" << QSize(661, 550) << QSize(800, 600);
    QTest::newRow("uxga in a small view") << "uxga-1600x1200.jpg" << QSize(200, 200) << QSize(200, 150);
    QTest::newRow("uxga, odd steps") << "uxga-1600x1200.jpg" << QSize(1000, 1000) << QSize(1000, 750);
    QTest::newRow("vga is not enlarged") << "vga-640x480.jpg" << QSize(661, 550) << QSize(640, 480);
    QTest::newRow("vga in a narrow view") << "vga-640x480.jpg" << QSize(100, 550) << QSize(160, 120);
    QTest::newRow("qvga, no view yet") << "qvga-320x240.jpg" << QSize() << QSize(320, 240);
}

// The view must equal, pixel for pixel and as RGB32, what QImageReader gives when asked for the
// same scaled size. The result also carries the full size and the unchanged JPEG bytes.
void tst_Pictures::liveDecodeMatchesQtsReader()
{
    QFETCH(QString, file);
    QFETCH(QSize, view);
    QFETCH(QSize, expected);
    const QByteArray jpeg = TestMedia::file(file);
    QImage scratch;
    const LiveDecoder::Result result = LiveDecoder::decode(jpeg, view, scratch);
    QCOMPARE(result.view.size(), expected);
    QCOMPARE(result.fullSize, QImage::fromData(jpeg).size());
    QCOMPARE(result.jpeg, jpeg);

    QBuffer device;
    device.setData(jpeg);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "jpeg");
    reader.setScaledSize(expected);
    const QImage qt = reader.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(result.view.format(), QImage::Format_RGB32);
    QVERIFY(result.view == qt);
}

// A second decode at the same size writes into scratch's existing pixels, at the same address.
// Once a copy of scratch is held elsewhere, the next decode must leave those shared pixels alone,
// which the deep copy taken beforehand checks.
void tst_Pictures::liveDecodeReusesItsBuffer()
{
    const QByteArray jpeg = TestMedia::file("vga-640x480.jpg");
    QImage scratch;
    LiveDecoder::decode(jpeg, QSize(661, 550), scratch);
    const uchar *buffer = scratch.constBits();
    LiveDecoder::decode(jpeg, QSize(661, 550), scratch);
    QCOMPARE(scratch.constBits(), buffer);
    const QImage stillShown = scratch; // the view holds it: a new buffer, the shown one untouched
    const QImage before = stillShown.copy();
    LiveDecoder::decode(TestMedia::file("qvga-320x240.jpg"), QSize(640, 480), scratch);
    QVERIFY(stillShown == before);
}

// Expected sizes keep the picture's aspect with the fraction dropped. 320 x 240 into 661 x 550
// gives 661 x 495.75, so 661 x 495. 400 x 296 into 200 x 550 gives 200 x 148. 660 x 495 is limited
// by height and stays 660 x 495.
void tst_Pictures::fittedToTheView_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("enlarged about twice") << QSize(320, 240) << QSize(661, 550) << QSize(661, 495);
    QTest::newRow("enlarged a little") << QSize(640, 480) << QSize(661, 550) << QSize(661, 495);
    QTest::newRow("reduced") << QSize(800, 600) << QSize(661, 550) << QSize(661, 495);
    QTest::newRow("tall view") << QSize(400, 296) << QSize(200, 550) << QSize(200, 148);
    QTest::newRow("already fits") << QSize(660, 495) << QSize(661, 495) << QSize(660, 495);
}

// A grid of coloured blocks: every block's centre keeps its colour, and the
// corners stay the picture's corners (no shift, no mirrored row or column).
void tst_Pictures::fittedToTheView()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    QFETCH(QSize, expected);
    constexpr int kColumns = 5;
    constexpr int kRows = 4;
    // Each block gets its own colour from its column and row, so a swapped or shifted block shows
    // up as a wrong colour.
    const auto colour = [](int column, int row) { return qRgb(40 * column, 50 * row, 200 - 30 * column); };
    QImage grid(picture, QImage::Format_RGB32);
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            grid.setPixel(x, y, colour(x * kColumns / grid.width(), y * kRows / grid.height()));
    grid.setPixel(0, 0, qRgb(255, 255, 255));
    grid.setPixel(grid.width() - 1, grid.height() - 1, qRgb(1, 2, 3));
    QImage into;
    const QImage fitted = LiveDecoder::fitToView(grid, view, into);
    QCOMPARE(fitted.size(), expected);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Centre of the block in the fitted size. For 661 wide, column 0 is at x = 661 / 10 =
            // 66.
            const QPoint centre((2 * column + 1) * expected.width() / (2 * kColumns),
                                (2 * row + 1) * expected.height() / (2 * kRows));
            QCOMPARE(fitted.pixel(centre), colour(column, row));
        }
    if (expected.width() >= picture.width()) { // enlarged: the corner pixels survive
        QCOMPARE(fitted.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(fitted.pixel(expected.width() - 1, expected.height() - 1), qRgb(1, 2, 3));
    }
    if (fitted.size() != picture) { // the kept buffer is written again, not a new one
        QImage kept;
        LiveDecoder::fitToView(grid, view, kept);
        const uchar *buffer = kept.constBits();
        LiveDecoder::fitToView(grid, view, kept);
        QCOMPARE(kept.constBits(), buffer);
    }
}

// Every row must give a null view when decoded for 661 x 550.
void tst_Pictures::damagedPicturesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = TestMedia::file("vga-640x480.jpg");
    const QByteArray eoi("\xFF\xD9", 2);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only start and end markers") << QByteArray("\xFF\xD8\xFF\xD9", 4);
    QTest::newRow("header cut, end marker added") << jpeg.left(300) + eoi;
    QTest::newRow("garbage with an end marker") << QByteArray(5000, '\x5A') + eoi;
    QByteArray huge = jpeg;
    // In a baseline SOF0 segment the marker and the two-byte length come first, then a precision
    // byte, so sof + 5 is the height's high byte.
    const int sof = huge.indexOf("\xFF\xC0");
    huge[sof + 5] = char(0xFF); // height 65280 and more
    QTest::newRow("header claims a huge size") << huge;
}

void tst_Pictures::damagedPicturesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QImage scratch;
    const LiveDecoder::Result result = LiveDecoder::decode(bytes, QSize(661, 550), scratch);
    QVERIFY(result.view.isNull());
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
