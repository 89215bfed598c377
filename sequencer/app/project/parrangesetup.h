// `PArrangeSetup`: the setup of one project (start and length, timecode frame rate and display
// format, display and bar offsets, sample rate and pull factors, sample size and file type of
// recordings, stereo pan law, maximum fader gain). Each project document owns exactly one and
// pushes its values into the transport, the mixer and the audio device. New projects take their
// first values from the settings group "Arrangement Setup", so the values the user last
// confirmed become the next project's defaults.
//
// Registered as "PArrangeSetup" with class version 4; the registry makes an instance without
// defaults.
//
// Binary form (numbers in the archive's byte order), in this order: start, length (TTime binary
// forms), frame type, time type (int32), sample rate (float32), sample size (int32), display
// offset (TTime), pan law, record file type, bar offset, a reserved 0 (int32), pull factor, film
// pull factor (float64), maximum volume (int32). Class version 0 ends after the sample size,
// version 1 after the reserved word, version 2 after the pull factor, version 3 after the film
// pull factor. The display and bar offsets are read back as written, so they survive reopening.
//
// Attribute form: "Start" (only when not 0), "Length", "FrameType", "TimeType", "SampleRate",
// "PullFactor" (only when not 1), "SampleSize", "PanLaw", "RecordFile" (only when not 0),
// "VolumeMax", "DisplayOffset" and "BarOffset" (each only when not 0). The film pull factor is
// not part of it. A restored "SampleRate" outside 10000..1024000 Hz keeps the field's value, and
// a "SampleSize" other than 16, 24 or 32 gives 24, as in the binary form.
//
// Public fields are read and written directly by the project document and the setup dialogs.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/time/conversion/ttime.h"

class String;

class PArrangeSetup : public CmObject {
public:
    CMOBJECT_CLASS(PArrangeSetup, CmObject)

    static constexpr int16 kClassVersion = 4;
    // The settings group that holds the defaults of new projects, and its entries.
    static constexpr const char8* kDefaultsGroup = "Arrangement Setup";
    static constexpr const char8* kFrameTypeKey = "Frame Type";
    static constexpr const char8* kStartTimeKey = "Start Time";
    static constexpr const char8* kLengthKey = "Length";
    static constexpr const char8* kSampleSizeKey = "Sample Size";
    static constexpr const char8* kRecordFileTypeKey = "Record Filetype";
    static constexpr const char8* kPanLawKey = "Panlaw";
    static constexpr const char8* kVolumeMaxKey = "Volume Max";

    // Built-in values.
    static constexpr double kDefaultLength = 7200.0;
    static constexpr int32 kDefaultFrameType = 5;
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr int32 kDefaultSampleSize = 24;
    static constexpr int32 kDefaultPanLaw = 6;
    static constexpr int32 kDefaultRecordFileType = 1;
    // The film pull-down factor (1000/1001) when film pull-down is on.
    static constexpr double kFilmPullDown = 1000.0 / 1001.0;
    // The sample rates a binary load accepts; others load as the built-in rate.
    static constexpr float kMinSampleRate = 10000.0f;
    static constexpr float kMaxSampleRate = 1024000.0f;

    // The built-in values; with takeDefaults the values of the defaults group and the audio
    // device's current rate and pull factor follow.
    explicit PArrangeSetup(bool takeDefaults = false);
    PArrangeSetup(const PArrangeSetup& other);
    PArrangeSetup& operator=(const PArrangeSetup& other);

    // 4.0 (+12 dB) when volumeMax is 1, else 2.0 (+6 dB).
    double getMaxGainFactor() const;
    // The short name of the pan law: "-6dB", "-3dB", "0dB", "-4.5dB" or the translated
    // "Equal Power".
    void getPanLawName(String& out) const;
    // 16, 24 and 32 are kept; anything else gives 24.
    static int32 legalSampleSize(int32 bits);

    // Reads the defaults group into the fields (see the constructor). Nothing happens without
    // a group.
    void readDefaults();
    // Writes frame type, start, length, sample size, record file type, pan law and maximum
    // volume into the defaults group (created when missing; nothing without a pool).
    void storeDefaults() const;

    // Load reads by the stored class version, keeps the sample rate within the accepted range
    // and the sample size legal, and fails on a short read (the fields read so far stay).
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Both always succeed; restore takes the stored values without range checks.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new PArrangeSetup(*this); }

    TTime start;
    TTime length{gSecondsDomain, kDefaultLength};
    int32 frameType = kDefaultFrameType;
    int32 timeType = kDefaultFrameType;
    TTime displayOffset;
    int32 barOffset = 0;
    float sampleRate = kDefaultSampleRate;
    double pullFactor = 1.0;
    double filmPullFactor = 1.0;
    int32 sampleSize = kDefaultSampleSize;
    int32 panLaw = kDefaultPanLaw;
    int32 recordFileType = kDefaultRecordFileType;
    int32 volumeMax = 0;
};
