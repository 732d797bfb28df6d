#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The connection flow's decisions, with no widgets: which mode the module is
// in, switching it between serial and Wi-Fi HTTP mode, asking for credentials
// when it cannot join a network, and handing its address to the Wi-Fi link.
// Each event returns the next state (state()) and what the window must do, in
// order; the window carries the actions out and reports back what the
// operator did.
class ConnectionFlow
{
public:
    enum State {
        Discovering = 1,
        SwitchingToHttp = 3,
        SwitchingToSerial = 4,
        HttpReady = 5,
        SerialReady = 6,
        Parked = 7
    };

    struct Action
    {
        enum Kind {
            Send,              // cmd, value, retry; after delayMs when that is set
            ShowWaiting,       // text
            CloseWaiting,
            ShowError,         // text, modal
            AskCredentials,    // then report credentialsAnswered()
            ShowMode,          // number: the mode list's item, set without it counting as a choice
            ShowSsid,          // text
            StoreAddress,      // text
            ConnectWifi,       // text: the address to stream from
            ShowPage,          // number: tab page
            StopStream,
            ShowAddressDialog, // text
        };
        Kind kind;
        uchar cmd = 0;
        short value = 0;
        ushort retry = 0;
        int delayMs = 0;
        int number = 0;
        QString text;

        QString toString() const; // one line, for logs and tests
        bool operator==(const Action &other) const;
    };
    using Actions = QVector<Action>;

    // A status poll answered "still joining" is repeated no sooner than this,
    // so a module that answers at once cannot drive a request storm.
    static constexpr int kStatusPollDelayMs = 500;

    State state() const { return current; }

    Actions serialOpened();
    Actions modeChosen(int index); // the operator picked item `index` of the mode list
    Actions reply(uchar cmd, const QByteArray &payload);
    Actions credentialsAnswered(bool given);

    static QString waitingText(int index);

private:
    Actions startSwitch(int index);
    Actions onModeReply(const QByteArray &payload);
    Actions onSsidReply(const QByteArray &payload);
    Actions onAddressReply(const QByteArray &payload);
    Actions onStatusReply(const QByteArray &payload);
    bool finding() const { return current == Discovering || current == SwitchingToHttp; }

    State current = Discovering;
    State beforeSwitch = Discovering; // where a cancelled switch returns to
    int shownIndex = 1;               // the mode list's current item
    int moduleIndex = -1;             // the item of the mode the module last reported
};
