// The search for the zero crossing nearest to a frame of an audio stream, used to snap event
// edges to zero crossings. The stream is read as interleaved 16-bit frames through a
// `ZeroCrossingSource` (the audio layer gives its streams one), 4096 frames at a time.
//
// Forward from the position, a sample of 0 ends the search at its frame; otherwise a negative
// sample followed by one of 0 or above is a crossing, complete at the end of that frame.
// Backward from the position, the same with the signs the other way round; the result is the
// frame after the one where the search ended (frame 0 when the start is reached). The nearer of
// the two wins, the earlier one on a tie. The position itself comes back when the stream cannot
// be read, when the end is reached forward without a crossing, and when a quiet, nearly
// constant signal (50 samples per channel within 4 of one level, all within -99..99) shows
// there is nothing to find. Any thread; one search at a time per source.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ZeroCrossingSource {
public:
    virtual ~ZeroCrossingSource() = default;
    virtual int64 getFrameCount() = 0;
    virtual int32 getChannelCount() = 0;
    // Reads frames interleaved 16-bit frames from position into out; answers the frames read,
    // or a negative value on failure.
    virtual int64 readFrames(int64 position, int32 frames, int16* out) = 0;
};

namespace ZeroCrossing {

constexpr int32 kBlockFrames = 4096;

int64 find(ZeroCrossingSource& source, int64 position);

} // namespace ZeroCrossing
