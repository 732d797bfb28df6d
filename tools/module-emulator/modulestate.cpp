/*
 * Holds the emulated module's answers to the command set: a table of 16-bit settings indexed by
 * command code, the current mode, and the stored network with a countdown of status polls. handle
 * reads each command's little-endian value, then answers a query, changes the mode or credentials,
 * or writes the settings table. configRecord serialises that table for GetConfig, and frameSize
 * reads it back for the renderer. Storing credentials restarts the countdown, so WifiStatus
 * reports "not yet joined" for joinPolls queries before it reports the configured outcome.
 */
#include "modulestate.h"
#include "commandset.h"

#include <QtEndian>

namespace {
constexpr int kEntries = Command::ConfigRecord::Entries;
constexpr int kAgcMirror = Command::ConfigRecord::AgcMirror;
}

ModuleState::ModuleState()
    : ModuleState(Options())
{
}

ModuleState::ModuleState(const Options &opts)
    : options(opts), settings(kEntries, 0), m_mode(opts.mode), storedSsid(opts.ssid)
{
    // These are the values the record reports before any command arrives; the AGC mirror starts
    // equal to Agc because handle keeps the two in step.
    settings[Command::FrameSize] = 5; // QVGA
    settings[Command::Quality] = 12;
    settings[Command::Awb] = 1;          // automatic white balance on
    settings[Command::Agc] = 1;
    settings[kAgcMirror] = 1;
    // A network stored at start goes through the same not-yet-joined polls as one set later by new
    // credentials.
    if (!storedSsid.isEmpty())
        pollsLeft = options.joinPolls; // joining its stored network after power-up
}

// Any datum not listed falls back to 320x240, the size for datum 5, so an out-of-range FrameSize
// setting still gives a drawable picture.
QSize ModuleState::sizeForDatum(int datum)
{
    switch (datum) {
    case 13: return {1600, 1200};
    case 12: return {1280, 1024};
    case 10: return {1024, 768};
    case 9: return {800, 600};
    case 8: return {640, 480};
    case 6: return {400, 296};
    case 5: return {320, 240};
    case 3: return {240, 176};
    case 1: return {160, 120};
    default: return {320, 240};
    }
}

QSize ModuleState::frameSize() const
{
    return sizeForDatum(settings[Command::FrameSize]);
}

QByteArray ModuleState::configRecord() const
{
    // Each entry becomes two little-endian bytes at offset 2*n; for example, a Quality of 12 at
    // index n gives the bytes 0C 00.
    QByteArray record(2 * kEntries, '\0');
    for (int n = 0; n < kEntries; ++n)
        qToLittleEndian<qint16>(settings[n], record.data() + 2 * n);
    return record;
}

QByteArray ModuleState::handle(uchar cmd, const QByteArray &payload)
{
    // A payload shorter than two bytes reads as 0, so a setting command with no value clears that
    // setting.
    const qint16 value = payload.size() >= 2 ? qFromLittleEndian<qint16>(payload.constData()) : 0;
    switch (cmd) {
    case Command::SetMode:
        // Only 0 selects WifiHttp; any other value selects Serial.
        m_mode = value == 0 ? WifiHttp : Serial;
        return {};
    case Command::GetMode:
        return QByteArray(1, char(m_mode));
    case Command::GetConfig:
        return configRecord();
    case Command::WifiCredentials:
        storeCredentials(payload);
        pollsLeft = options.joinPolls;
        return {};
    case Command::GetSsid:
        // The name is sent NUL-terminated; with no stored network the reply is a single NUL byte.
        return storedSsid.isEmpty() ? QByteArray(1, '\0') : storedSsid.toLocal8Bit() + '\0';
    case Command::GetAddress: {
        QByteArray address(4, '\0');
        // The address is sent big-endian, so the default 0x7F000001 goes out as 7F 00 00 01.
        qToBigEndian<quint32>(options.address, address.data());
        return address;
    }
    case Command::WifiStatus:
        // Each poll during a join uses up one count and reports 0; after that the reply is 4 if no
        // network is stored, otherwise joinStatus.
        if (pollsLeft > 0) {
            --pollsLeft;
            return QByteArray(1, '\0');
        }
        return QByteArray(1, char(storedSsid.isEmpty() ? 4 : options.joinStatus));
    default:
        // Any other code below the record size is a setting write; codes outside that range change
        // nothing but still get an empty reply.
        if (cmd >= 1 && cmd < kEntries) {
            settings[cmd] = value;
            if (cmd == Command::Agc)
                settings[kAgcMirror] = value;
        }
        return {};
    }
}

void ModuleState::storeCredentials(const QByteArray &payload)
{
    // L1, name, 00, L2, password, 00 — each length counts its terminator.
    if (payload.isEmpty())
        return;
    // The length byte counts the terminator, so a length byte of 0 gives -1 and the payload is
    // rejected.
    const int ssidLength = uchar(payload[0]) - 1;
    // The payload must hold the name, its terminator and the password's length byte; for example,
    // "ab" as 03 'a' 'b' 00 L2 needs at least 5 bytes.
    if (ssidLength < 0 || payload.size() < 1 + ssidLength + 2)
        return;
    storedSsid = QString::fromLocal8Bit(payload.mid(1, ssidLength));
    // at skips the first length byte, the name and its terminator.
    const int at = 2 + ssidLength;
    const int passwordLength = uchar(payload[at]) - 1;
    // mid stops at the payload's end, so a password length past the end stores only the bytes
    // present; a length byte of 0 or 1 stores an empty password.
    storedPassword = QString::fromLocal8Bit(payload.mid(at + 1, qMax(0, passwordLength)));
}
