// `ALSampleRateConverter` converts interleaved multichannel audio (16-bit, unsigned 8-bit or float
// samples) from one sample rate to another, block by block. It keeps what it needs between blocks,
// so that a stream converted in blocks of any size gives the same frames as in one block.
//
// Quality 0 or less interpolates linearly between neighbouring input frames; quality 1 or more
// runs a Kaiser-windowed sinc filter with 512 table phases per input sample and a half-length of
// 16 x 2^(quality - 1) input samples. Samples keep their own scale (16-bit values as -32768 ...
// 32767, 8-bit as 0 ... 255).
//
// One owner, one thread at a time; no locks. Memory is allocated when settings change, never per
// block, except when a block brings more frames than the filter's history holds. Out of memory
// throws; nothing else does.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class ALSampleRateConverter : public CmObject {
public:
    FOBJECT_TYPE(ALSampleRateConverter, CmObject)

    // A positive quality always gives the filter with 64 zero crossings (quality 3).
    ALSampleRateConverter(int32 channels, double inputRate, double outputRate, int32 quality);
    ALSampleRateConverter(const ALSampleRateConverter&) = default;
    ALSampleRateConverter& operator=(const ALSampleRateConverter&) = delete;
    ~ALSampleRateConverter() override;

    CmObject* clone() const override { return new ALSampleRateConverter(*this); }

    // Owners may assign the rates directly; they then call updateRatio.
    double inputRate;
    double outputRate;

    // Takes the rates into account: a rate of 0 or a ratio outside 0.01 ... 100 makes the
    // converter not ready (every process call returns 0); in filter mode a changed ratio
    // redesigns the filter at once.
    void updateRatio();
    void setChannelCount(int32 channels);
    // 0 or less: linear interpolation; 1 or more: the filter. Both reset the converter.
    void setQuality(int32 quality);
    // Back to the state in which a new stream begins.
    void reset();

    // Convert `frames` interleaved frames and return the output frames written (0 when not
    // ready). `last` marks the final block of a stream (filter mode): the end is padded with the
    // last sample and the output trimmed to the input's length scaled by the rates. With a ratio
    // of 1 or more in interpolation mode, output may be the input buffer itself.
    int32 processInt16(const int16* input, int16* output, int32 frames, int32 channels, bool last);
    int32 processFloat(const float* input, float* output, int32 frames, int32 channels, bool last);
    int32 processUInt8(const uint8* input, uint8* output, int32 frames, int32 channels);

    // Buffer sizing, truncated towards zero; 0 unless both rates are positive.
    static int32 outputFrameCount(int32 frames, double inputRate, double outputRate);
    // The input needed for `frames` output frames.
    static int32 inputFrameCount(int32 frames, double inputRate, double outputRate);
    // An output buffer of this many frames holds whatever one call of a converter of this quality
    // writes for `frames` input frames.
    static int32 maxOutputFrameCount(int32 frames, double inputRate, double outputRate, int32 quality);

    double getRatio() const { return ratio; }
    int32 getQuality() const { return quality; }
    int32 getChannelCount() const { return channelCount; }
    // The filter's half-length in input samples.
    int32 getZeroCrossings() const { return zeroCrossings; }
    // The most input frames one filter call holds without growing its history.
    int32 getCapacity() const { return capacity; }

    static constexpr int32 kPhasesPerSample = 512;
    // Higher qualities would overflow the filter table's size.
    static constexpr int32 kMaxQuality = 16;

private:
    bool isFilterMode() const { return quality >= 1; }
    bool designFilter(double cutoff);
    void designFilterForRatio();
    void allocateHistory(int32 channels);
    void growHistory(int32 frames);
    void allocateFrameScratch();

    template <class T> int32 dispatch(const T* input, T* output, int32 frames, int32 channels, bool last);
    template <class T>
    int32 processFilter(const T* input, T* output, int32 frames, int32 channels, bool last);
    template <int32 G, class T>
    void filterChannels(const float* left, const float* right, float f, float g, int32 centre, int32 first,
                        T* frameOut) const;
    template <class T, int32 N> int32 processLinear(const T* input, T* output, int32 frames, int32 n);

    double ratio = 0.0;
    // Interpolation: output number `runOutputs` of the current run lies at input frame
    // runStart + runOutputs x runRatio, counted from the stream's first frame. Positions are
    // computed from the count, not accumulated, so the block size never changes a result.
    double runStart = 1.0;
    double runRatio = 0.0;
    int64 runOutputs = 0;
    // Interpolation: input frames taken since reset; no frame taken yet means no run started.
    int64 framesTaken = 0;
    // Interpolation: the last input frame of the previous call, one float per channel, and three
    // frames of scratch made with it (the frame being computed, the one held back for in-place
    // output, and the call's last input frame, saved before output may cover it).
    std::vector<float> lastFrame;
    std::vector<float> frameScratch;
    int32 channelCount = 0;
    double kaiserBeta = 8.96;
    int32 quality = 0;
    // Filter: position of the next output behind the centre sample, in table phases.
    double phase = 0.0;
    double phaseStep = 0.0;
    bool firstBlock = true;
    // The filter wing (kPhasesPerSample x zeroCrossings + 1 entries) and each entry's difference
    // to the next, and the same two rearranged by phase (row p holds the entries p + 512k), so
    // that one output reads its coefficients from consecutive memory.
    std::vector<float> filterTable;
    std::vector<float> filterDeltas;
    std::vector<float> phaseRows;
    // Filter: per channel the kept samples (the centre at index zeroCrossings) followed by the
    // samples of the current call; `kept` samples are valid before a call writes.
    std::vector<std::vector<float>> history;
    int32 kept = 0;
    int64 inputFramesTotal = 0;
    int64 outputFramesTotal = 0;
    int32 capacity = 65536;
    int32 zeroCrossings = 16;
};
