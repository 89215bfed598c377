// The format attributes of the stereo 16-bit 48 kHz file whose set the chunk readers (iXML,
// Broadcast Wave) read into: set before a read, and looked for afterwards, since no chunk may
// change how the file's samples are read. The first value that differs is named in `missing`.
#pragma once

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/media/imediaattributes.h"

#include <string>

namespace stereofile {

struct FormatValue {
    const char8* key;
    int64 value;
};

inline constexpr FormatValue kFormat[] = {
    {AudioFileAttributes::kAudioChannels, 2},     {AudioFileAttributes::kAudioSampleSize, 16},
    {AudioFileAttributes::kAudioFrameSize, 4},    {AudioFileAttributes::kAudioSampleFormat, 1},
    {AudioFileAttributes::kAudioByteOrder, 0},    {AudioFileAttributes::kAudioFrameFormat, 0},
    {AudioFileAttributes::kMediaFrameCount, 4800}};
inline constexpr double kRate = 48000.0;

inline void setFormat(IMediaAttributes& set) {
    for (const FormatValue& entry : kFormat) set.setAttribute(entry.key, FTaggedValue(entry.value), 2);
    set.setAttribute(AudioFileAttributes::kAudioSampleRate, FTaggedValue(kRate), 2);
}

// True when every value is there as set; else false with the key that differs in missing.
inline bool hasFormat(IMediaAttributes& set, std::string* missing = nullptr) {
    for (const FormatValue& entry : kFormat) {
        int64 value = -1;
        if (!AudioFileAttributes::getIntAttribute(set, entry.key, value) || value != entry.value) {
            if (missing) *missing = entry.key;
            return false;
        }
    }
    double rate = 0;
    if (!AudioFileAttributes::getFloatAttribute(set, AudioFileAttributes::kAudioSampleRate, rate) ||
        rate != kRate) {
        if (missing) *missing = AudioFileAttributes::kAudioSampleRate;
        return false;
    }
    return true;
}

} // namespace stereofile
