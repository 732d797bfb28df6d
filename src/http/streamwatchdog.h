#pragma once

// Decides, tick by tick, when a stream attempt is dead and whether to try
// again. A stream counts as alive while whole pictures keep coming: bytes that
// trickle in without completing a picture do not keep it alive for ever.
class StreamWatchdog
{
public:
    static constexpr int kTickMs = 10;
    // No byte at all for 5 s: the connection is dead.
    static constexpr int kSilenceTicks = 500;
    // Bytes but no whole picture for 15 s: a drip, not a stream. A UXGA picture
    // of ~300 KB still completes within that at 20 KB/s, a poor Wi-Fi link.
    static constexpr int kNoPictureTicks = 1500;
    static constexpr int kMaxRetries = 10;

    enum class Phase { Other, Connecting, Streaming, Retrying };
    enum class Step {
        Nothing,
        Expired,   // abandon this attempt; the next tick decides what follows
        Reconnect, // start another attempt (retries() says which)
        GiveUp,    // retries spent: the link is closed
    };

    Step tick(Phase phase);
    void bytesArrived() { silentTicks = 0; }
    void pictureArrived() { ticksWithoutPicture = 0; }
    void streamStarted() { ticksWithoutPicture = 0; }
    void resetRetries() { retryCount = 0; }
    int retries() const { return retryCount; }

private:
    int silentTicks = 0;
    int ticksWithoutPicture = 0;
    int retryCount = 0;
};
