#pragma once

#include <QtGlobal>

// Decides when a stream attempt is dead and whether to try again. A stream
// counts as alive while whole pictures keep coming: bytes that trickle in
// without completing a picture do not keep it alive for ever.
//
// Times are milliseconds on any monotonic clock. The link asks again only
// when nextCheckIn() says something can be due, so a healthy stream costs no
// wake-ups at all.
class StreamWatchdog
{
public:
    // No byte at all for 5 s: the connection is dead.
    static constexpr int kSilenceMs = 5000;
    // Bytes but no whole picture for 15 s: a drip, not a stream. A UXGA picture
    // of ~300 KB still completes within that at 20 KB/s, a poor Wi-Fi link.
    static constexpr int kNoPictureMs = 15000;
    // A dead attempt is followed by the next one this soon.
    static constexpr int kRetryDelayMs = 10;
    static constexpr int kMaxRetries = 10;

    enum class Phase { Other, Connecting, Streaming, Retrying };
    enum class Step {
        Nothing,
        Expired,   // abandon this attempt; the next check decides what follows
        Reconnect, // start another attempt (retries() says which)
        GiveUp,    // retries spent: the link is closed
    };

    Step check(Phase phase, qint64 nowMs);
    // How long until check() can next return something but Nothing, if no
    // bytes arrive meanwhile; -1 when nothing can ever become due.
    qint64 nextCheckIn(Phase phase, qint64 nowMs) const;

    // A new request: its silence is counted from now.
    void attemptStarted(qint64 nowMs) { lastBytesMs = lastPictureMs = nowMs; }
    void bytesArrived(qint64 nowMs) { lastBytesMs = nowMs; }
    void pictureArrived(qint64 nowMs) { lastPictureMs = nowMs; }
    // The first bytes of an attempt: it is a stream now, and retries start over.
    void streamStarted(qint64 nowMs)
    {
        lastPictureMs = nowMs;
        retryCount = 0;
    }
    void resetRetries() { retryCount = 0; }
    int retries() const { return retryCount; }

private:
    qint64 lastBytesMs = 0;
    qint64 lastPictureMs = 0;
    int retryCount = 0;
};
