#pragma once

#include <QString>

// How the emulated module behaves beyond its command answers: the faults and
// the habits of real hardware that the options switch on.
struct Behaviour
{
    enum class Fault { None, Silent, Garbage, Truncated, Stall };
    enum class PartStyle { Standard, Reordered, LowerCase, Timestamp, NoLength };

    Fault fault = Fault::None;
    int fps = 10;

    // Serial side.
    int ackDelayMs = 0;           // replies wait this long before they queue for the line
    bool duplicateReplies = false; // every reply goes out twice
    double dropFraction = 0;      // share of commands never answered (deterministic)
    int unaskedMs = 0;            // a join report nobody asked for, this often
    bool openMidPicture = false;  // the program's first bytes find half a picture on the line

    // Wi-Fi side.
    int maxStreams = 1;           // a client beyond these gets 503
    PartStyle partStyle = PartStyle::Standard;
    bool silentCommands = false;  // command requests accepted and never answered
};
