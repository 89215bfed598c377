/*
 * Turns interleaved frames into one buffer per target speaker, choosing the method from the two
 * channel counts and, when the source has more channels, from the surround switch and speaker
 * types. The arrangement forms copy the types into stack arrays and end in
 * convertInterleavedTypes, which makes that choice and hands the work to the helpers. A null
 * target buffer is skipped on every path. The one piece of shared state is the atomic surround
 * switch, filled at start-up or by the first later caller that is not a realtime thread.
 */
#include "sequencer/audio/graph/disk/pluxchannelconversion.h"

#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/win/edition/editionstore.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Speakers an arrangement may have for the conversion; larger layouts convert to silence.
constexpr int32 kMaxConvertedSpeakers = 256;

// The edition's surround switch: -1 not read yet, else 0 or 1. The store may take a lock, so the
// switch is read on the main thread at start-up.
std::atomic<int32> surroundSwitch{-1};

// The store answers whether the value is off, so the result is inverted to make 1 mean surround
// on.
int32 lookUpSurroundSwitch() {
    return EditionStore::isEditionValueOff(EditionKey::kSurround) ? 0 : 1;
}

bool primeSurroundSwitch() {
    surroundSwitch.store(lookUpSurroundSwitch(), std::memory_order_release);
    return true;
}

const OneTimeProcedure surroundSwitchAtStartUp(true, &primeSurroundSwitch, "PluxChannelConversion", 50);

bool readSurroundSwitch() {
    int32 known = surroundSwitch.load(std::memory_order_acquire);
    if (known < 0) {
        // Not read at start-up (no start-up procedures ran): a thread that may wait reads it now;
        // a realtime thread answers the product's value (off) and leaves it for the next caller.
        if (FRealtimeThread::isMarked()) return false;
        // Several threads may get here together; each looks the switch up and stores its own
        // result, so no lock is needed around the pair.
        known = lookUpSurroundSwitch();
        surroundSwitch.store(known, std::memory_order_release);
    }
    return known != 0;
}

// Clears targets from up to, but not including, count. The frame count must not be negative, since
// the cast would turn it into a huge size; convertInterleavedTypes turns such counts away first.
void clearTargets(float* const* targets, int32 from, int32 count, int32 startIndex, int32 frames) {
    for (int32 t = from; t < count; ++t)
        if (targets[t]) std::memset(targets[t] + startIndex, 0, sizeof(float) * static_cast<size_t>(frames));
}

// Same count: de-interleaving.
void deinterleave(int32 frames, const float* source, int32 channels, float* const* targets,
                  int32 startIndex) {
    for (int32 c = 0; c < channels; ++c) {
        float* target = targets[c];
        if (!target) continue;
        target += startIndex;
        // Channel c starts at sample c and steps one whole frame at a time: with two channels,
        // channel 1 reads samples 1, 3, 5 and so on.
        const float* in = source + c;
        for (int32 k = 0; k < frames; ++k, in += channels) target[k] = *in;
    }
}

// Fixed downmix of a surround source to one or two targets by speaker type.
void downmixSurround(int32 frames, const float* source, const int32* types, int32 sourceCount,
                     float* const* targets, int32 targetCount, int32 startIndex, float panLawGain) {
    enum { L, R, C, Lfe, Ls, Rs, kRoles };
    // Holds the source channel index per role; -1 marks a role the source does not have.
    int32 at[kRoles] = {-1, -1, -1, -1, -1, -1};
    // The last speaker of a type wins.
    for (int32 s = 0; s < sourceCount; ++s) {
        // Types without a case add nothing to the downmix. Types 4 and 9 share one role, so of two
        // such speakers only the later one is heard.
        switch (ASpeakerProperty::normalizeType(types[s])) {
        case 1:
            at[L] = s;
            break;
        case 2:
            at[R] = s;
            break;
        case 3:
            at[C] = s;
            break;
        case 4:
        case 9:
            at[Lfe] = s;
            break;
        case 5:
            at[Ls] = s;
            break;
        case 6:
            at[Rs] = s;
            break;
        default:
            break;
        }
    }
    // Both front speakers are required: a source lacking either gives silence, even if it has a
    // centre or surrounds.
    if (at[L] < 0 || at[R] < 0) {
        clearTargets(targets, 0, targetCount, startIndex, frames);
        return;
    }
    // A missing role counts as 0 while the divisor stays the same. A source with only left, right
    // and centre at full scale thus gives (1 + 0.707) / 2.6651, about 0.64, per side.
    auto sample = [&](const float* frame, int32 role) { return at[role] >= 0 ? frame[at[role]] : 0.0f; };
    float* left = targets[0] ? targets[0] + startIndex : nullptr;
    // The count is tested before targets[1] is read, because a mono target list has no second
    // entry.
    float* right = targetCount > 1 && targets[1] ? targets[1] + startIndex : nullptr;
    const float* frame = source;
    for (int32 k = 0; k < frames; ++k, frame += sourceCount) {
        const float m = 0.2511f * sample(frame, Lfe) + 0.707f * sample(frame, C);
        // Divided by the sum of the weights: full scale on every speaker stays full scale.
        const float l = (sample(frame, L) + 0.707f * sample(frame, Ls) + m) / kSurroundDownmixNorm;
        const float r = (sample(frame, R) + 0.707f * sample(frame, Rs) + m) / kSurroundDownmixNorm;
        if (targetCount == 2) {
            if (left) left[k] = l;
            if (right) right[k] = r;
        } else if (left) {
            // Mono folds the two finished sides together: 0.5 on each with a gain of 0.7071 gives
            // 0.7071.
            left[k] = (l + r) * panLawGain;
        }
    }
}

// Every target speaker takes the source channel of its type, or silence.
void mapByType(int32 frames, const float* source, const int32* sourceTypes, int32 sourceCount,
               float* const* targets, const int32* targetTypes, int32 targetCount, int32 startIndex) {
    for (int32 t = 0; t < targetCount; ++t) {
        float* target = targets[t];
        if (!target) continue;
        target += startIndex;
        const int32 wanted = ASpeakerProperty::normalizeType(targetTypes[t]);
        int32 from = -1;
        // The search stops at the first match, so the first speaker of a type wins here, unlike in
        // the downmix. For source types 1, 2, 3, 4 and targets 3, 1, 5, the first target reads
        // channel 2, the second reads channel 0 and the third is silent. Source channels that no
        // target asks for are dropped.
        for (int32 s = 0; s < sourceCount && from < 0; ++s)
            if (ASpeakerProperty::normalizeType(sourceTypes[s]) == wanted) from = s;
        if (from < 0) {
            std::memset(target, 0, sizeof(float) * static_cast<size_t>(frames));
            continue;
        }
        const float* in = source + from;
        for (int32 k = 0; k < frames; ++k, in += sourceCount) target[k] = *in;
    }
}

int32 copyTypes(const ASpeakerArrangement& arrangement, int32* types) {
    const int32 count = arrangement.getSpeakerCount();
    // Checked before anything is written, so the caller's array of 256 entries cannot overflow;
    // exactly 256 speakers still fit.
    if (count > kMaxConvertedSpeakers) return -1;
    for (int32 i = 0; i < count; ++i) types[i] = arrangement.getSpeakerTypeAt(i);
    return count;
}

} // namespace

PluxConversionGains currentConversionGains() {
    PluxConversionGains gains;
    // The pan-law gain is fetched on each call and follows the mixer, while the surround switch
    // comes from the stored value.
    gains.panLawGain = engineMixerSide()->getPanLawGain();
    gains.surroundEdition = readSurroundSwitch();
    return gains;
}

void convertInterleavedTypes(int32 frameCount, const float* source, const int32* sourceTypes,
                             int32 sourceCount, float* const* targets, const int32* targetTypes,
                             int32 targetCount, int32 startIndex, const PluxConversionGains& gains) {
    if (frameCount <= 0 || !targets || targetCount <= 0 || startIndex < 0) return;
    // Without source audio the run is overwritten with zeros, so that earlier buffer contents are
    // not heard. The arrangement form relies on this for layouts it cannot handle.
    if (!source || sourceCount <= 0) {
        clearTargets(targets, 0, targetCount, startIndex, frameCount);
        return;
    }
    const int32 S = sourceCount;
    const int32 T = targetCount;
    const float g = gains.panLawGain;
    // Equal counts go across by position; the speaker types are not compared, even if the two
    // layouts differ.
    if (S == T) {
        deinterleave(frameCount, source, S, targets, startIndex);
        return;
    }
    if (S < T) {
        // As S is 1 and smaller than T, targets[1] exists. A sample of 0.5 at a gain of 0.7071
        // puts about 0.354 into each of the first two targets; the rest are cleared.
        if (S == 1) {
            float* first = targets[0] ? targets[0] + startIndex : nullptr;
            float* second = targets[1] ? targets[1] + startIndex : nullptr;
            for (int32 k = 0; k < frameCount; ++k) {
                const float v = g * source[k];
                if (first) first[k] = v;
                if (second) second[k] = v;
            }
            clearTargets(targets, 2, T, startIndex, frameCount);
            return;
        }
        // Position decides here too: with two source channels and six targets, targets 0 and 1 are
        // filled and 2 to 5 cleared.
        deinterleave(frameCount, source, S, targets, startIndex);
        clearTargets(targets, S, T, startIndex, frameCount);
        return;
    }
    // More source channels than targets.
    if (S == 2 && T == 1) {
        // Stereo to mono has to be caught before the downmix test, which a single target would
        // also pass. The two samples are added and then scaled, so 0.5 on both gives 0.7071 at the
        // default gain.
        if (float* target = targets[0]) {
            target += startIndex;
            for (int32 k = 0; k < frameCount; ++k) target[k] = (source[2 * k] + source[2 * k + 1]) * g;
        }
        return;
    }
    // From here on the source has at least three channels, and only from here on are the type
    // lists read.
    if (T <= 2 && !gains.surroundEdition) {
        downmixSurround(frameCount, source, sourceTypes, S, targets, T, startIndex, g);
        return;
    }
    // Reached with three or more targets, or with any smaller number while the surround switch is
    // on.
    mapByType(frameCount, source, sourceTypes, S, targets, targetTypes, T, startIndex);
}

void convertInterleaved(int32 frameCount, const float* source, const ASpeakerArrangement& sourceArrangement,
                        float* const* targets, const ASpeakerArrangement& targetArrangement, int32 startIndex,
                        const PluxConversionGains& gains) {
    if (frameCount <= 0 || !targets) return;
    int32 sourceTypes[kMaxConvertedSpeakers];
    int32 targetTypes[kMaxConvertedSpeakers];
    const int32 t = copyTypes(targetArrangement, targetTypes);
    // A target layout that is empty or has more than 256 speakers ends the call with nothing
    // written, unlike an oversized source, which is turned into silence.
    if (t <= 0) return;
    const int32 s = copyTypes(sourceArrangement, sourceTypes);
    // A layout beyond what the conversion handles plays as silence, never as misplaced channels.
    const bool handled = s >= 0;
    // For an oversized source sourceTypes was never filled; the null source and the count of 0
    // make the callee clear the targets and return before it looks at the types.
    convertInterleavedTypes(frameCount, handled ? source : nullptr, sourceTypes, handled ? s : 0, targets,
                            targetTypes, t, startIndex, gains);
}

void convertInterleaved(int32 frameCount, const float* source, const ASpeakerArrangement& sourceArrangement,
                        float* const* targets, const ASpeakerArrangement& targetArrangement,
                        int32 startIndex) {
    // An empty run returns before the mixer side and the surround switch are asked for their
    // values.
    if (frameCount <= 0) return;
    convertInterleaved(frameCount, source, sourceArrangement, targets, targetArrangement, startIndex,
                       currentConversionGains());
}
