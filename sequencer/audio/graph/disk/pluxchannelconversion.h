// Channel-count conversion of interleaved audio: copies a run of interleaved float frames in
// the source's speaker arrangement into one buffer per speaker of the target arrangement, and
// adapts the channel count on the way (de-interleaving, duplicating, silencing, summing or
// downmixing as the two arrangements require).
//
// The mono-to-stereo spread and the sums down to mono use the mixer's pan-law gain; a surround
// source played on a mono or stereo channel is downmixed by speaker type: per side
// (front + 0.707 x surround + 0.707 x centre + 0.2511 x LFE) / 2.6651, so that a full-scale
// signal on every speaker stays at full scale (2.6651 = 1 + 0.707 + 0.707 + 0.2511).
//
// Threads: any, the audio thread included: no allocation, lock or I/O. The pan-law gain comes
// from the mixer side of the engine (ienginesides.h); the edition's surround switch is read once
// on the main thread at start-up and kept.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ASpeakerArrangement;

// The sum of the downmix weights; the downmix divides by it.
inline constexpr float kSurroundDownmixNorm = 2.6651f;

// What the conversion takes from its surroundings, read once per call.
struct PluxConversionGains {
    // The pan-law gain of the mixer (0.70710677, 1.0, 0.59460354 or 0.5).
    float panLawGain = 0.70710677f;
    // The edition's "SURROUND" switch: off (the product's value) downmixes surround sources to
    // mono and stereo targets by speaker type; on maps every target speaker by type.
    bool surroundEdition = false;
};

// The gains the six-argument form uses: the mixer side's pan-law gain and the edition switch.
PluxConversionGains currentConversionGains();

// Converts frameCount frames of source (S samples per frame, S = the speaker count of
// sourceArrangement) into targets (one buffer per speaker of targetArrangement); frame k is
// written at index startIndex + k of every target. frameCount <= 0, no source or no targets
// write nothing; a null target buffer is skipped.
void convertInterleaved(int32 frameCount, const float* source, const ASpeakerArrangement& sourceArrangement,
                        float* const* targets, const ASpeakerArrangement& targetArrangement,
                        int32 startIndex);

// The same with the gains given (tests, and callers that read them once per block).
void convertInterleaved(int32 frameCount, const float* source, const ASpeakerArrangement& sourceArrangement,
                        float* const* targets, const ASpeakerArrangement& targetArrangement, int32 startIndex,
                        const PluxConversionGains& gains);

// The same on raw speaker-type lists (sourceTypes[S], targetTypes[T]); the arrangement forms
// come here.
void convertInterleavedTypes(int32 frameCount, const float* source, const int32* sourceTypes,
                             int32 sourceCount, float* const* targets, const int32* targetTypes,
                             int32 targetCount, int32 startIndex, const PluxConversionGains& gains);
