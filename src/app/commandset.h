#pragma once

#include <QtGlobal>

// The module's command set, the same on both links: codes, the retry budgets
// the serial link is given, the Wi-Fi join states and the layout of the
// configuration record. The program, the module emulator and the tests all
// read it from here.
namespace Command {

enum Code : uchar {
    Picture = 0,
    FrameSize = 1,
    Quality = 2,
    Contrast = 3,
    Brightness = 4,
    Saturation = 5,
    Gain = 6,
    Awb = 8,
    Agc = 9,
    AecDsp = 10,
    HMirror = 11,
    VFlip = 12,
    Effect = 22,
    AeLevel = 24,
    SetMode = 26,
    GetMode = 27,
    Save = 28,
    GetConfig = 29,
    WifiCredentials = 31, // its payload holds the Wi-Fi password: never logged
    GetSsid = 32,
    GetAddress = 33,
    WifiStatus = 34,
    Park = 37,
    CredentialsDone = 38,
};

// A reply may carry its command's code with bit 7 set.
constexpr uchar kReplyBit = 0x80;
constexpr uchar replyCode(uchar code) { return uchar(code | kReplyBit); }

// How often the serial link may transmit a command before giving up.
namespace Retry {
constexpr ushort Few = 3;      // mode switches: the operator sees the waiting box
constexpr ushort Normal = 10;
constexpr ushort Many = 100;   // the mode and join queries that the flow waits on
} // namespace Retry

// Payload byte of a WifiStatus reply.
namespace Join {
constexpr int Joining = 0;
constexpr int Failed = 1;
constexpr int AuthError = 3;
constexpr int NoNetworkFound = 4;
constexpr int Joined = 5;
} // namespace Join

// The module's two modes; also the item data of the mode list.
enum ModuleMode { WifiHttp = 0, Serial = 1 };

// The GetConfig reply: 25 little-endian signed 16-bit entries, entry n holding
// the setting of command n.
namespace ConfigRecord {
constexpr int Entries = 25;
constexpr int Size = 2 * Entries;
// The module mirrors its automatic gain setting here as well; this copy is the
// one applied last, so it decides the switch.
constexpr int AgcMirror = 14;
} // namespace ConfigRecord

} // namespace Command
