/*
 * Runs the module's connection and mode-switch logic without doing any I/O itself. Each event
 * method (serialOpened, modeChosen, reply, credentialsAnswered) updates the current state and
 * returns the Actions the caller must carry out, such as sends, dialogs and page changes. A switch
 * to Http sends GetSsid, then SetMode on the SSID reply, then GetMode. While finding() holds, it
 * continues with WifiStatus polling, GetAddress, and finally ConnectWifi with page 1. A switch to
 * serial sends SetMode then GetMode, and the mode reply moves the flow to SerialReady and page 0.
 * shownIndex, moduleIndex and beforeSwitch are read and written across these methods.
 */
#include "connectionflow.h"
#include "commandset.h"

#include <QDebug>

using Action = ConnectionFlow::Action;
using Actions = ConnectionFlow::Actions;

namespace {

// toString leaves out the delay when delayMs is 0.
Action send(uchar cmd, short value, ushort retry, int delayMs = 0)
{
    Action a{Action::Send};
    a.cmd = cmd;
    a.value = value;
    a.retry = retry;
    a.delayMs = delayMs;
    return a;
}

// Builds a non-send action; only the text and number fields are filled.
Action with(Action::Kind kind, const QString &text = QString(), int number = 0)
{
    Action a{kind};
    a.text = text;
    a.number = number;
    return a;
}

// A mode byte of 0 maps to list item 0; a byte of 1 or −1, for instance, maps to item 1.
int itemOfMode(int mode)
{
    // Any non-zero mode byte is taken as serial mode.
    return mode == Command::WifiHttp ? 0 : 1;
}

} // namespace

// Gives a one-line form of the action, which is also what equality compares. For example, a
// SetMode send of value 1 with Retry::Few reads "send 26/1/3". ShowWaiting keeps only its first
// line, and ShowError joins its lines with '|'.
QString Action::toString() const
{
    switch (kind) {
    case Send:
        return delayMs ? QStringLiteral("send %1/%2/%3 after %4 ms").arg(cmd).arg(value).arg(retry).arg(delayMs)
                       : QStringLiteral("send %1/%2/%3").arg(cmd).arg(value).arg(retry);
    case ShowWaiting: return QStringLiteral("wait ") + text.section(QLatin1Char('\n'), 0, 0);
    case CloseWaiting: return QStringLiteral("close waiting");
    case ShowError: return QStringLiteral("error ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char('|'));
    case AskCredentials: return QStringLiteral("credentials");
    case ShowMode: return QStringLiteral("show mode %1").arg(number);
    case ShowSsid: return QStringLiteral("ssid ") + text;
    case StoreAddress: return QStringLiteral("store ") + text;
    case ConnectWifi: return QStringLiteral("wifi ") + text;
    case ShowPage: return QStringLiteral("page %1").arg(number);
    case StopStream: return QStringLiteral("stop stream");
    case ShowAddressDialog: return QStringLiteral("address dialog ") + text;
    }
    return QString();
}

bool Action::operator==(const Action &other) const
{
    // Fields that toString leaves out, such as ShowMode's text or the later lines of ShowWaiting,
    // do not affect equality.
    return toString() == other.toString();
}

// Index 0 gives the Http text; any other index gives the Serial text.
QString ConnectionFlow::waitingText(int index)
{
    // The spaces push "Plase Wait" to the right of the message box's second line.
    return QString::fromLatin1(index != 0 ? "Set to Serial Mode" : "Set to Http Mode") + QLatin1Char('\n') +
           QString(38, QLatin1Char(' ')) + QStringLiteral("Plase Wait");
}

Actions ConnectionFlow::serialOpened()
{
    // The serial panel itself asks for the configuration and the mode.
    current = Discovering;
    return {};
}

// Outside discovery every choice starts a switch, including a re-choice of the item already shown.
Actions ConnectionFlow::modeChosen(int index)
{
    if (current == Discovering) {
        shownIndex = index; // the program's own change while it finds the mode
        return {};
    }
    return startSwitch(index);
}

Actions ConnectionFlow::startSwitch(int index)
{
    // beforeSwitch keeps the last state that was not a switch, so a second switch started
    // mid-switch still lets a cancel return to the state before the first one.
    if (current != SwitchingToHttp && current != SwitchingToSerial)
        beforeSwitch = current;
    shownIndex = index;
    const short mode = short(index == 0 ? Command::WifiHttp : Command::Serial);
    qInfo("Change Mode %d", mode);
    Actions out;
    if (index != 0) {
        current = SwitchingToSerial;
        out << send(Command::SetMode, mode, Command::Retry::Few);
    } else {
        // The name query goes first: without a stored network the module could
        // not leave serial mode. It carries the mode value, as the module expects.
        current = SwitchingToHttp;
        out << send(Command::GetSsid, mode, Command::Retry::Few);
    }
    out << with(Action::ShowWaiting, waitingText(index));
    return out;
}

Actions ConnectionFlow::reply(uchar cmd, const QByteArray &payload)
{
    switch (cmd) {
    case Command::SetMode:
        qInfo("Set Device Mode");
        // A SetMode reply is followed by a mode query, whose reply decides where the flow goes
        // next.
        return {send(Command::GetMode, 0, Command::Retry::Many)};
    case Command::GetMode:
        qDebug() << "Device Mode" << payload;
        return onModeReply(payload);
    case Command::WifiCredentials: {
        Actions out;
        // While finding() holds, the SSID is fetched again after new credentials; CredentialsDone
        // is sent in every case.
        if (finding())
            out << send(Command::GetSsid, 0, Command::Retry::Normal);
        out << send(Command::CredentialsDone, 0, Command::Retry::Normal);
        return out;
    }
    case Command::GetSsid:
        return onSsidReply(payload);
    case Command::GetAddress:
        return onAddressReply(payload);
    case Command::WifiStatus:
        return onStatusReply(payload);
    case Command::Park:
        current = Parked;
        return {};
    default:
        return {};
    }
}

Actions ConnectionFlow::onModeReply(const QByteArray &payload)
{
    // The byte is read as signed; an empty payload counts as mode 0.
    const int mode = payload.isEmpty() ? 0 : int(qint8(payload.at(0)));
    const int index = itemOfMode(mode);
    moduleIndex = index;
    Actions out{with(Action::ShowMode, QString(), index)};
    // Showing another item is a choice like the operator's: outside discovery
    // it starts a switch to the mode now shown.
    if (index != shownIndex)
        out += modeChosen(index);
    // This also fires right after the modeChosen call above: from HttpReady, a reply of 1 first
    // starts a switch to serial, which sets SwitchingToSerial, and then finishes it here at once.
    if (index == 1 && (current == Discovering || current == SwitchingToSerial)) {
        current = SerialReady;
        out << with(Action::StopStream) << with(Action::ShowPage, QString(), 0) << with(Action::CloseWaiting);
        qInfo("Device is SerialMode");
    }
    if (index == 0 && finding())
        out << send(Command::WifiStatus, 0, Command::Retry::Normal);
    return out;
}

Actions ConnectionFlow::onSsidReply(const QByteArray &payload)
{
    const int zero = payload.indexOf('\0');
    // The SSID ends at the first NUL; for example "home\0\0" gives "home". Without a NUL the whole
    // payload is used.
    const QString ssid = QString::fromLatin1(zero < 0 ? payload : payload.left(zero));
    qDebug() << "WIFI SSID" << ssid;
    // A one-byte reply only asks for credentials; no SSID is shown and nothing is sent.
    if (payload.size() == 1)
        return {with(Action::AskCredentials)}; // the module holds no network yet
    Actions out{with(Action::ShowSsid, ssid)};
    // In any other state the SSID is only shown.
    if (current == Discovering)
        out << send(Command::WifiStatus, 0, Command::Retry::Many);
    else if (current == SwitchingToHttp)
        out << send(Command::SetMode, short(Command::WifiHttp), Command::Retry::Few);
    return out;
}

Actions ConnectionFlow::onAddressReply(const QByteArray &payload)
{
    // Bytes after the fourth are ignored.
    if (payload.size() < 4)
        return {}; // no complete address
    // Each byte is read unsigned, so 0xC0 prints as 192 rather than −64.
    const auto byte = [&payload](int i) { return uint(uchar(payload.at(i))); };
    qInfo("IP:%d.%d.%d.%d", byte(0), byte(1), byte(2), byte(3));
    const QString address = QStringLiteral("%1.%2.%3.%4").arg(byte(0)).arg(byte(1)).arg(byte(2)).arg(byte(3));
    Actions out{with(Action::StoreAddress, address)};
    if (finding()) {
        current = HttpReady;
        out << with(Action::ConnectWifi, address) << with(Action::ShowPage, QString(), 1)
            << with(Action::CloseWaiting);
    } else if (current == HttpReady) {
        out << with(Action::ShowAddressDialog, address);
    }
    return out;
}

Actions ConnectionFlow::onStatusReply(const QByteArray &payload)
{
    qDebug() << payload;
    // The status byte is read unsigned; an empty payload counts as Joining and so polls again.
    const int status = payload.isEmpty() ? 0 : uchar(payload.at(0));
    switch (status) {
    case Command::Join::Joining:
        // The poll repeats after kStatusPollDelayMs until some other status arrives.
        return {send(Command::WifiStatus, 0, Command::Retry::Many, kStatusPollDelayMs)};
    case Command::Join::Failed:
        return {with(Action::ShowError, QStringLiteral("Connect FAIL\nPls retry")), with(Action::AskCredentials)};
    case Command::Join::AuthError:
        return {with(Action::ShowError, QStringLiteral("Connect FAIL\nAuth Error")), with(Action::AskCredentials)};
    case Command::Join::NoNetworkFound:
        return {with(Action::ShowError, QStringLiteral("Connect FAIL\nNO AP FOUND")), with(Action::AskCredentials)};
    case Command::Join::Joined:
        qDebug("connect Successful");
        if (finding())
            return {send(Command::GetAddress, 0, Command::Retry::Normal)};
        return {};
    default:
        // Status 2, and any code above 5, produce no action.
        return {};
    }
}

Actions ConnectionFlow::credentialsAnswered(bool given)
{
    if (given)
        return {}; // the credentials went out; the flow goes on from their reply
    // Cancelled: nothing is sent, and a switch in progress is over. The list
    // shows the module's mode again, as a display change, not a new choice.
    Actions out{with(Action::CloseWaiting)};
    if (current == SwitchingToHttp || current == SwitchingToSerial) {
        current = beforeSwitch;
        // The module's last reported mode is used if a mode reply has set moduleIndex to 0 or
        // more; otherwise the other item is used. For example, with 0 shown and no mode reply yet,
        // item 1 is shown.
        const int index = moduleIndex >= 0 ? moduleIndex : 1 - shownIndex;
        shownIndex = index;
        out << with(Action::ShowMode, QString(), index);
    }
    return out;
}
