#include "streamwatchdog.h"

StreamWatchdog::Step StreamWatchdog::tick(Phase phase)
{
    switch (phase) {
    case Phase::Connecting:
    case Phase::Streaming: {
        if (phase == Phase::Streaming)
            retryCount = 0;
        ++silentTicks;
        if (phase == Phase::Streaming)
            ++ticksWithoutPicture;
        if (silentTicks > kSilenceTicks || ticksWithoutPicture > kNoPictureTicks) {
            silentTicks = 0;
            ticksWithoutPicture = 0;
            return Step::Expired;
        }
        return Step::Nothing;
    }
    case Phase::Retrying:
        ++retryCount;
        return retryCount > kMaxRetries ? Step::GiveUp : Step::Reconnect;
    case Phase::Other:
        break;
    }
    return Step::Nothing;
}
