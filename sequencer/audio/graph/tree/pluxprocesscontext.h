// `PluxProcessContext`: the per-block record that plug-ins receive with their audio (play state,
// positions in samples and quarter notes, tempo, signature, cycle, frame rate, clock distance).
//
// The layout is the plug-in format's process context and must not change: 112 bytes, the
// offsets checked below. The root owns one record, rebuilds it at the start of every block on
// the audio thread (`PluxProcessRoot::updateProcessContext`) and hands each plug-in a shifted
// copy (`PluxProcessRoot::contextForPlugin`). A plain value: no allocation, safe to copy on any
// realtime thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstddef>

struct PluxChord {
    uint8 keyNote = 0;
    uint8 rootNote = 0;
    int16 chordMask = 0;
};

struct PluxFrameRate {
    enum Flags : uint32 { kPullDownRate = 1, kDropRate = 2 };
    uint32 framesPerSecond = 0;
    uint32 flags = 0;
};

struct PluxProcessContext {
    enum StateFlags : uint32 {
        kPlaying = 2,
        kCycleActive = 4,
        kRecording = 8,
        kSystemTimeValid = 0x100,
        kProjectTimeMusicValid = 0x200,
        kTempoValid = 0x400,
        kBarPositionValid = 0x800,
        kCycleValid = 0x1000,
        kTimeSigValid = 0x2000,
        kSmpteValid = 0x4000,
        kClockValid = 0x8000,
    };
    // Subframes per frame of smpteOffsetSubframes.
    static constexpr int32 kSubframesPerFrame = 80;

    uint32 state = 0;
    double sampleRate = 0.0;
    int64 projectTimeSamples = 0;
    // Nanoseconds.
    int64 systemTime = 0;
    int64 continuousTimeSamples = 0;
    // Quarter notes.
    double projectTimeMusic = 0.0;
    double barPositionMusic = 0.0;
    double cycleStartMusic = 0.0;
    double cycleEndMusic = 0.0;
    // Quarter notes per minute.
    double tempo = 0.0;
    int32 timeSigNumerator = 0;
    int32 timeSigDenominator = 0;
    PluxChord chord;
    int32 smpteOffsetSubframes = 0;
    PluxFrameRate frameRate;
    int32 samplesToNextClock = 0;
};

static_assert(sizeof(PluxProcessContext) == 112, "the plug-in format's process context has 112 bytes");
static_assert(offsetof(PluxProcessContext, sampleRate) == 8);
static_assert(offsetof(PluxProcessContext, projectTimeSamples) == 16);
static_assert(offsetof(PluxProcessContext, systemTime) == 24);
static_assert(offsetof(PluxProcessContext, continuousTimeSamples) == 32);
static_assert(offsetof(PluxProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(PluxProcessContext, barPositionMusic) == 48);
static_assert(offsetof(PluxProcessContext, cycleStartMusic) == 56);
static_assert(offsetof(PluxProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(PluxProcessContext, tempo) == 72);
static_assert(offsetof(PluxProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(PluxProcessContext, timeSigDenominator) == 84);
static_assert(offsetof(PluxProcessContext, chord) == 88);
static_assert(offsetof(PluxProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(PluxProcessContext, frameRate) == 96);
static_assert(offsetof(PluxProcessContext, samplesToNextClock) == 104);

class TTempoTrack;
class TSignatureTrack;

// What the context is built from: the transport's state as one block reads it. The root fills
// it from the transport's lock-free state on the audio thread; tests fill it by hand.
struct PluxTransportView {
    // Null: no tempo map, the context stays as it was. No reference held; valid for the block.
    TTempoTrack* tempoMap = nullptr;
    // Null: the signature fields stay unset.
    TSignatureTrack* signatureMap = nullptr;
    // The transport's play state (0 stopped, 1 located, 2 starting, 3 running). The located
    // state counts as playing, and only there the position is taken as it is: in every other
    // state it is warped through the play segments (eternal to project time).
    int32 playState = 0;
    bool cycleOn = false;
    bool recording = false;
    // The locators in seconds.
    double leftLocator = 0.0;
    double rightLocator = 0.0;
    // The transport's frame rate and its type code (4 pull-down, 6 and 7 drop frame, 12-14
    // pull-down variants).
    double framesPerSecond = 0.0;
    int32 frameRateType = 0;
    // The project's time offset in frames of the frame rate.
    double timeOffsetFrames = 0.0;
};

// The play state that counts as playing and leaves the position unwarped (the transport's
// located state).
constexpr int32 kPlayStateCountedAsPlaying = 1;

// Rebuilds context for one block at rate (period 1 / rate), with the running flag, the system
// time in nanoseconds and the block position in samples. warp maps engine seconds to project
// seconds (the root's warpTime; null: none) and is consulted unless the play state is the one
// that counts as playing. Answers the cycle length in seconds (0 when the context was left
// alone). No allocation, no lock.
double fillProcessContext(PluxProcessContext& context, const PluxTransportView& view, double rate,
                          double period, bool running, int64 systemTime, int64 position,
                          double (*warp)(void*, double), void* warpTarget);
