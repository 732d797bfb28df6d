// The module emulator's own behaviour: its command answers and its pictures.
#include "credentialspayload.h"
#include "modulestate.h"
#include "modulewire.h"
#include "multipart.h"
#include "patternrenderer.h"
#include "testbasics.h"

#include <QProcess>
#include <QtTest>

// Works on ModuleState, PatternRenderer, ModuleWire and Multipart inside this process; only
// refusesNonLoopbackAddresses starts the emulator program.
class tst_Emulator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void settingsAreKeptAndReported();
    void credentialsStartAJoin();
    void picturesFollowTheSettings();
    void refusesNonLoopbackAddresses();
    void wireFramesAreLiteralBytes_data();
    void wireFramesAreLiteralBytes();
    void wireReaderTakesAnyChunking();
    void multipartPartIsLiteralBytes();
};

// The emulator's writer is checked against bytes written out by hand, not
// against the program's encoder.
void tst_Emulator::wireFramesAreLiteralBytes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("bytes");
    // The rows cover a two-byte, an empty and a four-byte payload, so the frame's length and final
    // byte differ from row to row.
    QTest::newRow("value 2/40") << 2 << fromHex("28 00") << fromHex("AA 55 00 00 00 04 04 02 28 00 D5");
    QTest::newRow("empty payload") << 0x9D << QByteArray() << fromHex("AA 55 00 00 00 02 02 9D 62");
    QTest::newRow("address reply") << 0xA1 << fromHex("7F 00 00 01")
                                   << fromHex("AA 55 00 00 00 06 06 A1 7F 00 00 01 20");
}

// Checks both directions. The writer must produce exactly the literal bytes, and feeding those
// bytes to a fresh Reader must deliver one frame with the same code and payload.
void tst_Emulator::wireFramesAreLiteralBytes()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, bytes);
    // Comparing hex strings makes a mismatch print the bytes side by side.
    QCOMPARE(hex(ModuleWire::frame(uchar(code), payload)), hex(bytes));
    QList<QPair<int, QByteArray>> read;
    ModuleWire::Reader reader;
    reader.feed(bytes.constData(), bytes.size(), [&](uchar c, const QByteArray &p) { read.append({c, p}); });
    QCOMPARE(read, (QList<QPair<int, QByteArray>>{{code, payload}}));
}

void tst_Emulator::wireReaderTakesAnyChunking()
{
    // The first frame is preceded by one extra AA, and the second frame differs from the first
    // only in its last byte. The Reader must resynchronise and drop the bad frame, so only codes 2
    // and 0x9D come out.
    const QByteArray stream = fromHex("AA AA 55 00 00 00 04 04 02 28 00 D5") + // a stray AA first
                              fromHex("AA 55 00 00 00 04 04 02 28 00 D6") +    // bad checksum: dropped
                              fromHex("AA 55 00 00 00 02 02 9D 62");
    // The stream is 32 bytes long. Chunk 1 feeds it byte by byte, chunks 2 and 5 split frames at
    // varying points, and chunk 64 feeds it all in one call.
    for (int chunk : {1, 2, 5, 64}) {
        QList<int> codes;
        ModuleWire::Reader reader;
        for (int i = 0; i < stream.size(); i += chunk)
            reader.feed(stream.constData() + i, qMin(chunk, stream.size() - i), [&](uchar c, const QByteArray &) { codes << c; });
        QCOMPARE(codes, (QList<int>{2, 0x9D}));
    }
}

void tst_Emulator::multipartPartIsLiteralBytes()
{
    // Content-Length counts only the body, 3 for "JPG"; the CRLF and the boundary line come after
    // it.
    QCOMPARE(Multipart::part("JPG"), QByteArray("Content-Type: image/jpeg\r\nContent-Length: 3\r\n\r\nJPG"
                                                "\r\n--123456789000000000000987654321\r\n"));
}

void tst_Emulator::answers_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("mode") << 27 << fromHex("00 00") << fromHex("01");
    QTest::newRow("no network stored") << 32 << fromHex("00 00") << fromHex("00");
    QTest::newRow("address") << 33 << fromHex("00 00") << fromHex("7F 00 00 01");
    // Saving and an unknown code both answer with nothing.
    QTest::newRow("save") << 28 << fromHex("00 00") << QByteArray();
    QTest::newRow("unknown code") << 99 << fromHex("00 00") << QByteArray();
}

void tst_Emulator::answers()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, reply);
    ModuleState module;
    QCOMPARE(module.handle(uchar(cmd), payload), reply);
    // Each reply code is the command code with the top bit set: 27 gives 155.
    QCOMPARE(ModuleState::replyCode(uchar(cmd)), uchar(cmd | 0x80));
}

void tst_Emulator::settingsAreKeptAndReported()
{
    ModuleState module;
    module.handle(1, fromHex("0D 00"));   // UXGA
    module.handle(4, fromHex("FE FF"));   // brightness -2
    module.handle(9, fromHex("00 00"));   // AGC off, mirrored into entry 14
    module.handle(26, fromHex("00 00"));  // Wi-Fi mode
    // Command 29 returns a 50-byte record in which setting n sits in the two bytes at offset 2n.
    // Code 1 is at 2, code 4 at 8, code 9 at 18 and entry 14 at 28.
    const QByteArray record = module.handle(29, fromHex("00 00"));
    QCOMPARE(record.size(), 50);
    QCOMPARE(record.mid(2, 2), fromHex("0D 00"));
    QCOMPARE(record.mid(8, 2), fromHex("FE FF"));
    QCOMPARE(record.mid(18, 2), fromHex("00 00"));
    QCOMPARE(record.mid(28, 2), fromHex("00 00"));
    QCOMPARE(module.frameSize(), QSize(1600, 1200));
    // After code 26 with 00 00 the mode reads 00, where a fresh module reports 01.
    QCOMPARE(module.handle(27, {}), fromHex("00"));
}

void tst_Emulator::credentialsStartAJoin()
{
    ModuleState::Options options;
    options.joinPolls = 2;
    options.joinStatus = 3;
    ModuleState module(options);
    QCOMPARE(module.handle(34, {}), fromHex("04")); // nothing stored: no access point
    module.handle(31, CredentialsPayload::build("lab", "pw"));
    QCOMPARE(module.ssid(), QString("lab"));
    QCOMPARE(module.password(), QString("pw"));
    // The stored name comes back with a trailing zero byte.
    QCOMPARE(module.handle(32, {}), QByteArray("lab\0", 4));
    // A braced list is evaluated left to right, so the three polls run in order. With joinPolls =
    // 2 the first two return 00 and the third returns joinStatus 3.
    const QList<QByteArray> statuses = {module.handle(34, {}), module.handle(34, {}), module.handle(34, {})};
    QCOMPARE(statuses, (QList<QByteArray>{fromHex("00"), fromHex("00"), fromHex("03")}));
    module.handle(31, QByteArray("\x09", 1)); // malformed: kept as it was
    QCOMPARE(module.ssid(), QString("lab"));
}

void tst_Emulator::picturesFollowTheSettings()
{
    ModuleState module;
    PatternRenderer renderer;
    for (const auto &[datum, size] : {std::pair{13, QSize(1600, 1200)}, std::pair{6, QSize(400, 296)},
                                      std::pair{1, QSize(160, 120)}}) {
        // The two-byte payload is the size datum followed by a zero byte.
        module.handle(1, QByteArray(1, char(datum)) + '\0');
        const QImage picture = QImage::fromData(renderer.nextJpeg(module), "JPG");
        QCOMPARE(picture.size(), size);
    }
    module.handle(1, fromHex("08 00"));
    // The picture size stays fixed while quality goes from 10 to 63, so only the quality changes
    // the picture's size in bytes.
    module.handle(2, fromHex("0A 00"));
    const int best = renderer.nextJpeg(module).size();
    module.handle(2, fromHex("3F 00"));
    const int worst = renderer.nextJpeg(module).size();
    QVERIFY2(worst < best, "a higher quality number must give a smaller picture");
    // Every nextJpeg call counts: three in the loop and two after it.
    QCOMPARE(renderer.frameNumber(), 5);
}

void tst_Emulator::refusesNonLoopbackAddresses()
{
    QProcess emulator;
    // A non-loopback listen address must make the emulator exit with code 2 within 5 s.
    emulator.start(VISTREL_EMULATOR, {"--listen", "192.168.0.202", "--no-http"});
    QVERIFY(emulator.waitForFinished(5000));
    QCOMPARE(emulator.exitCode(), 2);
}

QTEST_MAIN(tst_Emulator)
#include "tst_emulator.moc"
