/*
 * Judges one stream attempt from the times of its last bytes and last whole picture, and counts
 * reconnect attempts; check() acts on the phase it is given, and nextCheckIn() says when calling
 * check() again could change the answer.
 */
#include "streamwatchdog.h"

#include <algorithm>

StreamWatchdog::Step StreamWatchdog::check(Phase phase, qint64 nowMs)
{
    switch (phase) {
    case Phase::Connecting:
    case Phase::Streaming: {
        const bool silent = nowMs - lastBytesMs > kSilenceMs;
        const bool dripping = phase == Phase::Streaming && nowMs - lastPictureMs > kNoPictureMs;
        return silent || dripping ? Step::Expired : Step::Nothing;
    }
    case Phase::Retrying:
        ++retryCount;
        // Each Retrying check counts one attempt: with kMaxRetries 10, checks one to ten reconnect
        // and the eleventh gives up.
        return retryCount > kMaxRetries ? Step::GiveUp : Step::Reconnect;
    case Phase::Other:
        break;
    }
    return Step::Nothing;
}

qint64 StreamWatchdog::nextCheckIn(Phase phase, qint64 nowMs) const
{
    // Due once the limit is passed, not reached: one past it.
    qint64 due = lastBytesMs + kSilenceMs + 1;
    switch (phase) {
    case Phase::Streaming:
        due = std::min(due, lastPictureMs + kNoPictureMs + 1);
        Q_FALLTHROUGH();
    case Phase::Connecting:
        return std::max<qint64>(0, due - nowMs);
    case Phase::Retrying:
        return kRetryDelayMs;
    case Phase::Other:
        break;
    }
    return -1;
}
