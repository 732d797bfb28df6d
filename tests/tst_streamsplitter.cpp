// Cutting pictures out of the multipart stream, in any chunking, bounded.
#include "multipart.h"
#include "streamsplitter.h"
#include "testbasics.h"

#include <QtTest>

// Feeds multipart picture streams to StreamSplitter and compares the pictures that feed() returns.
// The table cases cover boundaries, headers and Content-Length in many shapes. Other tests split
// one real stream into many chunk sizes and expect the same result. The rest feed floods of junk,
// endless parts and repeated markers. They check that bufferedBytes stays bounded, that
// bytesExamined grows linearly with the input, and that a good part is still found afterwards.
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
    void hostileStreamsAreExaminedBoundedTimes_data();
    void hostileStreamsAreExaminedBoundedTimes();
};

namespace {
// The header promises five bytes, which matches AAAAA and BBBBB but not every body it is paired
// with below.
const QByteArray kHeader = "Content-Type: image/jpeg\r\nContent-Length: 5\r\n\r\n";
// 36 bytes long: CRLF, two dashes, a 30-digit boundary, CRLF.
const QByteArray kBoundary = "\r\n--123456789000000000000987654321\r\n";
} // namespace

void tst_StreamSplitter::splits_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("pictures");
    QTest::newRow("two parts in one piece")
        << kBoundary + kHeader + "AAAAA" + kBoundary + kHeader + "BBBBB" + kBoundary
        << QList<QByteArray>{"AAAAA", "BBBBB"};
    QTest::newRow("leading junk skipped") << QByteArray("garbage\r\n\r\n") + kBoundary + kHeader + "PIC" + kBoundary
                                          << QList<QByteArray>{"PIC"};
    // Data before the first boundary line is preamble, so LOST is dropped even though it has a
    // header.
    QTest::newRow("part without a boundary line before it is preamble")
        << kHeader + "LOST" + kBoundary + kHeader + "KEPT" + kBoundary << QList<QByteArray>{"KEPT"};
    // A picture ends at the next boundary whatever Content-Length says: 999 bytes are promised but
    // SHORT is returned.
    QTest::newRow("Content-Length too long: the boundary decides")
        << kBoundary + "Content-Type: image/jpeg\r\nContent-Length: 999\r\n\r\nSHORT" + kBoundary
        << QList<QByteArray>{"SHORT"};
    QTest::newRow("Content-Length too short: the boundary decides")
        << kBoundary + "Content-Length: 2\r\n\r\nLONGER" + kBoundary + kHeader + "NEXT!" + kBoundary
        << QList<QByteArray>{"LONGER", "NEXT!"};
    QTest::newRow("extra header lines") << kBoundary + "Content-Type: image/jpeg\r\nContent-Length: 3\r\nX-Timestamp: 1\r\n\r\nXYZ" + kBoundary
                                        << QList<QByteArray>{"XYZ"};
    QTest::newRow("headers in another order and case")
        << kBoundary + "X-Timestamp: 17.5\r\ncontent-length:4\r\nCONTENT-TYPE: image/jpeg\r\n\r\nPICT" + kBoundary
        << QList<QByteArray>{"PICT"};
    // With no Content-Length the boundary alone ends the picture.
    QTest::newRow("no Content-Length") << kBoundary + "Content-Type: image/jpeg\r\n\r\nFREE" + kBoundary
                                       << QList<QByteArray>{"FREE"};
    QTest::newRow("no headers at all") << kBoundary + "\r\nBARE" + kBoundary << QList<QByteArray>{"BARE"};
    // A part with headers but no body yields one empty picture, not none.
    QTest::newRow("empty part") << kBoundary + kHeader + kBoundary << QList<QByteArray>{""};
    QTest::newRow("no boundary ever") << QByteArray(10000, 'x') << QList<QByteArray>{};
    // TWO has no closing boundary yet, so it stays buffered and is not returned.
    QTest::newRow("last part without boundary") << kBoundary + kHeader + "ONE" + kBoundary + kHeader + "TWO"
                                                << QList<QByteArray>{"ONE"};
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
    // Keeps only what follows the first blank line of the response head, that is the body without
    // the HTTP header.
    const QByteArray stream = Multipart::responseHead().mid(Multipart::responseHead().indexOf("\r\n\r\n") + 4) +
                              Multipart::part(a) + Multipart::part(b) + Multipart::part(a);
    // 35, 36 and 37 straddle kBoundary's 36-byte length; 1460 is a common TCP segment payload
    // size. The last chunk size feeds the whole stream at once.
    for (int chunk : {1, 5, 35, 36, 37, 1460, stream.size()}) {
        StreamSplitter splitter;
        QList<QByteArray> got;
        for (int pos = 0; pos < stream.size(); pos += chunk)
            got += splitter.feed(stream.mid(pos, chunk));
        QCOMPARE(got, (QList<QByteArray>{a, b, a}));
        // After every part has been returned, almost nothing may remain buffered.
        QVERIFY(splitter.bufferedBytes() < 64);
    }
}

void tst_StreamSplitter::headerSplitBeforeBlankLineIsLogged()
{
    LogCapture log;
    StreamSplitter splitter;
    // The input stops between the CR and LF of the blank line, so the header is not finished yet.
    QCOMPARE(splitter.feed(kBoundary + "Content-Type: image/jpeg\r\nContent-Length: 2\r\n\r"), QList<QByteArray>{});
    QCOMPARE(log.count("_startIndex error"), 1);
    // The rest of the blank line arrives in the next feed, and the picture comes out complete.
    QCOMPARE(splitter.feed("\nOK" + kBoundary), QList<QByteArray>{"OK"});
}

void tst_StreamSplitter::endlessJunkStaysBounded()
{
    StreamSplitter splitter;
    const QByteArray junk(64 * 1024, 'j');
    // 200 × 64 KiB = 12.5 MiB with no boundary in it.
    for (int i = 0; i < 200; ++i) // 12.5 MiB without a marker
        QVERIFY(splitter.feed(junk).isEmpty());
    // Junk that can hold no marker is discarded as it arrives, apart from a small tail.
    QVERIFY(splitter.bufferedBytes() < 64);
    QCOMPARE(splitter.feed(kBoundary + kHeader + "AFTER" + kBoundary), QList<QByteArray>{"AFTER"});
}

void tst_StreamSplitter::oversizedPictureResynchronises()
{
    StreamSplitter splitter;
    // Opens a part with no Content-Length, so only a boundary could end it.
    QVERIFY(splitter.feed(kBoundary + "Content-Type: image/jpeg\r\n\r\n").isEmpty());
    const QByteArray endless(1024 * 1024, 'p');
    for (int i = 0; i < 9; ++i) // a picture whose boundary never comes
        QVERIFY(splitter.feed(endless).isEmpty());
    // 9 MiB of body without a boundary must not grow the buffer past kMaxBuffered.
    QVERIFY(splitter.bufferedBytes() <= StreamSplitter::kMaxBuffered);
    QCOMPARE(splitter.feed(kBoundary + kHeader + "NEXT" + kBoundary), QList<QByteArray>{"NEXT"});
}

void tst_StreamSplitter::hostileStreamsAreExaminedBoundedTimes_data()
{
    QTest::addColumn<QByteArray>("pattern");
    // Each pattern repeats something the splitter searches for, to catch rescanning of the same
    // bytes.
    QTest::newRow("old part marker flood") << QByteArray("Content-Type: image/jpeg\r\nContent-Length:");
    QTest::newRow("boundary line flood") << StreamSplitter::boundaryLine();
    QTest::newRow("blank line flood") << QByteArray("\r\n");
    QTest::newRow("headers that never end") << kBoundary + "X-Pad: " + QByteArray(100, 'h') + "\r\n";
    QTest::newRow("lying huge length") << kBoundary + "Content-Length: 99999999\r\n\r\n";
    QTest::newRow("endless part") << QByteArray(4096, 'p');
}

void tst_StreamSplitter::hostileStreamsAreExaminedBoundedTimes()
{
    QFETCH(QByteArray, pattern);
    QByteArray chunk;
    // The pattern is repeated until the chunk holds at least 64 KiB.
    while (chunk.size() < 64 * 1024)
        chunk += pattern;
    StreamSplitter splitter;
    qint64 fed = 0;
    splitter.feed(kBoundary + "Content-Type: image/jpeg\r\n\r\n"); // a part is open when the flood starts
    for (int i = 0; i < 200; ++i) { // ~13 MiB, past the buffer's bound
        splitter.feed(chunk);
        fed += chunk.size();
        // One chunk above kMaxBuffered is allowed, because the bound applies to what is kept
        // between feeds.
        QVERIFY(splitter.bufferedBytes() <= StreamSplitter::kMaxBuffered + chunk.size());
    }
    // Each fed byte may be looked at three times on average at most. For 13 MiB fed, about 39 MiB
    // may be examined.
    QVERIFY2(splitter.bytesExamined() <= 3 * fed, qPrintable(QString::number(double(splitter.bytesExamined()) / fed)));
    // A good stream afterwards shows pictures again (its first part may go to resynchronising).
    const QList<QByteArray> after = splitter.feed(kBoundary + kHeader + "FIRST" + kBoundary + kHeader + "AFTER" + kBoundary);
    // value() returns "none" when the list is empty: an index of -1 falls back to the default, so
    // the failure message stays readable.
    QCOMPARE(after.value(after.size() - 1, "none"), QByteArray("AFTER"));
}

QTEST_MAIN(tst_StreamSplitter)
#include "tst_streamsplitter.moc"
