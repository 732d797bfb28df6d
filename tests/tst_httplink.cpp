// The Wi-Fi panel against a loopback web server playing the module.
#include "httpconnect.h"
#include "httppeer.h"
#include "multipart.h"
#include "mainwindow.h"
#include "serialconnect.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QValidator>
#include <QTabWidget>
#include <QtTest>

class tst_HttpLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void freshPanelAndAddressField();
    void picturesFlowAndConfigIsQueried();
    void commandsQueueOneAtATime();
    void replyBodiesBecomePackets();
    void failedCommandIsSkipped();
    void refusedConnectionEndsWithoutRetry();
    void buttonTogglesWhileConnecting();
    void stopStreamClosesARunningStream();
    void silentPeerIsRetried();
    void streamFallingSilentIsRetried();
    void chunkedStreamIsRead();
    void streamRefusedByStatusOrHeadEnds_data();
    void streamRefusedByStatusOrHeadEnds();
    void unansweredCommandIsGivenUp();
    void commandQueueStaysBounded();
    void endlessCommandReplyIsCut();
    void reconnectingKeepsOneStream();
    void partHeadersInAnyForm_data();
    void partHeadersInAnyForm();
    void statusPollsArePaced();
    void decompressionBombIsNotDecoded();
    void onlyHostAddressesAreTaken_data();
    void onlyHostAddressesAreTaken();
    void savedAddressIsChecked();
    void addressReplyKeepsARunningStream();
    void addressReplyStartsLiveView();
};

namespace {

// Each test serves from an address of its own, so no two share a socket.
QString nextAddress()
{
    // Starts at 40, so the first address handed out is 127.0.0.41. The static lives for the whole
    // process, so the probe in initTestCase also uses one address up.
    static int last = 40;
    return QStringLiteral("127.0.0.%1").arg(++last);
}

// One panel wired to its own loopback peer, with spies recording every picture and every packet
// the panel emits.
struct Link
{
    HttpPeer peer;
    httpconnect panel;
    QSignalSpy images{&panel, &httpconnect::sendImage};
    QSignalSpy packets{&panel, &httpconnect::sendArray};

    // With serveStream false the peer serves no stream, which refusedConnectionEndsWithoutRetry
    // uses.
    explicit Link(bool serveStream = true)
        : peer(nextAddress(), serveStream)
    {
        // With false the address is only stored; nothing connects until the button is pressed.
        panel.setDeviceAddress(peer.address(), false);
    }
    QPushButton *button() { return panel.findChild<QPushButton *>("bn_connect"); }
    // Brings the panel to Streaming with one press, one stream opened at the peer and one picture
    // sent. Callers count that picture as images[0].
    void stream()
    {
        QTest::mousePress(button(), Qt::LeftButton);
        QTRY_COMPARE(peer.openStreams(), 1);
        peer.sendPicture(TestMedia::file("qvga-320x240.jpg"));
        QTRY_COMPARE(panel.linkState(), int(httpconnect::Streaming));
    }
};

} // namespace

void tst_HttpLink::initTestCase()
{
    HttpPeer probe(nextAddress());
    // Failing here stops the whole run, since every later test needs a loopback listener.
    if (!probe.listening())
        QFAIL("cannot listen on the loopback test ports");
}

void tst_HttpLink::freshPanelAndAddressField()
{
    httpconnect panel;
    auto *address = panel.findChild<QLineEdit *>("le_ipInput");
    QCOMPARE(address->text(), QString("192.168.0.202"));
    QCOMPARE(panel.findChild<QPushButton *>("bn_connect")->text(), QString("connect"));
    QCOMPARE(panel.findChild<QLabel *>("label")->text(), QString("WIFI SSID"));
    QCOMPARE(panel.findChild<QLabel *>("le_ssid")->text(), QString("CAM"));
    QCOMPARE(panel.linkState(), int(httpconnect::Idle));

    const QValidator *v = address->validator();
    struct Case { QString text; QValidator::State state; };
    // Intermediate for an unfinished address; Invalid for an octet above 255, a fifth field or a
    // letter.
    for (const Case &c : {Case{"192.168.0.", QValidator::Intermediate}, Case{"10.0.0.7", QValidator::Acceptable},
                          Case{"10.0.0.256", QValidator::Invalid}, Case{"10.0.0.7.", QValidator::Invalid},
                          Case{"10.a", QValidator::Invalid}}) {
        QString text = c.text;
        int pos = text.size();
        QCOMPARE(v->validate(text, pos), c.state);
    }
    panel.setDeviceAddress("999.1", false); // set by the program: shown unvalidated
    QCOMPARE(address->text(), QString("999.1"));
    // The override is set on the class, not on the panel. 0, 0 selects the module's ports 80 and
    // 81, as the URLs below show, and TestPorts::use sets the test ports again for the rest of the
    // run.
    httpconnect::setPortsOverride(0, 0); // the module's own ports
    // The command and its signed value travel in the query string of /config.
    QCOMPARE(panel.commandUrl(200, -1), QString("http://999.1:80/config?cmd=200&value=-1"));
    QCOMPARE(panel.streamUrl(), QString("http://999.1:81"));
    TestPorts::use();
    QCOMPARE(panel.streamUrl(), QString("http://999.1:%1").arg(TestPorts::stream));
}

void tst_HttpLink::picturesFlowAndConfigIsQueried()
{
    Link link;
    link.stream();
    QTRY_COMPARE(link.images.count(), 1);
    QCOMPARE(link.images[0][0].value<QImage>().size(), QSize(320, 240));
    QCOMPARE(link.button()->text(), QString("close"));
    // The configuration is asked for once the stream runs.
    QTRY_COMPARE(link.peer.commandPaths, QStringList({"/config?cmd=29&value=1"}));

    link.peer.streamWrite(Multipart::part("not a picture")); // null image still emitted
    link.peer.sendPicture(TestMedia::file("vga-640x480.jpg"));
    QTRY_COMPARE(link.images.count(), 3);
    // A part that does not decode still takes its place in the sequence, as a null image at index
    // 1.
    QVERIFY(link.images[1][0].value<QImage>().isNull());
    QCOMPARE(link.images[2][0].value<QImage>().size(), QSize(640, 480));
}

void tst_HttpLink::commandsQueueOneAtATime()
{
    Link link;
    LogCapture log;
    link.panel.sendHttpData(4, -2); // Connecting: dropped, not logged
    QCOMPARE(log.count("sendHttpData"), 0);
    link.stream();
    QTRY_COMPARE(link.peer.commandPaths.size(), 1); // the configuration query
    QTRY_COMPARE(link.panel.queuedCommands(), 0);   // ... and its answer taken
    log.clear();
    link.panel.sendHttpData(200, -1);
    link.panel.sendHttpData(4, -2);
    // The panel logs its busy flag as "true" or "false" on each send. The first send finds the
    // link free and the second finds it waiting, so the two go out one after the other.
    QStringList busy;
    for (const QString &line : log.lines())
        if (line == "true" || line == "false")
            busy << line;
    QCOMPARE(busy, QStringList({"false", "true"}));
    QTRY_COMPARE(link.peer.commandPaths.size(), 3);
    // Both commands arrive in the order sent, after the configuration query.
    QCOMPARE(link.peer.commandPaths.mid(1), QStringList({"/config?cmd=200&value=-1", "/config?cmd=4&value=-2"}));
}

void tst_HttpLink::replyBodiesBecomePackets()
{
    Link link;
    LogCapture log;
    // The replies, in order: 0x9D for the configuration query (29 with bit 7 set), 0x80 for
    // command 1, A1 01 02 for command 33, and a body starting with 0x21 for command 2. The first
    // byte with bit 7 cleared is the reply code; the rest is payload.
    QList<QByteArray> bodies = {QByteArray("\x9D"), QByteArray("\x80"), QByteArray("\xA1\x01\x02"),
                                QByteArray("\x21\x7F\0\0\x09")};
    // Each command request takes the next body, so the list is empty only once all four requests
    // have been answered.
    link.peer.setCommandHandler([&](int, int) { return HttpPeer::Answer{200, bodies.takeFirst()}; });
    link.stream();
    QTRY_COMPARE(link.packets.count(), 1); // the configuration query's reply, bit 7 set
    link.panel.sendHttpData(1, 5);  // answered with code 0: not what was asked
    link.panel.sendHttpData(33, 0); // answered with 33 and bit 7
    link.panel.sendHttpData(2, 9);  // answered with an address nobody asked for
    QTRY_COMPARE(link.peer.commandPaths.size(), 4);
    QTRY_VERIFY(bodies.isEmpty() && link.panel.queuedCommands() == 0);
    // Only replies whose code matches the command asked for become packets: 29 with no payload,
    // and 0x21 (33) with 01 02. The codes 0 and 33 that answer commands 1 and 2 are logged and
    // dropped.
    QCOMPARE(link.packets.count(), 2);
    QCOMPARE(link.packets[0][0].value<uchar>(), uchar(29));
    QCOMPARE(link.packets[0][1].toByteArray(), QByteArray());
    QCOMPARE(link.packets[1][0].value<uchar>(), uchar(0x21));
    QCOMPARE(link.packets[1][1].toByteArray(), QByteArray("\x01\x02"));
    QCOMPARE(log.count("reply code 0 to command 1 ignored"), 1);
    QCOMPARE(log.count("reply code 33 to command 2 ignored"), 1);
}

void tst_HttpLink::failedCommandIsSkipped()
{
    Link link;
    LogCapture log;
    // Command 2 gets a 404. Any other command gets its own number as a one-byte body, which counts
    // as a matching reply.
    link.peer.setCommandHandler([](int cmd, int) {
        return cmd == 2 ? HttpPeer::Answer{404, "no"} : HttpPeer::Answer{200, QByteArray(1, char(cmd))};
    });
    link.stream();
    QTRY_COMPARE(link.packets.count(), 1);
    link.panel.sendHttpData(2, 30);
    link.panel.sendHttpData(3, 1);
    // The packet for command 3 shows the queue moved past the failed request instead of stalling.
    QTRY_COMPARE(link.packets.count(), 2);
    QCOMPARE(link.packets[1][0].value<uchar>(), uchar(3));
    bool failedLogged = false;
    for (const QString &line : log.lines())
        failedLogged |= line.startsWith("Failed: ");
    QVERIFY(failedLogged);
}

void tst_HttpLink::refusedConnectionEndsWithoutRetry()
{
    Link link(false); // nothing listens on port 81
    LogCapture log;
    QTest::mousePress(link.button(), Qt::LeftButton);
    QTRY_COMPARE(link.panel.linkState(), int(httpconnect::Closed));
    QCOMPARE(link.button()->text(), QString("connect"));
    QVERIFY(log.contains("End"));
    QVERIFY(log.contains(QStringLiteral("远程服务器拒绝连接（服务器不接受请求）")));
    // The wait gives any retry time to fire; the state must stay Closed.
    QTest::qWait(300);
    QCOMPARE(link.panel.linkState(), int(httpconnect::Closed));
}

void tst_HttpLink::buttonTogglesWhileConnecting()
{
    Link link;
    link.peer.setSilentStream(true);
    QTest::mousePress(link.button(), Qt::LeftButton);
    // The press switches to Connecting at once, before any network event, and the button already
    // offers closing.
    QCOMPARE(link.panel.linkState(), int(httpconnect::Connecting));
    QCOMPARE(link.button()->text(), QString("close"));
    QTRY_COMPARE(link.peer.streamRequests, 1);
    // A second press during Connecting closes the link instead of starting another attempt.
    QTest::mousePress(link.button(), Qt::LeftButton);
    QCOMPARE(link.panel.linkState(), int(httpconnect::Closed));
    QCOMPARE(link.button()->text(), QString("connect"));
}

void tst_HttpLink::stopStreamClosesARunningStream()
{
    Link link;
    link.panel.stopStream(); // Idle: nothing
    QCOMPARE(link.panel.linkState(), int(httpconnect::Idle));
    link.stream();
    link.panel.stopStream();
    QCOMPARE(link.panel.linkState(), int(httpconnect::Closed));
    QCOMPARE(link.button()->text(), QString("connect"));
    link.panel.sendHttpData(1, 1); // no longer streaming: dropped
    QTest::qWait(200);
    // Only the configuration query, sent while streaming, reached the peer.
    QCOMPARE(link.peer.commandPaths.size(), 1);
}

// The retry sequence itself is a table over the watchdog; this is the one
// check against the real clock and a real silent module.
void tst_HttpLink::silentPeerIsRetried()
{
    Link link;
    link.peer.setSilentStream(true);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(link.button(), Qt::LeftButton);
    // The 7 s timeout leaves room for a retry due about 5 s after the press; the 4.5 s floor rules
    // out an early one.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("Retry Number:1"), 7000);
    QVERIFY(clock.elapsed() > 4500);
    QTRY_COMPARE(link.peer.streamRequests, 2);
    // Two requests but one live connection: the first attempt's socket is closed when the retry
    // starts.
    QTRY_COMPARE(link.peer.connectedStreams(), 1); // the abandoned attempt is closed
    // During a retry the panel stays Connecting and keeps the close button, so the user can still
    // cancel.
    QCOMPARE(link.panel.linkState(), int(httpconnect::Connecting));
    QCOMPARE(link.button()->text(), QString("close"));
}

// The watchdog sleeps until a decision can be due: pictures arriving past
// its first wake-up must push the expiry on, counted from the last bytes.
void tst_HttpLink::streamFallingSilentIsRetried()
{
    Link link;
    LogCapture log;
    link.stream();
    QElapsedTimer clock;
    clock.start();
    // A picture every 250 ms keeps bytes arriving for 6 s.
    while (clock.elapsed() < 6000) { // across the wake-up set when the attempt began
        link.peer.sendPicture(TestMedia::file("qvga-320x240.jpg"));
        QTest::qWait(250);
    }
    QVERIFY(!log.contains("Retry Number"));
    QElapsedTimer silence;
    silence.start();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("Retry Number:1"), 8000);
    // The retry must come more than 4.5 s after the last picture, which shows the expiry was
    // counted from the last bytes and not from the start.
    QVERIFY2(silence.elapsed() > 4500, qPrintable(QString::number(silence.elapsed())));
    QTRY_COMPARE(link.peer.streamRequests, 2);
}

// A module's web server may send the endless stream in chunks.
void tst_HttpLink::chunkedStreamIsRead()
{
    // Builds one HTTP/1.1 chunk: the size in hex, CRLF, the bytes, CRLF.
    const auto chunk = [](const QByteArray &bytes) {
        return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
    };
    Link link;
    const QByteArray head = Multipart::responseHead();
    const int bodyAt = head.indexOf("\r\n\r\n") + 4;
    // head.left(bodyAt - 2) keeps the head up to the last header's CRLF and drops the blank line.
    // The chunked header and a new blank line are added, and any body bytes the head already
    // carried become the first chunk.
    link.peer.setStreamHead(head.left(bodyAt - 2) + "Transfer-Encoding: chunked\r\n\r\n" + chunk(head.mid(bodyAt)));
    QTest::mousePress(link.button(), Qt::LeftButton);
    QTRY_COMPARE(link.peer.openStreams(), 1);
    const QByteArray part = Multipart::part(TestMedia::file("qvga-320x240.jpg"));
    // A picture split across two chunks at byte 1000 must come out whole, as must one sent in a
    // single chunk.
    link.peer.streamWrite(chunk(part.left(1000)) + chunk(part.mid(1000)));
    link.peer.streamWrite(chunk(part));
    QTRY_COMPARE(link.images.count(), 2);
    QCOMPARE(link.images[1][0].value<QImage>().size(), QSize(320, 240));
    QCOMPARE(link.panel.linkState(), int(httpconnect::Streaming));
}

void tst_HttpLink::streamRefusedByStatusOrHeadEnds_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("logged");
    // Each row gives the stream's head, the bytes written after it and the log text the failure
    // must produce. A 64 KiB head that never ends and a head that is not HTTP both end as protocol
    // failures.
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")
                               << QByteArray() << "NetworkError ContentNotFoundError";
    QTest::newRow("head without end") << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray(64 * 1024, 'h')
                                      << "NetworkError ProtocolFailure";
    QTest::newRow("not HTTP") << QByteArray("\xFF\xD8\xFF garbage\r\n\r\n") << QByteArray()
                              << "NetworkError ProtocolFailure";
}

// The stream's own answer ends it: no pictures, no retry, the link closed.
void tst_HttpLink::streamRefusedByStatusOrHeadEnds()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, after);
    QFETCH(QString, logged);
    Link link;
    LogCapture log;
    link.peer.setStreamHead(head);
    QTest::mousePress(link.button(), Qt::LeftButton);
    QTRY_COMPARE(link.peer.openStreams(), 1);
    link.peer.streamWrite(after);
    QTRY_COMPARE(link.panel.linkState(), int(httpconnect::Closed));
    QVERIFY(log.contains(logged));
    QCOMPARE(link.button()->text(), QString("connect"));
    QTest::qWait(300);
    // Still one request after 300 ms: these failures are not retried.
    QCOMPARE(link.peer.streamRequests, 1);
    QCOMPARE(link.images.count(), 0);
}

void tst_HttpLink::unansweredCommandIsGivenUp()
{
    Link link;
    LogCapture log;
    link.stream();
    QTRY_COMPARE(link.peer.commandPaths.size(), 1);
    // Command replies are silent from here on, so command 2 is sent but never answered.
    link.peer.setSilentCommands(true);
    link.panel.sendHttpData(2, 30);
    QTRY_COMPARE(link.peer.commandPaths.size(), 2);
    link.peer.setSilentCommands(false);
    link.panel.sendHttpData(3, 1);
    link.panel.sendHttpData(4, 2);
    // Commands 3 and 4 wait behind command 2 until its 3000 ms are up; the timeout adds the same
    // time again as margin.
    QTRY_VERIFY_WITH_TIMEOUT(link.peer.commandPaths.size() == 4, 3000 + 3000);
    QCOMPARE(link.peer.commandPaths.mid(2), QStringList({"/config?cmd=3&value=1", "/config?cmd=4&value=2"}));
    QVERIFY(log.contains("command 2: no answer within 3000 ms, skipped"));
}

void tst_HttpLink::commandQueueStaysBounded()
{
    Link link;
    LogCapture log;
    link.stream();
    QTRY_COMPARE(link.peer.commandPaths.size(), 1);
    QTRY_COMPARE(link.panel.queuedCommands(), 0); // the configuration query answered
    link.peer.setSilentCommands(true);
    link.panel.sendHttpData(100, 0); // in flight, never answered
    // Repeats of command 2 collapse. With 100 in flight, 50 sends leave two entries: the one in
    // flight and one waiting 2.
    for (int value = 0; value < 50; ++value)
        link.panel.sendHttpData(2, short(value)); // the newest value replaces a waiting one
    QCOMPARE(link.panel.queuedCommands(), 2);
    for (int cmd = 101; cmd < 200; ++cmd)
        link.panel.sendHttpData(uchar(cmd), 0);
    // 99 more distinct commands fill the queue to its cap, plus the one in flight. The log shows
    // that command 2, the oldest waiting entry, was among those dropped.
    QCOMPARE(link.panel.queuedCommands(), 1 + httpconnect::kMaxQueuedCommands);
    QVERIFY(log.contains("command queue full: command 2 dropped"));
}

void tst_HttpLink::endlessCommandReplyIsCut()
{
    Link link;
    LogCapture log;
    link.stream();
    QTRY_COMPARE(link.peer.commandPaths.size(), 1);
    link.peer.setEndlessCommandReplies(true);
    link.panel.sendHttpData(33, 0);
    // The reply is cut at the byte limit and yields no packet.
    QTRY_VERIFY(log.contains(QString("command reply over %1 bytes: aborted").arg(httpconnect::kMaxReplyBytes)));
    QCOMPARE(link.packets.count(), 1); // only the configuration query's
    link.peer.setEndlessCommandReplies(false);
    // A later command still gets through, so the cut reply did not block the queue.
    link.panel.sendHttpData(3, 1);
    QTRY_COMPARE(link.packets.count(), 2);
}

void tst_HttpLink::reconnectingKeepsOneStream()
{
    Link link;
    link.peer.setSilentStream(true);
    QTest::mousePress(link.button(), Qt::LeftButton);
    QTRY_COMPARE(link.peer.streamRequests, 1);
    // Called directly rather than through the button, so each call starts a new attempt instead of
    // toggling the link closed.
    link.panel.connectTODevice(); // again, while the first attempt is pending
    QTRY_COMPARE(link.peer.streamRequests, 2);
    link.panel.connectTODevice();
    // On a loaded machine the network layer has been seen to hold this last
    // request back until the watchdog's retry (5 s); what matters is that in
    // the end one attempt, and one connection, is left.
    QTRY_VERIFY_WITH_TIMEOUT(link.peer.streamRequests >= 3, 12000);
    QTRY_COMPARE_WITH_TIMEOUT(link.peer.connectedStreams(), 1, 12000);
    QTest::qWait(200);
    // The state is read once the connection count has settled.
    const int state = link.panel.linkState();
    QVERIFY2(state == httpconnect::Connecting || state == httpconnect::Retrying, qPrintable(QString::number(state)));
}

void tst_HttpLink::partHeadersInAnyForm_data()
{
    QTest::addColumn<QByteArray>("headers");
    // %1 takes the JPEG's length. The rows vary header order, case, spacing and extra headers; one
    // has no length, so the part must be found by the boundary alone.
    QTest::newRow("reordered") << QByteArray("Content-Length: %1\r\nContent-Type: image/jpeg\r\n");
    QTest::newRow("lower case, no spaces") << QByteArray("content-type:image/jpeg\r\ncontent-length:%1\r\n");
    QTest::newRow("extra timestamp") << QByteArray("Content-Type: image/jpeg\r\nContent-Length: %1\r\nX-Timestamp: 12.345\r\n");
    QTest::newRow("no length") << QByteArray("Content-Type: image/jpeg\r\n");
}

void tst_HttpLink::partHeadersInAnyForm()
{
    QFETCH(QByteArray, headers);
    Link link;
    QTest::mousePress(link.button(), Qt::LeftButton);
    QTRY_COMPARE(link.peer.openStreams(), 1);
    const QByteArray jpeg = TestMedia::file("qvga-320x240.jpg");
    for (int i = 0; i < 2; ++i)
        link.peer.streamWrite(QString::fromLatin1(headers).arg(jpeg.size()).toLatin1() + "\r\n" + jpeg +
                              "\r\n--123456789000000000000987654321\r\n");
    QTRY_COMPARE(link.images.count(), 2);
    QCOMPARE(link.images[0][0].value<QImage>().size(), QSize(320, 240));
}

// A module that answers every join query with "still joining" at once must
// not drive a request storm: polls go out at most every 500 ms.
void tst_HttpLink::statusPollsArePaced()
{
    AppDirFixture dir;
    HttpPeer peer(nextAddress());
    peer.setCommandHandler([](int cmd, int) {
        // Command 34 is answered with A2 00, which is 34 with bit 7 set and a status byte 0. Every
        // other command is echoed with bit 7 set, so it counts as answered.
        return HttpPeer::Answer{200, cmd == 34 ? QByteArray("\xA2\x00", 2) : QByteArray(1, char(cmd | 0x80))};
    });
    MainWindow w;
    // true starts connecting at once, unlike the Link helper.
    w.wifiLink()->setDeviceAddress(peer.address(), true);
    QTRY_COMPARE(peer.openStreams(), 1);
    peer.sendPicture(TestMedia::file("qvga-320x240.jpg"));
    QTRY_COMPARE(w.wifiLink()->linkState(), int(httpconnect::Streaming));
    // Fed as if the module had reported status 0 for command 34, which starts the polling.
    w.anaCMDData(34, QByteArray(1, '\0')); // "still joining"
    QTest::qWait(2600);
    const int polls = peer.commandPaths.filter("cmd=34").size();
    // 2600 ms at one poll per 500 ms allows at most six polls, counting the first. At least three
    // shows that polling goes on after repeated "still joining" answers.
    QVERIFY2(polls >= 3 && polls <= 6, qPrintable(QString::number(polls)));
}

void tst_HttpLink::decompressionBombIsNotDecoded()
{
    Link link;
    link.stream();
    // The bomb claims a size of 65500 by 65500. It must yield a null image, and the next picture
    // must still decode.
    link.peer.sendPicture(TestMedia::bomb(65500, 65500));
    link.peer.sendPicture(TestMedia::file("qvga-320x240.jpg"));
    QTRY_COMPARE(link.images.count(), 3);
    QVERIFY(link.images[1][0].value<QImage>().isNull());
    QCOMPARE(link.images[2][0].value<QImage>().size(), QSize(320, 240));
}

void tst_HttpLink::onlyHostAddressesAreTaken_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("taken");
    QTest::newRow("IPv4") << "192.168.4.1" << true;
    QTest::newRow("host name") << "esp32-cam.local" << true;
    // The rejected rows carry a port, path, query, fragment, user info or space, or are empty.
    QTest::newRow("port and path") << "127.0.0.9:8080/evil?" << false;
    QTest::newRow("fragment") << "127.0.0.9/a#" << false;
    QTest::newRow("user info") << "user@127.0.0.9" << false;
    QTest::newRow("space") << "127.0.0.9 x" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_HttpLink::onlyHostAddressesAreTaken()
{
    QFETCH(QString, address);
    QFETCH(bool, taken);
    httpconnect panel;
    // A refused address is offered for connecting and must not be used; a taken
    // one is not connected to, so the test sends nothing off this machine.
    panel.setDeviceAddress(address, !taken);
    // A rejected address leaves the field empty and the panel Idle, even though connecting was
    // asked for.
    QCOMPARE(panel.findChild<QLineEdit *>("le_ipInput")->text(), taken ? address : QString());
    QCOMPARE(panel.linkState(), int(httpconnect::Idle));
}

void tst_HttpLink::savedAddressIsChecked()
{
    AppDirFixture dir;
    {
        // Kept in its own block so QSettings writes the file when destroyed, before MainWindow
        // reads it.
        QSettings ini(dir.path() + "/system.ini", QSettings::IniFormat);
        ini.setValue("DeviceIP", "127.0.0.9:8080/evil?");
    }
    MainWindow w;
    // The saved value carries a port and a path, so it is not shown.
    QCOMPARE(w.findChild<QLineEdit *>("le_ipInput")->text(), QString());
}

void tst_HttpLink::addressReplyKeepsARunningStream()
{
    AppDirFixture dir;
    HttpPeer peer(nextAddress());
    MainWindow w;
    // Turns dotted text into one byte per octet, the payload form of a command 33 reply.
    const auto bytesOf = [](const QString &address) {
        QByteArray out;
        for (const QString &o : address.split('.'))
            out.append(char(o.toInt()));
        return out;
    };
    // A command 33 reply with an address hands that address to the Wi-Fi panel, which starts a
    // stream from it.
    w.anaCMDData(33, bytesOf(peer.address()));
    QTRY_COMPARE(peer.openStreams(), 1);
    peer.sendPicture(TestMedia::file("qvga-320x240.jpg"));
    QTRY_COMPARE(w.wifiLink()->linkState(), int(httpconnect::Streaming));

    Q_EMIT w.serialLink()->sendSerialConnecting(); // the serial port opens: discovering again
    w.anaCMDData(33, bytesOf(peer.address()));     // the module reports the same address
    QCOMPARE(w.currentFlowState(), int(ConnectionFlow::HttpReady));
    QTest::qWait(300);
    QCOMPARE(w.wifiLink()->linkState(), int(httpconnect::Streaming));
    // The same address again keeps the running stream: no second request is made.
    QCOMPARE(peer.streamRequests, 1);

    HttpPeer other(nextAddress()); // and now another module
    Q_EMIT w.serialLink()->sendSerialConnecting();
    // A different address replaces the stream. The new peer gets one, the old connection is
    // closed, and the button still shows close.
    w.anaCMDData(33, bytesOf(other.address()));
    QTRY_COMPARE(other.openStreams(), 1);
    QTRY_COMPARE(peer.connectedStreams(), 0);
    QCOMPARE(w.wifiLink()->findChild<QPushButton *>("bn_connect")->text(), QString("close"));
}

void tst_HttpLink::addressReplyStartsLiveView()
{
    AppDirFixture dir;
    HttpPeer peer(nextAddress());
    MainWindow w;
    const QStringList octets = peer.address().split('.');
    QByteArray address;
    for (const QString &o : octets)
        address.append(char(o.toInt()));
    w.anaCMDData(33, address); // Discovering: the address is handed over
    QCOMPARE(w.currentFlowState(), int(ConnectionFlow::HttpReady));
    // The view moves to the second tab.
    QCOMPARE(w.findChild<QTabWidget *>("tw_connect")->currentIndex(), 1);
    QTRY_COMPARE(peer.openStreams(), 1);
    for (int i = 0; i < 3; ++i)
        peer.sendPicture(TestMedia::file("vga-640x480.jpg"));
    // Three VGA pictures give the label its size and rate text, and the photo button is enabled
    // once pictures flow.
    QTRY_VERIFY(w.findChild<QLabel *>("lab_fps")->text().startsWith("640x480 FPS:"));
    QVERIFY(w.findChild<QPushButton *>("bn_photo")->isEnabled());
}

QTEST_MAIN(tst_HttpLink)
#include "tst_httplink.moc"
