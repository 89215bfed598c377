#include "sequencer/audio/streams/acrossfadestream.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobuffer.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/fadegainramp.h"
#include "sequencer/audio/streams/fadestreammix.h"
#include "sequencer/model/audio/minterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ACrossfadeStream::ACrossfadeStream(AudioStream* sourceA, int64 offsetA, const MInterpolator* curveA,
                                   int32 lengthA, AudioStream* sourceB, int64 offsetB,
                                   const MInterpolator* curveB, int32 lengthB, int32 shift, float gainB)
    : sourceA(sourceA), offsetA(offsetA), curveA(cloneCurve(curveA)), lengthA(lengthA), sourceB(sourceB),
      offsetB(offsetB), curveB(cloneCurve(curveB)), lengthB(lengthB), shift(shift), gainB(gainB) {
    if (sourceA) sourceA->addRef();
    if (sourceB) sourceB->addRef();
}

// The copy owns copies of the curves rather than sharing them: evaluation writes a curve's search
// hint and the first open fits it, so two copies read on two disk threads must not share one.
ACrossfadeStream::ACrossfadeStream(const ACrossfadeStream& other)
    : AudioProcessingStreamBase(other), sourceA(other.sourceA), offsetA(other.offsetA),
      curveA(cloneCurve(other.curveA)), lengthA(other.lengthA), sourceB(other.sourceB),
      offsetB(other.offsetB), curveB(cloneCurve(other.curveB)), lengthB(other.lengthB), shift(other.shift),
      gainB(other.gainB) {
    if (sourceA) sourceA->addRef();
    if (sourceB) sourceB->addRef();
}

ACrossfadeStream::~ACrossfadeStream() {
    releaseReaders();
    if (curveA) curveA->release();
    if (curveB) curveB->release();
    if (sourceA) sourceA->release();
    if (sourceB) sourceB->release();
}

void ACrossfadeStream::releaseReaders() {
    // Whoever still has the stream open holds the stream itself, not the readers.
    delete readerA;
    delete readerB;
    readerA = nullptr;
    readerB = nullptr;
}

AudioStreamHandle* ACrossfadeStream::openDataStream(int32 mode) {
    if (mode & kOpenWrite) return nullptr;
    if (readerA && readerB) {
        readerA->addRef();
        return embeddedHandle();
    }
    const int16 channels = static_cast<int16>(getChannelCount());
    auto makeReader = [&](AudioStream* source) -> AudioAccessor* {
        if (!source) return nullptr;
        auto* reader = new AudioAccessor(source, mode, true);
        reader->setByteOrder(static_cast<int16>(getByteOrder()));
        reader->setFrameFormat(getFrameFormat());
        reader->setSampleFormat(getSampleFormat());
        reader->setSampleSize(static_cast<int16>(getSampleSize()));
        reader->setChannelCount(channels);
        if (reader->isValid()) return reader;
        reader->release();
        return nullptr;
    };
    readerA = makeReader(sourceA);
    readerB = readerA ? makeReader(sourceB) : nullptr;
    if (!readerA || !readerB) {
        releaseReaders();
        return nullptr;
    }
    // The curves' points map onto the fades' frames whatever range they were drawn in.
    auto fit = [](MInterpolator* curve, int32 length) {
        if (!curve) return;
        curve->setRange(0.0, double(length), 0.0, 1.0);
        curve->pointsChanged();
    };
    fit(curveA, lengthA);
    fit(curveB, lengthB);
    return embeddedHandle();
}

bool ACrossfadeStream::getSpeakerArrangement(ASpeakerArrangement& out) {
    const int32 channelsA = sourceA ? sourceA->getChannelCount() : 0;
    const int32 channelsB = sourceB ? sourceB->getChannelCount() : 0;
    if (sourceA && channelsA >= channelsB) return sourceA->getSpeakerArrangement(out);
    if (sourceB) return sourceB->getSpeakerArrangement(out);
    return AudioStream::getSpeakerArrangement(out);
}

int32 ACrossfadeStream::getChannelCount() {
    if (!sourceA || !sourceB) return 1;
    return std::max(sourceA->getChannelCount(), sourceB->getChannelCount());
}

float ACrossfadeStream::getSampleRate() {
    if (sourceA) return sourceA->getSampleRate();
    return sourceB ? sourceB->getSampleRate() : AudioStream::getSampleRate();
}

int64 ACrossfadeStream::getFrameCount() {
    const int64 negShift = std::max<int64>(-int64(shift), 0);
    const int64 posShift = std::max<int64>(shift, 0);
    return std::max(int64(lengthA) + negShift, int64(lengthB) + posShift) + 1;
}

// A: full gain before its fade, the curve over it, silence after it.
FadeGainShape ACrossfadeStream::fadeOutShape() const {
    FadeGainShape shape;
    // A length below 0 leaves no curve: full gain below it, silence from it on.
    shape.begin = std::min(0, lengthA);
    shape.end = lengthA;
    shape.before = 1.0f;
    shape.after = 0.0f;
    shape.curve = curveA;
    return shape;
}

// B: silence before its fade, the curve times its gain over it, its gain after it.
FadeGainShape ACrossfadeStream::fadeInShape() const {
    FadeGainShape shape;
    shape.begin = 0;
    shape.end = std::max(0, lengthB);
    shape.before = 0.0f;
    shape.after = FadeGainShape::finite(gainB);
    shape.curve = curveB;
    shape.factor = double(gainB);
    shape.inside = shape.after;
    return shape;
}

float ACrossfadeStream::fadeOutGain(int64 index) {
    return fadeOutShape().exact(index);
}

float ACrossfadeStream::fadeInGain(int64 index) {
    return fadeInShape().exact(index);
}

int32 ACrossfadeStream::fill(AudioAccessor* reader, int64 start, int32 frames, int32 channels, float* out,
                             bool& ended) {
    int32 done = 0;
    if (start < 0) {
        done = start <= -int64(frames) ? frames : int32(-start);
        std::memset(out, 0, size_t(done) * size_t(channels) * sizeof(float));
        start = 0;
    }
    float* target = out + size_t(done) * size_t(channels);
    // Past the source's end there is nothing to read: silence, not a failed seek or read.
    const int32 wanted =
        ended ? 0 : int32(std::clamp<int64>(reader->getFrameCount() - start, 0, frames - done));
    if (wanted > 0) {
        const int64 reached = reader->seek(start);
        if (reached < 0) return static_cast<int32>(reached);
    }
    int32 got = wanted > 0 ? reader->read(wanted, target) : 0;
    if (got == kAudioResultNotReady) got = reader->read(wanted, target);
    if (got < 0) return got;
    if (got > wanted) return kAudioResultFailed;
    // A short answer ends the source for the rest of the read.
    if (got < wanted) ended = true;
    std::memset(target + size_t(got) * size_t(channels), 0,
                size_t(frames - done - got) * size_t(channels) * sizeof(float));
    return frames;
}

int32 ACrossfadeStream::readFrames(int32 frames, void* buffer) {
    if (!readerA || !readerB) return -1;
    if (frames <= 0 || !buffer) return 0;
    // A position sought far out of any file (or offsets that would overflow with it) fails the
    // read rather than computing frames past the 64-bit range.
    const int64 negShift = std::max<int64>(-int64(shift), 0);
    const int64 posShift = std::max<int64>(shift, 0);
    int64 startA = 0;
    int64 startB = 0;
    int64 endFrame = 0;
    constexpr int64 kFarPosition = int64(1) << 62;
    if (position > kFarPosition || position < -kFarPosition ||
        __builtin_add_overflow(offsetA, position - negShift, &startA) ||
        __builtin_add_overflow(offsetB, position - posShift, &startB) ||
        __builtin_add_overflow(startA, int64(frames), &endFrame) ||
        __builtin_add_overflow(startB, int64(frames), &endFrame))
        return kAudioResultFailed;
    const int32 channels = getChannelCount();
    // A and B are read and mixed a chunk of whole lines at a time, so that both chunks are still
    // in the nearest cache while they are mixed.
    const int32 frameBytes = std::max<int32>(readerA->getFrameSize(), channels * 4);
    const int32 chunk = std::max<int32>(
        FadeGainShape::kStep, kChunkBytes / frameBytes / FadeGainShape::kStep * FadeGainShape::kStep);
    const uint64 bytes = uint64(std::min(frames, chunk)) * uint64(frameBytes);
    if (bytes > UINT32_MAX) return kAudioResultFailed;

    AudioBuffer work;
    try {
        AudioBufferPool::allocateFromGlobal(work, uint32(bytes));
    } catch (const std::bad_alloc&) {
        return kAudioResultFailed;
    }
    auto* samplesA = static_cast<float*>(work.getData());
    auto* out = static_cast<float*>(buffer);

    // Near the end the last frames of the read are evaluated exactly.
    int32 exactFrom = frames;
    if (position + frames + FadeGainShape::kStep > getFrameCount())
        exactFrom = frames - std::min(frames, FadeGainShape::kStep);
    const FadeGainShape shapeA = fadeOutShape();
    const FadeGainShape shapeB = fadeInShape();
    const int64 indexA = position - negShift;
    const int64 indexB = position - posShift;
    FadeGainRamp rampA(shapeA, indexA);
    FadeGainRamp rampB(shapeB, indexB);
    const FadeStreamMix& mix = fadeStreamMix();
    FadeLine lines[kFadeLinesPerBatch];
    bool endedA = false;
    bool endedB = false;
    for (int32 first = 0; first < frames; first += chunk) {
        const int32 count = std::min(chunk, frames - first);
        float* chunkOut = out + size_t(first) * size_t(channels);
        int32 result = fill(readerA, startA + first, count, channels, samplesA, endedA);
        if (result >= 0) result = fill(readerB, startB + first, count, channels, chunkOut, endedB);
        if (result < 0) {
            AudioBufferPool::recycleToGlobal(work);
            return result;
        }
        // The lines of a batch first (the curve evaluations), then one loop over their frames.
        const int32 linesEnd = std::min(exactFrom, first + count);
        int32 frame = first;
        while (frame < linesEnd) {
            const int32 batchFirst = frame;
            int32 batch = 0;
            for (; frame < linesEnd && batch < kFadeLinesPerBatch; ++batch) {
                FadeLine& line = lines[batch];
                int32 stepA = 0, stepB = 0;
                line.frames = std::min(rampA.line(line.startA, line.slopeA, stepA),
                                       rampB.line(line.startB, line.slopeB, stepB));
                line.frames = std::min(line.frames, linesEnd - frame);
                line.startA += line.slopeA * float(stepA);
                line.startB += line.slopeB * float(stepB);
                rampA.advance(line.frames);
                rampB.advance(line.frames);
                frame += line.frames;
            }
            mix.crossfade(out + size_t(batchFirst) * size_t(channels),
                          samplesA + size_t(batchFirst - first) * size_t(channels), channels, lines, batch);
        }
        for (; frame < first + count; ++frame) {
            const float gainA = shapeA.exact(indexA + frame);
            const float gainFadeIn = shapeB.exact(indexB + frame);
            float* to = out + size_t(frame) * size_t(channels);
            const float* from = samplesA + size_t(frame - first) * size_t(channels);
            for (int32 c = 0; c < channels; ++c) to[c] = gainFadeIn * to[c] + gainA * from[c];
        }
    }

    AudioBufferPool::recycleToGlobal(work);
    position += frames;
    return frames;
}

int64 ACrossfadeStream::seekFrame(int64 frame) {
    if (!readerA || !readerB) return -1;
    position = frame;
    return frame;
}

bool ACrossfadeStream::closeHandle() {
    if (!readerA) return false;
    const int32 references = readerA->getRefCount();
    if (references > 1) {
        readerA->release();
        return true;
    }
    releaseReaders();
    return true;
}
