// The codes every audio stream, handle and accessor shares: sample formats, frame layouts, byte
// orders and the results of frame transfers.
//
// Frame transfers return an int32: the frames moved, or one of the negative result codes below.
// Operations that answer a 64-bit position report failure as the same code widened with its sign
// (`widenAudioResult`), so a caller tests either kind of result with "< 0".
#pragma once

#include "sequencer/base/objects/ftypes.h"

// How the bits of one sample are read; with the sample size it selects the encoding: 8 bits
// unsigned or signed, 16 and 24 bits signed, 32 bits signed or float.
enum AudioSampleFormat : int32 {
    kSampleFormatUnsigned = 0,
    kSampleFormatSigned = 1,
    kSampleFormatFloat = 2,
};

// The layout of a buffer of n frames.
enum AudioFrameFormat : int32 {
    // The samples of one frame lie together, frame after frame.
    kFrameFormatInterleaved = 0,
    // One block of n samples per channel, the blocks one after another in one buffer.
    kFrameFormatBlocks = 1,
    // The buffer is an array of channel-count pointers, each to a block of n samples.
    kFrameFormatChannelPointers = 2,
};

// 0 is little-endian; every other value is big-endian.
enum AudioByteOrder : int32 {
    kByteOrderLittleEndian = 0,
    kByteOrderBigEndian = 1,
};

// Negative results of frame transfers.
inline constexpr int32 kAudioResultFailed = static_cast<int32>(0x80000000u);
// The stream does not offer the operation, or cannot do it without data.
inline constexpr int32 kAudioResultNotSupported = static_cast<int32>(0x80000001u);
// The data is not there yet; readers repeat the read once when they get this.
inline constexpr int32 kAudioResultNotReady = static_cast<int32>(0x80000003u);

// A 32-bit result code as a 64-bit position result (0xFFFFFFFF80000000 for kAudioResultFailed).
constexpr int64 widenAudioResult(int32 code) {
    return static_cast<int64>(code);
}
