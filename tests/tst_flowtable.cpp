// Every transition of the connection flow, as a table: from a fresh flow, the
// events before the last bring it to the state under test; the last event's
// actions and the state it leaves are checked.
#include "commandset.h"
#include "connectionflow.h"
#include "testbasics.h"

#include <QtTest>

// Each row of transitions is replayed on a fresh ConnectionFlow, so rows never affect one another.
class tst_FlowTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transitions_data();
    void transitions();
    void cancelledSwitchNeverLoops();
};

namespace {

using Actions = ConnectionFlow::Actions;

// "open", "choose N", "reply CODE [HEX BYTES]", "cancel", "given"
Actions apply(ConnectionFlow &flow, const QString &event)
{
    // Events are split on single spaces. For "reply 33 7F 00 00 17" the code is 33, and the
    // remaining words are rejoined into a four-byte payload; "reply 27" gives an empty payload.
    const QStringList words = event.split(QLatin1Char(' '));
    if (words[0] == QLatin1String("open"))
        return flow.serialOpened();
    if (words[0] == QLatin1String("choose"))
        return flow.modeChosen(words[1].toInt());
    if (words[0] == QLatin1String("cancel"))
        return flow.credentialsAnswered(false);
    if (words[0] == QLatin1String("given"))
        return flow.credentialsAnswered(true);
    Q_ASSERT(words[0] == QLatin1String("reply"));
    return flow.reply(uchar(words[1].toInt()), fromHex(words.mid(2).join(QLatin1Char(' ')).toLatin1().constData()));
}

QStringList texts(const Actions &actions)
{
    // Actions are compared as their text forms, so a failing row prints readable lists.
    QStringList out;
    for (const auto &a : actions)
        out << a.toString();
    return out;
}

// Event lists that bring a fresh flow to each state.
const QStringList kSerialReady{"open", "reply 27 01"};
// Mode 00, then join status 05, then a four-byte address.
const QStringList kHttpReady{"open", "reply 27 00", "reply 34 05", "reply 33 7F 00 00 17"};
// These two lists start a switch from each ready state.
const QStringList kToHttp = kSerialReady + QStringList{"choose 0"};
const QStringList kToSerial = kHttpReady + QStringList{"choose 1"};

} // namespace

void tst_FlowTable::transitions_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("actions");
    using F = ConnectionFlow;
    // The actions expected whenever SerialReady is reached.
    const QStringList toSerialReady{"show mode 1", "stop stream", "page 0", "close waiting"};
    // The actions expected whenever HttpReady is reached with the address from kHttpReady's last
    // reply.
    const QStringList toHttpReady{"store 127.0.0.23", "wifi 127.0.0.23", "page 1", "close waiting"};

    // Discovering: the port has just opened.
    QTest::newRow("port opens") << QStringList{"open"} << int(F::Discovering) << QStringList{};
    // Opening the port again from a ready state restarts discovery.
    QTest::newRow("port opens again while ready") << kHttpReady + QStringList{"open"} << int(F::Discovering) << QStringList{};
    QTest::newRow("discovering: serial mode") << QStringList{"open", "reply 27 01"} << int(F::SerialReady) << toSerialReady;
    // Any non-zero mode byte means serial, as 05 shows here.
    QTest::newRow("discovering: odd mode byte is serial") << QStringList{"open", "reply 27 05"} << int(F::SerialReady) << toSerialReady;
    QTest::newRow("discovering: Wi-Fi mode asks the join state")
        << QStringList{"open", "reply 27 00"} << int(F::Discovering) << QStringList{"show mode 0", "send 34/0/10"};
    // An empty mode reply takes the same branch as 00.
    QTest::newRow("discovering: empty mode reply is Wi-Fi")
        << QStringList{"open", "reply 27"} << int(F::Discovering) << QStringList{"show mode 0", "send 34/0/10"};
    // Changes to the mode list before a ready state are ignored.
    QTest::newRow("discovering: list changes are not choices") << QStringList{"open", "choose 0"} << int(F::Discovering) << QStringList{};
    // A network-name reply during discovery sets the name and asks for the join state.
    QTest::newRow("discovering: network name then status")
        << QStringList{"open", "reply 32 6C 61 62 00"} << int(F::Discovering) << QStringList{"ssid lab", "send 34/0/100"};
    // Status 00 means the module is still joining, so the question is sent again 500 ms later.
    QTest::newRow("still joining: asked again, paced")
        << QStringList{"open", "reply 34 00"} << int(F::Discovering) << QStringList{"send 34/0/100 after 500 ms"};
    // An empty status reply is treated like 00.
    QTest::newRow("empty status counts as joining")
        << QStringList{"open", "reply 34"} << int(F::Discovering) << QStringList{"send 34/0/100 after 500 ms"};
    // Status 05 means the module has joined, so the address is asked next.
    QTest::newRow("joined: address asked") << QStringList{"open", "reply 34 05"} << int(F::Discovering) << QStringList{"send 33/0/10"};
    QTest::newRow("address: Wi-Fi ready") << kHttpReady << int(F::HttpReady) << toHttpReady;
    // An address shorter than four bytes produces no actions and leaves the state as it was.
    QTest::newRow("short address ignored") << QStringList{"open", "reply 33 7F 00 00"} << int(F::Discovering) << QStringList{};

    // Ready states.
    QTest::newRow("Wi-Fi ready: address shown") << kHttpReady + QStringList{"reply 33 01 02 03 04"} << int(F::HttpReady)
                                                << QStringList{"store 1.2.3.4", "address dialog 1.2.3.4"};
    // Outside HttpReady a new address is only stored; in HttpReady it is also shown in a dialog.
    QTest::newRow("serial ready: address stored only") << kSerialReady + QStringList{"reply 33 01 02 03 04"}
                                                       << int(F::SerialReady) << QStringList{"store 1.2.3.4"};
    // While serial ready, a joined status needs no follow-up, but 00 keeps the polling going.
    QTest::newRow("serial ready: joined asks nothing") << kSerialReady + QStringList{"reply 34 05"} << int(F::SerialReady) << QStringList{};
    QTest::newRow("serial ready: joining asked again") << kSerialReady + QStringList{"reply 34 00"} << int(F::SerialReady)
                                                       << QStringList{"send 34/0/100 after 500 ms"};
    // If the module reports Wi-Fi mode while serial ready, the flow starts a switch to HTTP
    // without any choice being made.
    QTest::newRow("serial ready: module reports Wi-Fi mode")
        << kSerialReady + QStringList{"reply 27 00"} << int(F::SwitchingToHttp)
        << QStringList{"show mode 0", "send 32/0/3", "wait Set to Http Mode", "send 34/0/10"};
    // A credentials reply while serial ready asks code 38 and leaves the state unchanged.
    QTest::newRow("serial ready: credentials reply") << kSerialReady + QStringList{"reply 31"} << int(F::SerialReady)
                                                     << QStringList{"send 38/0/10"};

    // Switching to Wi-Fi HTTP mode.
    QTest::newRow("operator chooses Wi-Fi") << kToHttp << int(F::SwitchingToHttp) << QStringList{"send 32/0/3", "wait Set to Http Mode"};
    // A name reply of 00 means no network is stored, so credentials are asked for.
    QTest::newRow("no network: credentials asked") << kToHttp + QStringList{"reply 32 00"} << int(F::SwitchingToHttp)
                                                   << QStringList{"credentials"};
    // After credentials are given, nothing is sent until their reply, code 31, arrives.
    QTest::newRow("credentials given: wait for their reply") << kToHttp + QStringList{"reply 32 00", "given"}
                                                             << int(F::SwitchingToHttp) << QStringList{};
    // That reply asks for the network name again, along with code 38.
    QTest::newRow("credentials reply: name asked again") << kToHttp + QStringList{"reply 31"} << int(F::SwitchingToHttp)
                                                         << QStringList{"send 32/0/10", "send 38/0/10"};
    QTest::newRow("network known: mode set") << kToHttp + QStringList{"reply 32 6C 61 62 00"} << int(F::SwitchingToHttp)
                                             << QStringList{"ssid lab", "send 26/0/3"};
    // An empty name reply is not treated as "no network": it still sets the mode, with an empty
    // name.
    QTest::newRow("empty name still goes on") << kToHttp + QStringList{"reply 32"} << int(F::SwitchingToHttp)
                                              << QStringList{"ssid ", "send 26/0/3"};
    QTest::newRow("mode set: mode asked") << kToHttp + QStringList{"reply 26"} << int(F::SwitchingToHttp) << QStringList{"send 27/0/100"};
    QTest::newRow("now in Wi-Fi mode: join state asked") << kToHttp + QStringList{"reply 27 00"} << int(F::SwitchingToHttp)
                                                         << QStringList{"show mode 0", "send 34/0/10"};
    // Joined, then a full address: the switch ends in HttpReady with the same actions as
    // discovery.
    QTest::newRow("switch ends with the address") << kToHttp + QStringList{"reply 34 05", "reply 33 7F 00 00 17"}
                                                  << int(F::HttpReady) << toHttpReady;
    // Cancelling the credentials dialog returns the flow to SerialReady and shows the serial mode
    // again.
    QTest::newRow("cancel ends the switch") << kToHttp + QStringList{"reply 32 00", "cancel"} << int(F::SerialReady)
                                            << QStringList{"close waiting", "show mode 1"};

    // Join failures, in any state.
    QTest::newRow("join failed") << QStringList{"open", "reply 34 01"} << int(F::Discovering)
                                 << QStringList{"error Connect FAIL|Pls retry", "credentials"};
    // Statuses 01, 03 and 04 each raise an error and ask for credentials, both here and during
    // discovery. The end-to-end test sees this text with a line break in place of |.
    QTest::newRow("join: wrong password") << kToHttp + QStringList{"reply 34 03"} << int(F::SwitchingToHttp)
                                          << QStringList{"error Connect FAIL|Auth Error", "credentials"};
    QTest::newRow("join: no network found") << kToHttp + QStringList{"reply 34 04"} << int(F::SwitchingToHttp)
                                            << QStringList{"error Connect FAIL|NO AP FOUND", "credentials"};
    // Status 02 matches none of them and produces nothing.
    QTest::newRow("join: unknown status") << kToHttp + QStringList{"reply 34 02"} << int(F::SwitchingToHttp) << QStringList{};
    // During discovery, cancelling only closes the waiting message and leaves the state as it was.
    QTest::newRow("discovering: cancel closes only") << QStringList{"open", "reply 34 01", "cancel"} << int(F::Discovering)
                                                     << QStringList{"close waiting"};

    // Switching to serial mode.
    QTest::newRow("operator chooses serial") << kToSerial << int(F::SwitchingToSerial) << QStringList{"send 26/1/3", "wait Set to Serial Mode"};
    // Serial is confirmed by mode 01 after the mode-set reply.
    QTest::newRow("serial confirmed") << kToSerial + QStringList{"reply 26", "reply 27 01"} << int(F::SerialReady) << toSerialReady;
    // Cancelling while switching to serial goes back to HttpReady.
    QTest::newRow("cancel while switching to serial") << kToSerial + QStringList{"cancel"} << int(F::HttpReady)
                                                      << QStringList{"close waiting", "show mode 0"};

    // Parked and the rest.
    QTest::newRow("park") << kSerialReady + QStringList{"reply 37"} << int(F::Parked) << QStringList{};
    // Once parked by code 37, an address is only stored.
    QTest::newRow("parked: address stored only") << kSerialReady + QStringList{"reply 37", "reply 33 01 02 03 04"}
                                                 << int(F::Parked) << QStringList{"store 1.2.3.4"};
    // A choice made while parked still starts a switch.
    QTest::newRow("parked: a choice still switches") << kSerialReady + QStringList{"reply 37", "choose 0"}
                                                     << int(F::SwitchingToHttp) << QStringList{"send 32/0/3", "wait Set to Http Mode"};
    // Codes the flow has no branch for produce nothing and keep the state.
    QTest::newRow("codes without a branch") << kSerialReady + QStringList{"reply 2"} << int(F::SerialReady) << QStringList{};
    QTest::newRow("configuration is not the flow's") << kSerialReady + QStringList{"reply 29"} << int(F::SerialReady) << QStringList{};
}

// Only the last event's actions are compared; the state is checked after every event has run.
void tst_FlowTable::transitions()
{
    QFETCH(QStringList, events);
    QFETCH(int, state);
    QFETCH(QStringList, actions);
    ConnectionFlow flow;
    // Overwritten by each event, so in the end it holds only the final event's actions.
    Actions last;
    for (const QString &event : events)
        last = apply(flow, event);
    QCOMPARE(texts(last), actions);
    QCOMPARE(int(flow.state()), state);
}

// Cancelling must not send anything the module would answer with another
// credentials request: that was an endless chain of dialogs.
void tst_FlowTable::cancelledSwitchNeverLoops()
{
    ConnectionFlow flow;
    // Brings the flow to the credentials request of a Wi-Fi switch.
    for (const QString &event : kToHttp + QStringList{"reply 32 00"})
        apply(flow, event);
    const Actions afterCancel = flow.credentialsAnswered(false);
    // Whatever else the cancel returns, it must not send anything or ask for credentials again.
    for (const auto &a : afterCancel)
        QVERIFY2(a.kind != ConnectionFlow::Action::Send && a.kind != ConnectionFlow::Action::AskCredentials,
                 qPrintable(a.toString()));
    QCOMPARE(int(flow.state()), int(ConnectionFlow::SerialReady));
    // The operator may try again at once.
    QCOMPARE(texts(flow.modeChosen(0)), (QStringList{"send 32/0/3", "wait Set to Http Mode"}));
}

QTEST_MAIN(tst_FlowTable)
#include "tst_flowtable.moc"
