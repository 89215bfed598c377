// `AudioConverter` turns a block of audio frames in one format into the same audio in another:
// sample width and numeric form, channel count, sample layout, byte order, gain and sample rate.
// Every stream accessor owns one: it sets the source format (the data handed to `convert`) and
// the destination format (the data `convert` produces) and calls `convert` once per block.
//
// The common cases at equal rates (any integer or float format to 32-bit float and back,
// including the stereo split and join between interleaved frames and channel buffers) are one
// call of the DSP conversion kernels straight from the source into the destination. Every other
// case runs a chain of stages through scratch buffers taken from the global `AudioBufferPool`;
// they grow to the largest block seen and go back to the pool only when the converter goes, so
// that a steady stream of blocks never allocates. Rates are changed by an
// `ALSampleRateConverter` made on the first conversion between two rates and kept, with its
// history, from block to block. The source is never written, not even as scratch space.
//
// One thread at a time (the accessor's); never the audio thread, since a staged block may grow
// a scratch buffer.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ALSampleRateConverter;
class AudioBuffer;
class DspConverterKernel;
class IAudioAccessor;
class IAudioStreamFormat;

class AudioConverter : public CmObject {
public:
    FOBJECT_TYPE(AudioConverter, CmObject)

    // Sample format codes.
    static constexpr int32 kUnsignedInteger = 0;
    static constexpr int32 kSignedInteger = 1;
    static constexpr int32 kFloatingPoint = 2;
    // Frame format codes: interleaved frames; channel blocks in one buffer (channel c starts at
    // sample c x frames); an array of one buffer pointer per channel.
    static constexpr int32 kInterleaved = 0;
    static constexpr int32 kChannelBlocks = 1;
    static constexpr int32 kChannelBuffers = 2;

    // The format of one side of a conversion. byteOrder 0 is little-endian, anything else
    // big-endian; sampleSize is in bits (8, 16, 24 or 32); frameSize is the bytes of one frame
    // of all channels.
    struct FormatBlock {
        float rate = 0.0f;
        int16 frameSize = 0;
        int16 sampleSize = 0;
        int32 sampleFormat = 0;
        int16 byteOrder = 0;
        int16 channels = 0;
        int32 frameFormat = 0;

        bool operator==(const FormatBlock&) const = default;
    };

    // quality is handed to the sample-rate stage: 0 or less interpolates, more filters.
    explicit AudioConverter(int32 quality = 0);
    ~AudioConverter() override;
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Copies the formats, gain and quality; the copy has its own kernel, empty scratch and no
    // rate converter.
    CmObject* clone() const override;

    void setSourceFormat(const FormatBlock& format) { source = format; }
    // The format a stream reports, or an accessor's client format.
    void setSourceFormat(IAudioStreamFormat& stream) { source = formatOf(stream); }
    void setSourceFormat(IAudioAccessor& accessor) { source = formatOf(accessor); }
    const FormatBlock& getSourceFormat() const { return source; }
    void setDestinationFormat(const FormatBlock& format) { destination = format; }
    void setDestinationFormat(IAudioStreamFormat& stream) { destination = formatOf(stream); }
    void setDestinationFormat(IAudioAccessor& accessor) { destination = formatOf(accessor); }
    const FormatBlock& getDestinationFormat() const { return destination; }

    static FormatBlock formatOf(IAudioStreamFormat& stream);
    static FormatBlock formatOf(IAudioAccessor& accessor);

    // Multiplied into every sample; 1.0 after construction.
    void setGain(float value) { gain = value; }
    float getGain() const { return gain; }
    int32 getQuality() const { return quality; }

    // Puts the sample-rate stage back to the start of a stream (no kept frames, nothing
    // pending); nothing before the first conversion between two rates.
    void reset();

    // Converts frames frames from source into destination; for frame format 2 a buffer is an
    // array of one pointer per channel (a mono block is read through its single pointer and
    // counts as interleaved); the two sides must not overlap. On return frames holds the frames
    // produced: the same count at equal rates; between two rates up to
    // `maxOutputFrames (frames)`, which the destination must have room for (channel blocks then
    // lie at that produced count). False for formats that are not valid, for a pair of formats
    // the converter cannot join (the destination content is then undefined), and for blocks
    // beyond 2^31 samples. atEnd tells the sample-rate stage that the stream ends with this
    // block, so that it gives out what it still holds.
    bool convert(void* destinationBuffer, const void* sourceBuffer, int32& frames, bool atEnd);

    // The most frames one `convert` of frames source frames produces with the current formats.
    int32 maxOutputFrames(int32 frames) const;

    // The bytes held in scratch buffers (for tests and diagnostics: the direct kernel paths
    // hold none).
    uint32 getScratchBytes() const;
    // The sample-rate stage, null before the first conversion between two rates.
    ALSampleRateConverter* getRateConverter() const { return rateConverter; }

private:
    // Sample memory of each stage (16-byte aligned, from the pool); grows, never shrinks. The
    // last two carry the rate stage's samples through float and back.
    enum ScratchUse {
        kSourceLayout,
        kRateStage,
        kSampleStage,
        kChannelStage,
        kGainStage,
        kRateInput,
        kRateOutput,
        kScratchCount
    };

    bool convertDirect(void* destinationBuffer, const void* sourceBuffer, int32 frames);
    bool convertStaged(void* destinationBuffer, const void* sourceBuffer, int32& frames, bool atEnd);
    // Resamples interleaved little-endian samples of the given format into out (room for
    // maxOutputFrames); false when the width cannot be resampled or memory runs out.
    bool rateStage(const uint8* in, const FormatBlock& format, uint8* out, int32 frames, int32& produced,
                   bool atEnd);
    // The rate converter set to the current rates and channel count, or null.
    ALSampleRateConverter* prepareRateConverter(int32 channels);
    // The scratch buffer of a stage with at least bytes bytes, or null when memory runs out.
    uint8* scratchFor(ScratchUse use, uint64 bytes);

    FormatBlock source;
    FormatBlock destination;
    float gain = 1.0f;
    int32 quality = 0;
    ALSampleRateConverter* rateConverter = nullptr;
    AudioBuffer* scratch[kScratchCount] = {};
    DspConverterKernel* kernel = nullptr;
};
