// `ACrossfadeStream`, the stream that plays where two audio events overlap: source A under a
// falling curve mixed with source B under a rising curve and a constant gain. The play-slice
// collector makes it for automatic crossfades (the auto-fade setting's crossfade curves, B's gain
// the ratio of the two events' volumes) and for overlaps of events with their own fades.
//
// Positions. Position 0 plays frame offsetA of A and frame offsetB of B; a positive shift delays B
// by that many frames, a negative one delays A. A source's index at a position is where that
// position lies on the source's curve (negative before the source starts). A plays at gain 1
// before its index 0 and is silent from index lengthA on; B is silent before index 0 and plays
// at gainB from index lengthB on. Frames a source cannot deliver (before its start, past its end)
// are silence. The stream is one frame longer than the longer of the two shifted fades.
//
// The curves are evaluated exactly every 100 frames and linearly between (exactly, frame by frame,
// in the last 100 frames of a read near the stream's end); a gain that is not a finite number
// plays as 0. The stream owns private copies of its curves and fits them onto the fades' frames
// on its first open; the caller's curves are never touched.
//
// Format: 32-bit float interleaved, the larger channel count of the two sources (1 when either is
// missing), A's rate. Reference counted; no lock: one reader at a time. It is read on the disk
// threads; each read borrows its scratch memory from the global `AudioBufferPool`, so steady
// reading allocates nothing.
#pragma once

#include "sequencer/audio/streams/audioprocessingstream.h"

class AudioAccessor;
class MInterpolator;
struct FadeGainShape;

class ACrossfadeStream : public AudioProcessingStreamBase {
public:
    FOBJECT_TYPE(ACrossfadeStream, AudioProcessingStreamBase)

    // Takes a reference to each source given and a copy of each curve given; either may be null.
    ACrossfadeStream(AudioStream* sourceA, int64 offsetA, const MInterpolator* curveA, int32 lengthA,
                     AudioStream* sourceB, int64 offsetB, const MInterpolator* curveB, int32 lengthB,
                     int32 shift, float gainB);
    // The same sources, offsets, lengths, shift and gain with copies of the curves; closed, at
    // position 0.
    ACrossfadeStream(const ACrossfadeStream& other);
    ACrossfadeStream& operator=(const ACrossfadeStream&) = delete;
    // Closes both readers and releases the sources and curves.
    ~ACrossfadeStream() override;

    CmObject* clone() const override { return new ACrossfadeStream(*this); }

    // Null for a write mode. The first open makes a reader on each source converting to this
    // stream's format and fits the curves onto their lengths; null when a reader cannot be made.
    // Every later open counts one more open and answers the same handle.
    AudioStreamHandle* openDataStream(int32 mode) override;
    // That of the source with more channels (A when both have as many).
    bool getSpeakerArrangement(ASpeakerArrangement& out) override;
    AudioStream* getSourceStream() override { return sourceA; }

    int32 getChannelCount() override;
    float getSampleRate() override;
    // max(lengthA + delay of A, lengthB + delay of B) + 1.
    int64 getFrameCount() override;

    // A's gain at its index (1 before 0, 0 from lengthA on) and B's (0 before 0, gainB from lengthB
    // on), each 0 when not a finite number. For tests.
    float fadeOutGain(int64 index);
    float fadeInGain(int64 index);
    bool isOpen() const { return readerA && readerB; }

protected:
    int32 readFrames(int32 frames, void* buffer) override;
    int64 seekFrame(int64 frame) override;
    int64 tellFrame() override { return position; }
    bool closeHandle() override;

private:
    // Bytes of each source a read takes in at a time (a chunk of whole 100-frame lines).
    static constexpr int32 kChunkBytes = 8192;

    // Fills frames of channels channels from source frame start on: silence before frame 0, past
    // what the reader delivers and, once ended (a short answer sets it), for the rest of a read.
    // frames, or the reader's failure.
    static int32 fill(AudioAccessor* reader, int64 start, int32 frames, int32 channels, float* out,
                      bool& ended);
    void releaseReaders();
    FadeGainShape fadeOutShape() const;
    FadeGainShape fadeInShape() const;

    AudioStream* sourceA;
    int64 offsetA;
    MInterpolator* curveA;
    int32 lengthA;
    AudioAccessor* readerA = nullptr;
    AudioStream* sourceB;
    int64 offsetB;
    MInterpolator* curveB;
    int32 lengthB;
    AudioAccessor* readerB = nullptr;
    int32 shift;
    float gainB;
    int64 position = 0;
};
