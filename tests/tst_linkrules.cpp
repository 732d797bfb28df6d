// The links' small decision classes: the serial send queue and the Wi-Fi
// stream watchdog, tick by tick.
#include "commandset.h"
#include "framecodec.h"
#include "sendqueue.h"
#include "streamwatchdog.h"
#include "testbasics.h"

#include <QtTest>

class tst_LinkRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void headIsWrittenUntilItsBudgetIsSpent();
    void acknowledgement_data();
    void acknowledgement();
    void lateDuplicateAcknowledgesNothingUnsent();
    void credentialsNeverOutliveTheirPort();
    void anotherPortDropsWhatWasQueued();
    void watchdog_data();
    void watchdog();
    void retriesThenGiveUp();
};

namespace {
SerialPack entry(uchar cmd, ushort retry = Command::Retry::Normal, const QByteArray &payload = fromHex("00 00"))
{
    return FrameCodec::makeEntry(cmd, payload, retry);
}
} // namespace

void tst_LinkRules::headIsWrittenUntilItsBudgetIsSpent()
{
    SendQueue q;
    q.append(entry(2, 3), true);
    q.append(entry(4, 1), true);
    QVERIFY(!q.tick(false).write); // closed: nothing written, nothing spent
    QStringList ticks;
    for (int i = 0; i < 7; ++i) {
        const SendQueue::Transmission t = q.tick(true);
        ticks << (t.write ? QString::number(t.cmd) : QStringLiteral("-"));
    }
    // Three times 2, a tick to drop it, once 4, a tick to drop it, then idle.
    QCOMPARE(ticks, QStringList({"2", "2", "2", "-", "4", "-", "-"}));
    QVERIFY(q.isEmpty());
    QCOMPARE(hex(FrameCodec::makeEntry(29, fromHex("00 00"), 10).frame), QString("AA 55 00 00 00 04 04 1D 00 00 E2"));
}

void tst_LinkRules::acknowledgement_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<int>("left");
    QTest::newRow("same code") << 2 << 2 << 1;
    QTest::newRow("bit 7 set") << 0x82 << 2 << 1;
    QTest::newRow("another code") << 0x84 << 4 << 2;
    QTest::newRow("0x80 is code 0") << 0x80 << 0 << 2;
}

void tst_LinkRules::acknowledgement()
{
    QFETCH(int, received);
    QFETCH(int, delivered);
    QFETCH(int, left);
    SendQueue q;
    q.append(entry(2), true);
    q.append(entry(4), true);
    QVERIFY(q.tick(true).write);
    QCOMPARE(int(q.acknowledge(uchar(received), {})), delivered);
    QCOMPARE(q.size(), left);
}

// A duplicated answer to the last command must not take the next one with the
// same code off the queue before it was ever sent.
void tst_LinkRules::lateDuplicateAcknowledgesNothingUnsent()
{
    SendQueue q;
    q.append(entry(1, 10, fromHex("05 00")), true);
    QVERIFY(q.tick(true).write);
    QCOMPARE(int(q.acknowledge(0x81, {})), 1); // the answer
    q.append(entry(1, 10, fromHex("08 00")), true);
    QCOMPARE(int(q.acknowledge(0x81, {})), 1); // its duplicate: delivered, acknowledges nothing
    QCOMPARE(q.size(), 1);
    const SendQueue::Transmission t = q.tick(true);
    QVERIFY(t.write);
    QCOMPARE(hex(t.frame.mid(8, 2)), QString("08 00"));
    QCOMPARE(int(q.acknowledge(0x81, {})), 1);
    QVERIFY(q.isEmpty());
}

void tst_LinkRules::credentialsNeverOutliveTheirPort()
{
    LogCapture log;
    const QByteArray secret = fromHex("04 63 61 6D 00 07 73 65 63 72 65 74 00");
    SendQueue q;
    q.append(entry(Command::WifiCredentials, 10, secret), false); // closed: not kept
    QVERIFY(q.isEmpty());
    q.portOpened(QStringLiteral("/dev/ttyUSB0"));
    q.append(entry(2), true);
    q.append(entry(Command::WifiCredentials, 10, secret), true);
    q.append(entry(4), true);
    q.portClosed(); // before the module acknowledged them
    QCOMPARE(q.size(), 2);
    QCOMPARE(int(q.tick(true).cmd), 2);
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QLatin1String("secret")) && !line.contains(QLatin1String("73 65 63")), qPrintable(line));
    QVERIFY(log.contains("Wi-Fi credentials dropped unacknowledged: the serial port closed"));
}

void tst_LinkRules::anotherPortDropsWhatWasQueued()
{
    SendQueue q;
    q.portOpened(QStringLiteral("/dev/ttyUSB0"));
    q.append(entry(2), true);
    q.portClosed();
    q.portOpened(QStringLiteral("/dev/ttyUSB0")); // the same device again: kept
    QCOMPARE(q.size(), 1);
    q.portClosed();
    q.portOpened(QStringLiteral("/dev/ttyUSB1"));
    QVERIFY(q.isEmpty());
}

void tst_LinkRules::watchdog_data()
{
    QTest::addColumn<QString>("feed"); // per 10 ms: "." nothing, "b" bytes, "p" a whole picture
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("expiresAtStep"); // 0: never within the feed
    using P = StreamWatchdog::Phase;
    QTest::newRow("connecting, silent") << QString(600, '.') << int(P::Connecting) << 501;
    QTest::newRow("connecting, other phase never") << QString(2000, '.') << int(P::Other) << 0;
    QTest::newRow("streaming, silent") << QString(600, '.') << int(P::Streaming) << 501;
    QTest::newRow("streaming, bytes each 4.5 s, no picture") << QString("b").append(QString(449, '.')).repeated(5)
                                                             << int(P::Streaming) << 1501;
    QTest::newRow("streaming, a slow picture every 10 s") << (QString(999, 'b') + "p").repeated(3) << int(P::Streaming) << 0;
    QTest::newRow("streaming, pictures") << QString("bbbp").repeated(1000) << int(P::Streaming) << 0;
}

// Checked every 10 ms here; the link checks only when nextCheckIn() says, so
// that must never be later than the first step at which it expires.
void tst_LinkRules::watchdog()
{
    QFETCH(QString, feed);
    QFETCH(int, phase);
    QFETCH(int, expiresAtStep);
    const auto p = StreamWatchdog::Phase(phase);
    StreamWatchdog dog;
    dog.attemptStarted(0);
    dog.streamStarted(0);
    qint64 dueAt = dog.nextCheckIn(p, 0);
    int expired = 0;
    for (int i = 0; i < feed.size() && !expired; ++i) {
        const qint64 now = (i + 1) * 10;
        if (feed[i] != QLatin1Char('.'))
            dog.bytesArrived(now);
        if (feed[i] == QLatin1Char('p'))
            dog.pictureArrived(now);
        if (dog.check(p, now) == StreamWatchdog::Step::Expired) {
            expired = i + 1;
            QVERIFY2(dueAt >= 0 && dueAt <= now, "the link would have slept through the expiry");
        } else if (dueAt >= 0 && dueAt <= now) {
            dueAt = now + dog.nextCheckIn(p, now); // the link's timer fired: it re-arms
        }
    }
    QCOMPARE(expired, expiresAtStep);
    if (!expired && p == StreamWatchdog::Phase::Other)
        QCOMPARE(dueAt, qint64(-1));
}

void tst_LinkRules::retriesThenGiveUp()
{
    StreamWatchdog dog;
    QList<int> reconnects;
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(dog.nextCheckIn(StreamWatchdog::Phase::Retrying, i), qint64(StreamWatchdog::kRetryDelayMs));
        QCOMPARE(dog.check(StreamWatchdog::Phase::Retrying, i), StreamWatchdog::Step::Reconnect);
        reconnects << dog.retries();
    }
    QCOMPARE(reconnects, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(dog.check(StreamWatchdog::Phase::Retrying, 10), StreamWatchdog::Step::GiveUp);
    dog.streamStarted(20); // a stream that runs again starts the count over
    QCOMPARE(dog.retries(), 0);
}

QTEST_MAIN(tst_LinkRules)
#include "tst_linkrules.moc"
