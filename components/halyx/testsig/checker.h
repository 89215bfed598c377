// Checks one stream of identity-signal samples (one channel of a take or of a capture) and
// reports its first fault: a gap (frames missing), a duplicate (frames repeated), a swap
// (samples of another channel), a wrong start frame, or a value that is not a code at all.
//
// Together with the stream's length and start frame, a clean report proves a take whole.
// Owned by the test; not thread-safe; feed it from one thread.
#pragma once

#include <string>

#include "sequencer/base/objects/ftypes.h"

namespace halyx::testsig {

class Checker {
public:
    enum class Fault : int32 { kNone, kWrongStart, kGap, kDuplicate, kSwap, kNotACode };

    struct Report {
        Fault fault = Fault::kNone;
        int64 position = -1;      // sample index in the stream where the first fault shows
        int64 expectedFrame = -1; // frame (mod 2^B) that was due there
        int64 foundFrame = -1;    // frame (mod 2^B) found there; the other channel for a swap
        int32 foundChannel = -1;
        int64 faults = 0; // every fault seen, after resynchronising on each
        int64 length = 0; // samples fed
    };

    // `startFrame` < 0 accepts any start.
    Checker(int32 channel, int64 startFrame, int32 bits);

    void feed(const float* samples, int64 count);
    // Classifies a fault still waiting for its next sample; call once the stream ended.
    const Report& finish();
    const Report& getReport() const { return report; }
    bool isClean() const { return report.faults == 0; }
    std::string describe() const;

    static const char8* faultName(Fault fault);

private:
    void take(uint32 code);
    void record(Fault fault, int64 position, int64 expected, int64 found, int32 foundChannel);
    void classifyPending(bool haveNext, uint32 nextCode);

    const int32 channel;
    const int64 startFrame;
    const int32 bits;
    const uint32 mask;
    int32 following; // the channel the stream currently carries
    Report report;
    bool started = false;
    uint32 expected = 0; // next frame due, mod 2^B
    bool pending = false;
    uint32 pendingCode = 0;
    int64 pendingPosition = 0;
};

} // namespace halyx::testsig
