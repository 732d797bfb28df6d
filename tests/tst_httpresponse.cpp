// Reading the stream's HTTP response: the head, then the body as its framing
// says, byte for byte in any pieces; bounded against lying or endless heads.
#include "httpresponsereader.h"

#include <QtTest>

class tst_HttpResponse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bodies_data();
    void bodies();
    void failures_data();
    void failures();
    void endlessHeadStaysBounded();
};

namespace {

// The body handed on so far and the reader that produced it, returned together so tests can check
// both.
struct Read
{
    QByteArray body;
    HttpResponseReader reader;
};

// Fed in pieces of `piece` bytes (0: all at once).
Read read(const QByteArray &response, int piece)
{
    Read r;
    // A piece of 0 means one feed of everything; qMax keeps the step at 1 or more, so the loop
    // always advances.
    const int step = piece > 0 ? piece : qMax(1, response.size());
    for (int at = 0; at < response.size(); at += step)
        r.body += r.reader.feed(response.mid(at, step));
    return r;
}

const QByteArray kMultipartHead = "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=B\r\n\r\n";

} // namespace

void tst_HttpResponse::bodies_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("done");        // the body's end is known
    QTest::addColumn<bool>("cleanAtClose"); // the connection closing now is a proper end
    QTest::addColumn<int>("status");
    // With no length and no chunking the body runs until the connection closes. It is never done,
    // but a close now is a clean end.
    QTest::newRow("until close (the module's stream)") << kMultipartHead + "--B\r\n\xFF\xD8 pic \xFF\xD9"
                                                       << QByteArray("--B\r\n\xFF\xD8 pic \xFF\xD9") << false << true
                                                       << 200;
    QTest::newRow("Content-Length, extra bytes ignored")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nHELLOextra") << QByteArray("HELLO") << true << true
        << 200;
    // Only 5 of the 10 promised bytes arrive, so the body is not done and a close would leave it
    // short. The header name is also lower case with no space.
    QTest::newRow("Content-Length cut short") << QByteArray("HTTP/1.1 200 OK\r\ncontent-length:10\r\n\r\nHELLO")
                                              << QByteArray("HELLO") << false << false << 200;
    // A non-200 status is read, not treated as a failure, and a zero length ends the body at once.
    QTest::newRow("empty body") << QByteArray("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n") << QByteArray()
                                << true << true << 404;
    // The chunk extension after ";" is skipped, 1a is 26 (the alphabet), and the trailer after the
    // 0 chunk stays out of the body.
    QTest::newRow("chunked, with extension and trailer")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "5\r\nHELLO\r\n1a;ext=1\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: t\r\n\r\n")
        << QByteArray("HELLOabcdefghijklmnopqrstuvwxyz") << true << true << 200;
    // Chunk sizes 3 and 4 carry "\r\n-" and "-B\r\n". With no 0 chunk the body never ends, and a
    // close is not clean.
    QTest::newRow("chunked, endless") << QByteArray("HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: Chunked\r\n\r\n"
                                                    "3\r\n\r\n-\r\n4\r\n-B\r\n\r\n")
                                      << QByteArray("\r\n--B\r\n") << false << false << 200;
    QTest::newRow("bare LF line ends") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nOK") << QByteArray("OK")
                                       << true << true << 200;
    // With both headers present chunking decides, so Content-Length 99 is ignored.
    QTest::newRow("chunked wins over a length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nOK\r\n0\r\n\r\n")
        << QByteArray("OK") << true << true << 200;
}

void tst_HttpResponse::bodies()
{
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, body);
    QFETCH(bool, done);
    QFETCH(bool, cleanAtClose);
    QFETCH(int, status);
    // Every split must give the same body, status and end flags.
    for (int piece : {0, 1, 2, 3, 7, 64}) {
        const Read r = read(response, piece);
        QCOMPARE(r.body, body);
        QCOMPARE(r.reader.statusCode(), status);
        QCOMPARE(r.reader.done(), done);
        QCOMPARE(r.reader.endedCleanly(), cleanAtClose);
        QVERIFY(!r.reader.failed());
    }
}

void tst_HttpResponse::failures_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("bodyBefore"); // what was handed on before the fault
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QByteArray();
    QTest::newRow("status not a number") << QByteArray("HTTP/1.1 OK\r\n\r\nbody") << QByteArray();
    QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nbody") << QByteArray();
    QTest::newRow("chunk size not hex") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                      "2\r\nOK\r\nzz\r\nmore")
                                        << QByteArray("OK");
    // Twenty hex digits, an 80-bit size, must fail as an overflow.
    QTest::newRow("chunk size overflows") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                        "FFFFFFFFFFFFFFFFFFFF\r\n")
                                          << QByteArray();
    // The chunk says 2 but carries OKAY. OK is handed on, then AY, where the CRLF belongs, fails
    // the read.
    QTest::newRow("chunk longer than it said") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                             "2\r\nOKAY\r\n")
                                               << QByteArray("OK");
    // 5000 digits with no line end must fail before any size is taken.
    QTest::newRow("endless chunk size line") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") +
                                                    QByteArray(5000, '0')
                                             << QByteArray();
}

void tst_HttpResponse::failures()
{
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, bodyBefore);
    for (int piece : {0, 1, 5}) {
        Read r = read(response, piece);
        QVERIFY(r.reader.failed());
        QVERIFY(qstrlen(r.reader.failure()) > 0);
        QCOMPARE(r.body, bodyBefore);
        QVERIFY(!r.reader.endedCleanly());
        // After a failure the reader hands on nothing more.
        QVERIFY(r.reader.feed("more bytes").isEmpty()); // nothing after a fault
    }
}

// A peer that never ends its head: refused at the limit, whatever the pieces,
// without keeping more than the limit.
void tst_HttpResponse::endlessHeadStaysBounded()
{
    for (int piece : {1, 1000, 1 << 20}) {
        HttpResponseReader reader;
        // A header line with no line end, so the head never finishes however many are fed.
        const QByteArray line = QByteArray("X-Junk: ").append(QByteArray(piece, 'j'));
        QByteArray fed = "HTTP/1.1 200 OK\r\n";
        reader.feed(fed);
        int rounds = 0;
        // The round cap only stops the loop should the reader never fail.
        while (!reader.failed() && rounds < 100000) {
            reader.feed(line);
            ++rounds;
        }
        QVERIFY(reader.failed());
        // The bytes fed before failing may pass the limit by at most one line plus four, so the
        // reader refuses as soon as the limit is crossed.
        QVERIFY(qint64(rounds) * line.size() <= HttpResponseReader::kMaxHeadBytes + line.size() + 4);
    }
}

// No application object is created; these tests only call the reader directly.
QTEST_APPLESS_MAIN(tst_HttpResponse)
#include "tst_httpresponse.moc"
