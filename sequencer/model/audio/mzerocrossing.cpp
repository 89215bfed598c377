/*
 * Looks for a zero crossing on either side of a position by scanning 16-bit blocks ahead and then
 * back, and keeps the nearer hit. `find` checks the sizes first, because both scans index one
 * shared buffer of `kBlockFrames` times the channel count. Each scan starts its own `QuietRule`,
 * and when either gives up, `find` answers the position unchanged.
 */
#include "sequencer/model/audio/mzerocrossing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ZeroCrossing {

namespace {

// The quiet rule of one direction.
struct QuietRule {
    // The start value lies outside -99..99, so the first small sample differs by at least 101 and
    // sets the level itself.
    int32 level = 200;
    int32 counter = 0;
    int32 channels = 1;

    // True when the signal has shown itself quiet: the search gives up.
    bool quiet(int32 sample) {
        // A louder sample leaves level and counter as they are.
        if (sample < -99 || sample > 99) return false;
        if (std::abs(sample - level) > 4) {
            level = sample;
            counter = 0;
            return false;
        }
        counter++;
        // The counter runs over all channels together: with 2 channels the 100th counted sample
        // gives 100 / 2 = 50. The sample that set the level is not counted.
        return counter / channels >= 50;
    }
};

enum class Outcome { kFound, kGiveUp, kNone };

Outcome searchForward(ZeroCrossingSource& source, int64 position, int64 length, int32 channels,
                      std::vector<int16>& buffer, int64& result) {
    QuietRule rule{200, 0, channels};
    bool negative = false;
    for (int64 at = position; at < length;) {
        const int32 frames = int32(std::min<int64>(kBlockFrames, length - at));
        // A source answering more frames than asked for is not followed past the buffer.
        const int64 read = std::min<int64>(source.readFrames(at, frames, buffer.data()), frames);
        if (read <= 0) return Outcome::kGiveUp;
        for (int64 frame = 0; frame < read; frame++) {
            bool crossed = false;
            for (int32 channel = 0; channel < channels; channel++) {
                const int32 sample = buffer[size_t(frame * channels + channel)];
                if (rule.quiet(sample)) return Outcome::kGiveUp;
                if (sample == 0) {
                    result = at + frame;
                    return Outcome::kFound;
                }
                if (sample < 0)
                    negative = true;
                else if (negative)
                    crossed = true;
            }
            if (crossed) {
                result = at + frame;
                return Outcome::kFound;
            }
        }
        // A short read is accepted here: the next block starts right after the last frame
        // delivered.
        at += read;
    }
    return Outcome::kNone;
}

Outcome searchBackward(ZeroCrossingSource& source, int64 position, int32 channels, std::vector<int16>& buffer,
                       int64& result) {
    QuietRule rule{200, 0, channels};
    bool positive = false;
    for (int64 end = position; end > 0;) {
        const int32 frames = int32(std::min<int64>(kBlockFrames, end));
        const int64 start = end - frames;
        const int64 read = source.readFrames(start, frames, buffer.data());
        // Unlike forward, a short read ends the search: the block is scanned from its end, and
        // those frames would be missing.
        if (read < frames) return Outcome::kGiveUp;
        for (int64 frame = frames - 1; frame >= 0; frame--) {
            bool crossed = false;
            for (int32 channel = channels - 1; channel >= 0; channel--) {
                const int32 sample = buffer[size_t(frame * channels + channel)];
                if (rule.quiet(sample)) return Outcome::kGiveUp;
                if (sample == 0) {
                    // With a block starting at 4096 and the hit at its frame 9, the result is
                    // 4106.
                    result = start + frame + 1;
                    return Outcome::kFound;
                }
                if (sample >= 0)
                    positive = true;
                else if (positive)
                    crossed = true;
            }
            if (crossed) {
                result = start + frame + 1;
                return Outcome::kFound;
            }
        }
        end = start;
    }
    result = 0;
    return Outcome::kFound;
}

} // namespace

int64 find(ZeroCrossingSource& source, int64 position) {
    const int64 length = source.getFrameCount();
    const int32 channels = source.getChannelCount();
    // A position equal to length passes: the forward scan then reads nothing and answers kNone.
    if (length <= 0 || channels <= 0 || channels > 256 || position < 0 || position > length) return position;
    std::vector<int16> buffer(size_t(kBlockFrames) * size_t(channels));

    int64 forward = position;
    const Outcome ahead = searchForward(source, position, length, channels, buffer, forward);
    if (ahead == Outcome::kGiveUp) return position;
    // This makes the forward distance 0, so the comparison at the end yields the position whatever
    // the backward scan finds.
    if (ahead == Outcome::kNone || forward > length) forward = position;

    int64 backward = position;
    // At position 0 the backward distance stays 0 and wins, so the answer is 0.
    if (position > 0) {
        if (searchBackward(source, position, channels, buffer, backward) == Outcome::kGiveUp) return position;
        if (backward > length) backward = position;
    }
    // For position 1000 with hits at 990 and 1010 both distances are 10, and 990 is returned.
    return (position - backward) <= (forward - position) ? backward : forward;
}

} // namespace ZeroCrossing
