// `AudioFormat`: a small persistent format value (rate, sample size, channels), used where a
// format is stored in a project or passed as an object, and the PCM format record of the WAVE
// format that it fills.
//
// Values read from an archive or an attribute tree are outside data: they are checked before
// they replace the fields (at least one channel, a sample size of 8, 16, 24 or 32 bits, a finite
// rate that is not negative, 0 standing for "not set"), and a value that fails leaves the whole
// format as it was. A plain value object; one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <bit>

// The PCM format record of the WAVE format followed by the 16-bit extension size: 18 bytes,
// laid out as in a file (the program runs on little-endian processors only).
#pragma pack(push, 2)
struct PcmWaveFormat {
    uint16 formatTag;
    uint16 channels;
    uint32 samplesPerSecond;
    uint32 averageBytesPerSecond;
    uint16 blockAlign;
    uint16 bitsPerSample;
    uint16 extensionSize;
};
#pragma pack(pop)
static_assert(sizeof(PcmWaveFormat) == 18);
static_assert(std::endian::native == std::endian::little);

class AudioFormat : public CmObject {
public:
    CMOBJECT_CLASS(AudioFormat, CmObject)

    static constexpr uint16 kWaveFormatPcm = 1;

    AudioFormat() = default;
    AudioFormat(float rate, int16 sampleSize, int16 channels)
        : rate(rate), sampleSize(sampleSize), channels(channels) {}
    AudioFormat(const AudioFormat& other)
        : CmObject(other), rate(other.rate), sampleSize(other.sampleSize), channels(other.channels) {}
    AudioFormat& operator=(const AudioFormat&) = delete;

    // Binary form: float rate, int16 sample size, int16 channels, in the archive's byte order.
    // False, with the format unchanged, on a short read or a value that fails the check.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Attribute form: "rate" (float), "sampleSize" and "channels" (integers). A missing key leaves
    // its field unchanged; a present value that fails the check makes the restore fail and changes
    // nothing.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new AudioFormat(*this); }

    // 2 (float) for 32 bits, 1 (signed) above 8 bits, else 0 (unsigned).
    int32 getSampleFormat() const;
    // Fields that are 0 become 44100 Hz, 16 bits and 2 channels; others stay (a NaN rate too).
    void fillDefaults();
    // The PCM record of the three fields. Out-of-range rates saturate instead of wrapping.
    void getWaveFormat(PcmWaveFormat& record) const;

    // The checks a stored value must pass.
    static bool isStoredRate(double rate);
    static bool isStoredSampleSize(int64 bits);
    static bool isStoredChannelCount(int64 channels);
    // A frame holds at least every channel's sample bytes (sizes that passed the checks above).
    static bool isStoredFrameSize(int64 frameSize, int64 channels, int64 bits);
    // What a stored format may hold: also 0, a sample size or channel count not set yet (a new
    // format holds it, and fillDefaults fills it).
    static bool isStoredOrUnsetSampleSize(int64 bits);
    static bool isStoredOrUnsetChannelCount(int64 channels);

    float rate = 0.0f;
    int16 sampleSize = 0;
    int16 channels = 0;
};
