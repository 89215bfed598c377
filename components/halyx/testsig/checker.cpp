/*
 * Decodes each sample to its code, turns that into a frame number on the channel being followed
 * and compares it with the frame due next. feed() drives take() sample by sample; a mismatch is
 * held back until the next sample, when classifyPending() names the fault through record() and
 * sets where counting resumes. finish() must follow the last feed(), or a mismatch on the final
 * sample stays uncounted. State carries over between feed() calls, so a stream may arrive in
 * blocks.
 */
#include "components/halyx/testsig/checker.h"

#include <cstdio>

#include "components/halyx/testsig/identity.h"

namespace halyx::testsig {

Checker::Checker(int32 channel, int64 startFrame, int32 bits)
    : channel(channel), startFrame(startFrame), bits(bits), mask((1u << bits) - 1u), following(channel) {}

const char8* Checker::faultName(Fault fault) {
    switch (fault) {
    case Fault::kNone:
        return "none";
    case Fault::kWrongStart:
        return "wrong start frame";
    case Fault::kGap:
        return "gap";
    case Fault::kDuplicate:
        return "duplicate";
    case Fault::kSwap:
        return "swap";
    case Fault::kNotACode:
        return "not a code";
    }
    return "";
}

std::string Checker::describe() const {
    char text[256];
    std::snprintf(text, sizeof(text),
                  "channel %d: %s at sample %lld (expected frame %lld, found %lld, channel %d), "
                  "%lld faults in %lld samples",
                  channel, faultName(report.fault), static_cast<long long>(report.position),
                  static_cast<long long>(report.expectedFrame), static_cast<long long>(report.foundFrame),
                  report.foundChannel, static_cast<long long>(report.faults),
                  static_cast<long long>(report.length));
    return text;
}

void Checker::record(Fault fault, int64 position, int64 expectedFrame, int64 found, int32 foundChannel) {
    // Later faults only raise the count; the details stay those of the first.
    if (report.faults++ > 0) return;
    report.fault = fault;
    report.position = position;
    report.expectedFrame = expectedFrame;
    report.foundFrame = found;
    report.foundChannel = foundChannel;
}

void Checker::feed(const float* samples, int64 count) {
    for (int64 i = 0; i < count; ++i) {
        uint32 c = 0;
        if (!decodeCode(samples[i], bits, c)) {
            // The held sample is the older one, so its fault is recorded first; without a next
            // code it cannot be named a swap.
            if (pending) classifyPending(false, 0);
            record(Fault::kNotACode, report.length, expected, -1, -1);
            // An undecodable sample still takes up one frame, so the sample after it is not
            // reported as a gap.
            expected = (expected + 1) & mask;
            ++report.length;
            continue;
        }
        take(c);
        ++report.length;
    }
}

void Checker::take(uint32 c) {
    const int64 position = report.length;
    if (pending) {
        classifyPending(true, c);
        // classifyPending resynchronised `expected` to the frame after the pending sample.
    }
    const uint32 frame = frameOf(c, following, bits);
    if (!started) {
        started = true;
        // Counting starts from the frame found, so a wrong start is one fault and not a gap as
        // well.
        expected = frame;
        if (startFrame >= 0 && frame != (static_cast<uint64>(startFrame) & mask)) {
            record(Fault::kWrongStart, position, static_cast<int64>(startFrame & mask), frame, channel);
        }
    }
    if (frame == expected) {
        expected = (expected + 1) & mask;
        return;
    }
    // Whether this is a jump within our channel or another channel's sample shows only with
    // the next sample: hold it back.
    pending = true;
    pendingCode = c;
    pendingPosition = position;
}

void Checker::classifyPending(bool haveNext, uint32 nextCode) {
    pending = false;
    const uint32 frame = frameOf(pendingCode, following, bits);
    int32 other = following;
    // With 16 bits on channel 0, a held 300 followed by 303 steps by 3: channel 1, frame 100.
    if (haveNext && channelFromStep(pendingCode, nextCode, bits, other) && other != following) {
        record(Fault::kSwap, pendingPosition, expected, frameOf(pendingCode, other, bits), other);
        // Follow the stream where it now is, so that a lasting swap counts once.
        following = other;
        // take() compares nextCode with this value next, so it is that sample's own frame, not the
        // one after.
        expected = frameOf(nextCode, following, bits);
        return;
    }
    // Distance in frames, signed, modulo 2^B.
    const uint32 delta = (frame - expected) & mask;
    // With 16 bits and frame 100 due, 105 gives 5, a gap; 98 gives 65534, in the upper half, a
    // duplicate.
    const bool forward = delta < (1u << (bits - 1));
    record(forward ? Fault::kGap : Fault::kDuplicate, pendingPosition, expected, frame, channel);
    expected = (frame + 1) & mask;
}

const Checker::Report& Checker::finish() {
    if (pending) classifyPending(false, 0);
    return report;
}

} // namespace halyx::testsig
