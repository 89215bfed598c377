// `PAudioFormatSelector`: the view in which the user picks the format of audio files to write: a
// file type, the channels, the bit depth and the sample rate, one option menu each. Every list
// starts with "unchanged", which keeps the source's attribute; a choice is read back with the
// `has...`/`get...` pairs below.
//
// The lists: the file types given (their descriptions, in their order); "Mono" and "Stereo"; "8
// Bit", "16 Bit", "24 Bit" and "32 Bit Float" (32 bits are floating point, the others integer);
// the rates of `kSampleRates`. The selections are entries of the lists after "unchanged" (-1 for
// "unchanged"), as the convert options store them ("File Format", "Channels"); bit depth and rate
// also start from their values.
//
// The selector keeps its values (one reference each) and the file types (not owned: the
// registered types live as long as the program). Owned like every view. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

#include <vector>

class CmContainer;
class FFileType;
class UStringListValue;

class PAudioFormatSelector : public UView {
public:
    CMOBJECT_CLASS(PAudioFormatSelector, UView)

    // The rates offered, in Hz.
    static constexpr int32 kSampleRates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
    // The bit depths offered.
    static constexpr int32 kBitDepths[] = {8, 16, 24, 32};
    // The text of the first entry of every list.
    static constexpr const char16* kUnchanged = u"unchanged";
    // The height of one row (label and menu) and the width of the labels, in pixels.
    static constexpr int32 kRowHeight = 20;
    static constexpr int32 kRowSpacing = 4;
    static constexpr int32 kLabelWidth = 90;

    // frameFormat is kept for the caller and changes nothing offered. channelEntry and
    // fileTypeEntry are entries of their lists (-1 unchanged); bitDepth and sampleRate values
    // (0 or less, or one not offered: unchanged). fileTypes holds `FFileType` objects.
    PAudioFormatSelector(const URect& frame, int32 frameFormat, int32 channelEntry, int32 bitDepth,
                         double sampleRate, const CmContainer* fileTypes, int32 fileTypeEntry);
    PAudioFormatSelector(const PAudioFormatSelector&) = delete;
    PAudioFormatSelector& operator=(const PAudioFormatSelector&) = delete;
    ~PAudioFormatSelector() override;

    CmObject* clone() const override { return nullptr; }

    // The chosen type, null for "unchanged". Not owned.
    const FFileType* getFileType() const;
    int32 getFileTypeEntry() const;
    bool hasChannels() const { return getChannelEntry() >= 0; }
    int32 getChannelEntry() const;
    // 1 or 2; 0 when unchanged.
    int32 getChannels() const;
    bool hasBitDepth() const { return getBitDepth() > 0; }
    // 0 when unchanged.
    int32 getBitDepth() const;
    // The sample format of the chosen depth: 2 floating point for 32 bits, 1 integer otherwise;
    // -1 when unchanged.
    int32 getSampleFormat() const;
    bool hasSampleRate() const { return getSampleRate() > 0; }
    // 0 when unchanged.
    double getSampleRate() const;
    int32 getFrameFormat() const { return frameFormat; }
    // Every menu shows an entry of its list.
    bool isValid() const;

    // The values behind the menus (no reference added), for the dialog and for tests.
    UStringListValue* getFileTypeValue() const { return fileTypeValue; }
    UStringListValue* getChannelValue() const { return channelValue; }
    UStringListValue* getBitDepthValue() const { return bitDepthValue; }
    UStringListValue* getSampleRateValue() const { return sampleRateValue; }

private:
    // A labelled option menu over value in row (from 0).
    void addRow(int32 row, const char16* label, UStringListValue* value);

    int32 frameFormat;
    int32 width;
    std::vector<const FFileType*> fileTypes;
    UStringListValue* fileTypeValue = nullptr;
    UStringListValue* channelValue = nullptr;
    UStringListValue* bitDepthValue = nullptr;
    UStringListValue* sampleRateValue = nullptr;
};
