// Cutting pictures out of the multipart stream, in any chunking, bounded.
#include "multipart.h"
#include "streamsplitter.h"
#include "testsupport.h"

#include <QtTest>

class tst_StreamSplitter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splits_data();
    void splits();
    void byteByByteGivesSamePictures();
    void headerSplitBeforeBlankLineIsLogged();
    void endlessJunkStaysBounded();
    void oversizedPictureResynchronises();
};

namespace {
const QByteArray kHeader = "Content-Type: image/jpeg\r\nContent-Length: 5\r\n\r\n";
const QByteArray kBoundary = "\r\n--123456789000000000000987654321\r\n";
} // namespace

void tst_StreamSplitter::splits_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("pictures");
    QTest::newRow("two parts in one piece")
        << kBoundary + kHeader + "AAAAA" + kBoundary + kHeader + "BBBBB" + kBoundary
        << QList<QByteArray>{"AAAAA", "BBBBB"};
    QTest::newRow("leading junk skipped") << QByteArray("garbage\r\n\r\n") + kHeader + "PIC" + kBoundary
                                          << QList<QByteArray>{"PIC"};
    QTest::newRow("wrong Content-Length ignored")
        << QByteArray("Content-Type: image/jpeg\r\nContent-Length: 999\r\n\r\nSHORT") + kBoundary
        << QList<QByteArray>{"SHORT"};
    QTest::newRow("extra header lines") << QByteArray("Content-Type: image/jpeg\r\nContent-Length: 3\r\nX-Timestamp: 1\r\n\r\nXYZ") + kBoundary
                                        << QList<QByteArray>{"XYZ"};
    QTest::newRow("empty part") << kHeader + kBoundary << QList<QByteArray>{""};
    QTest::newRow("no marker ever") << QByteArray(10000, 'x') << QList<QByteArray>{};
    QTest::newRow("last part without boundary") << kHeader + "ONE" + kBoundary + kHeader + "TWO"
                                                << QList<QByteArray>{"ONE"};
    QTest::newRow("boundary bytes inside header area") << kBoundary + kBoundary + kHeader + "P" + kBoundary
                                                       << QList<QByteArray>{"P"};
}

void tst_StreamSplitter::splits()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, pictures);
    StreamSplitter splitter;
    QCOMPARE(splitter.feed(stream), pictures);
}

void tst_StreamSplitter::byteByByteGivesSamePictures()
{
    const QByteArray a = TestMedia::file("qvga-320x240.jpg");
    const QByteArray b = TestMedia::file("vga-640x480.jpg");
    const QByteArray stream = Multipart::responseHead().mid(Multipart::responseHead().indexOf("\r\n\r\n") + 4) +
                              Multipart::part(a) + Multipart::part(b) + Multipart::part(a);
    for (int chunk : {1, 5, 35, 36, 37, 1460, stream.size()}) {
        StreamSplitter splitter;
        QList<QByteArray> got;
        for (int pos = 0; pos < stream.size(); pos += chunk)
            got += splitter.feed(stream.mid(pos, chunk));
        QCOMPARE(got, (QList<QByteArray>{a, b, a}));
        QVERIFY(splitter.bufferedBytes() < 64);
    }
}

void tst_StreamSplitter::headerSplitBeforeBlankLineIsLogged()
{
    LogCapture log;
    StreamSplitter splitter;
    QCOMPARE(splitter.feed("Content-Type: image/jpeg\r\nContent-Length: 2\r\n\r"), QList<QByteArray>{});
    QCOMPARE(log.count("_startIndex error"), 1);
    QCOMPARE(splitter.feed("\nOK" + kBoundary), QList<QByteArray>{"OK"});
}

void tst_StreamSplitter::endlessJunkStaysBounded()
{
    StreamSplitter splitter;
    const QByteArray junk(64 * 1024, 'j');
    for (int i = 0; i < 200; ++i) // 12.5 MiB without a marker
        QVERIFY(splitter.feed(junk).isEmpty());
    QVERIFY(splitter.bufferedBytes() < 64);
    QCOMPARE(splitter.feed(kHeader + "AFTER" + kBoundary), QList<QByteArray>{"AFTER"});
}

void tst_StreamSplitter::oversizedPictureResynchronises()
{
    StreamSplitter splitter;
    QVERIFY(splitter.feed(kHeader).isEmpty());
    const QByteArray endless(1024 * 1024, 'p');
    for (int i = 0; i < 9; ++i) // a picture whose boundary never comes
        QVERIFY(splitter.feed(endless).isEmpty());
    QVERIFY(splitter.bufferedBytes() <= StreamSplitter::kMaxBuffered);
    QCOMPARE(splitter.feed(kBoundary + kHeader + "NEXT" + kBoundary), QList<QByteArray>{"NEXT"});
}

QTEST_MAIN(tst_StreamSplitter)
#include "tst_streamsplitter.moc"
