// The identity signal for the process graph's tests: every sample says which channel and which
// frame it is (components/halyx/testsig, 24-bit codes, exact in float and in 24-bit PCM), so a
// checker finds gaps, duplicates and swaps in whatever came out of the graph.
//
// `fillIdentityBlock` writes one block of channel buffers as a capture device would deliver it at
// a frame; `IdentityTakeCheck` follows an interleaved take (what a disk side reads from a
// recorder, or the frames of a WAV file) with one checker per channel and reports every channel
// that is not whole. Header only; any thread, one object per thread.
#pragma once

#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Bits of the codes: frames count modulo 2^24 (about 175 s at 96 kHz).
constexpr int32 kIdentityBits = 24;

// The sample of channel at frame.
inline float identitySample(int32 channel, int64 frame) {
    return halyx::testsig::sample(channel, frame, kIdentityBits);
}

// Frames [frame, frame + count) into buffers[i] for channel firstChannel + i, i < channels.
inline void fillIdentityBlock(float* const* buffers, int32 channels, int64 frame, int32 count,
                              int32 firstChannel = 0) {
    for (int32 i = 0; i < channels; ++i)
        halyx::testsig::fill(buffers[i], firstChannel + i, frame, count, kIdentityBits);
}

// The frame (modulo 2^24) a sample of channel stands for; -1 when the value is no code.
inline int64 identityFrameOf(float sample, int32 channel) {
    uint32 code = 0;
    if (!halyx::testsig::decodeCode(sample, kIdentityBits, code)) return -1;
    return halyx::testsig::frameOf(code, channel, kIdentityBits);
}

// Checks an interleaved take: slot i of every frame must carry identity channel channels[i],
// frame after frame from the start frame on (-1 accepts any start).
class IdentityTakeCheck {
public:
    using Checker = halyx::testsig::Checker;

    IdentityTakeCheck(std::vector<int32> channels, int64 startFrame) : channelOfSlot(std::move(channels)) {
        for (int32 channel : channelOfSlot) checkers.emplace_back(channel, startFrame, kIdentityBits);
    }
    // Slots 0 .. count - 1 carry channels 0 .. count - 1.
    IdentityTakeCheck(int32 count, int64 startFrame) : IdentityTakeCheck(sequence(count), startFrame) {}

    int32 countSlots() const { return static_cast<int32>(checkers.size()); }

    // frames interleaved frames of countSlots samples each.
    void feed(const float* interleaved, int64 frames) {
        const int32 slots = countSlots();
        scratch.resize(static_cast<size_t>(frames));
        for (int32 i = 0; i < slots; ++i) {
            for (int64 k = 0; k < frames; ++k) scratch[static_cast<size_t>(k)] = interleaved[k * slots + i];
            checkers[static_cast<size_t>(i)].feed(scratch.data(), frames);
        }
    }

    // Classifies what is still pending; call once the take ended.
    void finish() {
        for (Checker& checker : checkers) checker.finish();
    }

    bool isClean() const {
        for (const Checker& checker : checkers)
            if (!checker.isClean()) return false;
        return true;
    }

    const Checker::Report& report(int32 slot) const {
        return checkers[static_cast<size_t>(slot)].getReport();
    }

    // One line per slot that is not whole; empty when all are.
    std::string describe() const {
        std::string text;
        for (const Checker& checker : checkers)
            if (!checker.isClean()) text += checker.describe() + "\n";
        return text;
    }

private:
    static std::vector<int32> sequence(int32 count) {
        std::vector<int32> channels;
        for (int32 i = 0; i < count; ++i) channels.push_back(i);
        return channels;
    }

    std::vector<int32> channelOfSlot;
    std::vector<Checker> checkers;
    std::vector<float> scratch;
};
