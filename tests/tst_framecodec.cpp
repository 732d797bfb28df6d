// The serial frame format byte for byte, the decoder's step machine in any
// chunking, and the acknowledgement rule.
#include "framecodec.h"
#include "testbasics.h"

#include <QtTest>

using Frames = QList<QPair<int, QByteArray>>;
// Registers the list of (command, payload) pairs with the meta-type system, so decoder_data can
// use it as a column type and QCOMPARE can compare whole results.
Q_DECLARE_METATYPE(Frames)

class tst_FrameCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void workedFrames_data();
    void workedFrames();
    void decoder_data();
    void decoder();
    void anyChunkingGivesSameFrames();
    void acknowledgement_data();
    void acknowledgement();
    void shortLengthReturnsToHunting();
};

// Feeds one buffer to the given codec and gathers every frame its callback reports, in order. The
// codec is taken by reference, so a caller can keep its step state across several buffers.
static Frames decodeAll(FrameCodec &codec, const QByteArray &bytes)
{
    Frames out;
    codec.feed(bytes, [&](uchar cmd, QByteArray payload) { out.append({cmd, payload}); });
    return out;
}

void tst_FrameCodec::workedFrames_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("wire");
    // Wire layout as these rows show it: AA 55, three zero bytes, the length L, L again, the
    // command, the payload and a check byte. L counts the command, the payload and the check byte,
    // so two payload bytes give 4. The check byte is the inverted XOR of the command and payload:
    // ~(0x04 ^ 0xFE ^ 0xFF) = ~0x05 = 0xFA.
    QTest::newRow("29, value 0") << 29 << fromHex("00 00") << "AA 55 00 00 00 04 04 1D 00 00 E2";
    QTest::newRow("4, value -2") << 4 << fromHex("FE FF") << "AA 55 00 00 00 04 04 04 FE FF FA";
    QTest::newRow("31, empty") << 31 << QByteArray() << "AA 55 00 00 00 02 02 1F E0";
    QTest::newRow("module 0x9D") << 0x9D << fromHex("01 02 03") << "AA 55 00 00 00 05 05 9D 01 02 03 62";
}

void tst_FrameCodec::workedFrames()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, payload);
    QFETCH(QString, wire);
    QCOMPARE(hex(FrameCodec::encode(uchar(cmd), payload)), wire);
    if (payload.size() == 2) {
        // The pair is read little-endian, so FE FF becomes 0xFFFE, the 16-bit form of -2.
        // encodeValue must then produce the same wire bytes as encode given the raw pair.
        const quint16 value = quint16(uchar(payload[0]) | (uchar(payload[1]) << 8));
        QCOMPARE(hex(FrameCodec::encodeValue(uchar(cmd), value)), wire);
    }
    FrameCodec codec;
    // The expected wire string is decoded back, so each row checks encode and decode against the
    // same bytes.
    QCOMPARE(decodeAll(codec, fromHex(wire.toLatin1())), Frames({{cmd, payload}}));
}

void tst_FrameCodec::decoder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Frames>("expected");
    const QByteArray f29 = fromHex("AA 55 00 00 00 04 04 1D 00 00 E2");
    const QByteArray f31 = fromHex("AA 55 00 00 00 02 02 1F E0");
    QTest::newRow("valid") << f29 << Frames({{29, fromHex("00 00")}});
    // Flipping the low bit of any single byte must lose the frame entirely, whether that byte is
    // in the header, the length, the command, the payload or the check byte.
    for (int i = 0; i < f29.size(); ++i) {
        QByteArray altered = f29;
        altered[i] = char(altered[i] ^ 0x01);
        QTest::addRow("byte %d altered", i) << altered << Frames();
    }
    // A stray AA before the header costs the frame behind it. After AA the decoder sees a second
    // AA where it wants 55, and the real header is not taken up again from these bytes.
    QTest::newRow("AA AA 55") << fromHex("AA") + f29 << Frames();
    // The extra AA 55 starts a frame whose length bytes are AA 55. These fail the zero check, and
    // the frame behind them is lost with them.
    QTest::newRow("AA 55 AA 55") << fromHex("AA 55") + f29 << Frames();
    QTest::newRow("empty payload") << f31 << Frames({{31, QByteArray()}});
    QByteArray top = f29;
    top[2] = 0x01;
    QTest::newRow("top length byte not 0") << top << Frames();
    QTest::newRow("two frames in one read") << f29 + f31 << Frames({{29, fromHex("00 00")}, {31, {}}});
    // A byte that cannot continue a header, such as 13 after AA, sends the decoder back to hunting
    // without swallowing the frame that follows.
    QTest::newRow("garbage between frames") << fromHex("00 AA 13 55") + f29 + fromHex("FF") + f31
                                            << Frames({{29, fromHex("00 00")}, {31, {}}});
    // A payload may contain header bytes: no escaping exists.
    QTest::newRow("AA 55 inside payload") << FrameCodec::encode(7, fromHex("AA 55 AA 55"))
                                          << Frames({{7, fromHex("AA 55 AA 55")}});
}

void tst_FrameCodec::decoder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Frames, expected);
    FrameCodec codec;
    QCOMPARE(decodeAll(codec, bytes), expected);
    // Every row ends on a finished frame or a rejected one, so the decoder must be back at step 0,
    // looking for AA.
    QCOMPARE(codec.state().step, 0);
}

void tst_FrameCodec::anyChunkingGivesSameFrames()
{
    const QByteArray picture = TestMedia::file("qvga-320x240.jpg");
    const QByteArray stream = FrameCodec::encode(0, picture) + FrameCodec::encode(33, fromHex("C0 A8 00 CA")) +
                              FrameCodec::encode(0, picture);
    const Frames expected = {{0, picture}, {33, fromHex("C0 A8 00 CA")}, {0, picture}};
    // Each chunk size gets a fresh codec. Sizes from one byte up to the whole stream split frame
    // boundaries and the JPEG's own bytes in every way.
    for (int chunk : {1, 2, 3, 7, 64, 4096, stream.size()}) {
        FrameCodec codec;
        Frames got;
        for (int pos = 0; pos < stream.size(); pos += chunk)
            got += decodeAll(codec, stream.mid(pos, chunk));
        QCOMPARE(got, expected);
    }
}

void tst_FrameCodec::acknowledgement_data()
{
    QTest::addColumn<QList<int>>("queued");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<int>("left");
    // Each queue entry is made from its command. A received 0x9D, which is 29 with bit 7 set, pops
    // the head 29 and reports it, leaving one entry.
    QTest::newRow("0x9D acknowledges 29") << QList<int>{29, 2} << 0x9D << 29 << 1;
    QTest::newRow("0x9D with empty queue") << QList<int>{} << 0x9D << 0x9D << 0;
    // The remaining rows leave the queue as it was: 0x80 is reported as command 0, 0xA1 as 0x21,
    // and a plain 29 as 29 even when the head is 2.
    QTest::newRow("0x80 becomes picture") << QList<int>{29} << 0x80 << 0 << 1;
    QTest::newRow("other code, bit 7 cleared") << QList<int>{29} << 0xA1 << 0x21 << 1;
    QTest::newRow("only the head counts") << QList<int>{2, 29} << 29 << 29 << 2;
}

void tst_FrameCodec::acknowledgement()
{
    QFETCH(QList<int>, queued);
    QFETCH(int, received);
    QFETCH(int, delivered);
    QFETCH(int, left);
    QList<SerialPack> queue;
    for (int cmd : queued)
        queue.append(FrameCodec::makeEntry(uchar(cmd), QByteArray(2, 0), 10));
    QCOMPARE(int(FrameCodec::acknowledge(uchar(received), {}, queue)), delivered);
    QCOMPARE(queue.size(), left);
}

void tst_FrameCodec::shortLengthReturnsToHunting()
{
    // L = 1 passes its own check but cannot hold a command and a checksum.
    FrameCodec codec;
    // With L = 1 the decoder must drop these seven bytes and still find the valid frame straight
    // after them.
    const QByteArray bogus = fromHex("AA 55 00 00 00 01 01");
    QCOMPARE(decodeAll(codec, bogus + fromHex("AA 55 00 00 00 04 04 1D 00 00 E2")),
             Frames({{29, fromHex("00 00")}}));
}

QTEST_MAIN(tst_FrameCodec)
#include "tst_framecodec.moc"
