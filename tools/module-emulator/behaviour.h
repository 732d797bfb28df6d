#pragma once

#include <QString>

// How the emulated module behaves beyond its command answers: the faults and
// the habits of real hardware that the options switch on.
struct Behaviour
{
    enum class Fault {
        None, Silent, Garbage, Truncated, Stall,
        // Hostile: what a broken or malicious module could send.
        MarkerFlood,  // the stream: part header lines, endlessly
        HeaderFlood,  // a part whose headers never end
        EndlessPart,  // a part whose picture never ends
        Bomb,         // pictures whose headers declare 65500 x 65500
        EndlessReply, // command replies whose body never ends
        StatusStorm,  // the join state is always "joining", answered at once
        Drip,         // after the first picture, one byte every 4.5 s
    };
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
