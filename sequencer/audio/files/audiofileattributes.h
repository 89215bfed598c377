// The media attribute keys of audio files and the typed access to a file's attribute set
// (`IMediaAttributes`) that the audio file object, the format handlers and the metadata code
// share.
//
// Everything known about an audio file lives in named attributes of its set: sample format, frame
// count, identity, Broadcast-Wave and iXML metadata and the switches that decide which chunks are
// written. The functions here work on a bare set; the audio file object wraps them and adds its
// own bookkeeping (the modified mark, the handler's rate change). Missing attributes never fail a
// query: the format queries answer the defaults given with each key. Not locked: header parsing
// fills a set under the header lock, other changes come from the thread that owns the file.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;
class CmTime;
class IMediaAttributes;
class String;

namespace AudioFileAttributes {

// Keys of the audio file framework (value type; default written on reset; flags).
inline constexpr const char8* kMediaType = "MediaType";                 // text "Audio"; 2
inline constexpr const char8* kFilePath = "FilePath";                   // object, a path; 10
inline constexpr const char8* kFileName = "FileName";                   // wide text; 8
inline constexpr const char8* kArchivePath = "archivePath";             // object, a path; 1
inline constexpr const char8* kMediaFrameCount = "MediaFrameCount";     // int frames; 0; 2
inline constexpr const char8* kAudioSampleRate = "AudioSampleRate";     // float Hz; 44100; 2
inline constexpr const char8* kAudioSampleSize = "AudioSampleSize";     // int bits; 16; 2
inline constexpr const char8* kAudioFrameSize = "AudioFrameSize";       // int bytes; 2; 1
inline constexpr const char8* kAudioSampleFormat = "AudioSampleFormat"; // int 0/1/2; 1; 1
inline constexpr const char8* kAudioFrameFormat = "AudioFrameFormat";   // int 0/1/2; 0; 1
inline constexpr const char8* kAudioByteOrder = "AudioByteOrder";       // int; 0; 1
inline constexpr const char8* kAudioChannels = "AudioChannels";         // int; 1; 2
inline constexpr const char8* kAudioChannelList = "AudioChannelList";   // object, list of sets; 2
inline constexpr const char8* kChannelType = "ChannelType";             // int speaker type; 0
inline constexpr const char8* kAudioMUID = "AudioMUID";                 // text, 32 hex digits; 6 or 2
inline constexpr const char8* kAudioOriginTime = "AudioOriginTime";     // float seconds; 0 or 2
inline constexpr const char8* kTempAttrOriginTimeSamples = "TempAttrOriginTimeSamples"; // int frames
inline constexpr const char8* kMediaDuration = "MediaDuration";                         // float seconds; 2
inline constexpr const char8* kAudioBitRate = "AudioBitRate";   // float bits per second; 2
inline constexpr const char8* kChunkBroadast = "ChunkBroadast"; // int 1/0; 9
inline constexpr const char8* kChunkIXML = "ChunkIXML";         // int 1/0; 9

// Broadcast-Wave and project metadata.
inline constexpr const char8* kAudioBWFDescription = "AudioBWFDescription";           // wide text
inline constexpr const char8* kMediaAuthor = "MediaAuthor";                           // wide text
inline constexpr const char8* kAudioBWFOrigRef = "AudioBWFOrigRef";                   // wide text
inline constexpr const char8* kAudioRecordDate = "AudioRecordDate";                   // int, `CmTime` seconds
inline constexpr const char8* kAudioBWFCodingHistory = "AudioBWFCodingHistory";       // wide text
inline constexpr const char8* kAudioBWFLoudnessValue = "AudioBWFLoudnessValue";       // float
inline constexpr const char8* kAudioBWFLoudnessRange = "AudioBWFLoudnessRange";       // float
inline constexpr const char8* kAudioBWFMaxTruePeakLevel = "AudioBWFMaxTruePeakLevel"; // float
inline constexpr const char8* kAudioBWFMaxMomentaryLoudness = "AudioBWFMaxMomentaryLoudness"; // float
inline constexpr const char8* kAudioBWFMaxShortTermLoudness = "AudioBWFMaxShortTermLoudness"; // float
inline constexpr const char8* kAudioNotes = "AudioNotes";                                     // text
inline constexpr const char8* kMediaProjectName = "MediaProjectName";                         // text

// Flag words the framework stores with its keys.
enum Flags : int32 {
    kFlagsNone = 0,
    kFlagsInternal = 1,
    kFlagsFormat = 2,
    kFlagsGenerated = 6,
    kFlagsThisFileOnly = 8,
    kFlagsChunkSwitch = 9,
    kFlagsPath = 10,
};

// Defaults of the format queries for missing attributes.
inline constexpr double kDefaultSampleRate = 44100.0;
inline constexpr int32 kDefaultFrameSize = 2;
inline constexpr int32 kDefaultSampleFormat = 1;

// Typed reads: true and the value when the attribute exists with that type; otherwise false and
// out untouched.
bool getIntAttribute(IMediaAttributes& set, const char8* name, int64& out);
bool getFloatAttribute(IMediaAttributes& set, const char8* name, double& out);
// The `CmObject` behind an object value (no reference added; the set keeps it), or null.
CmObject* getObjectAttribute(IMediaAttributes& set, const char8* name);
// True when the value converts to text: int as decimal, float, text, wide text.
bool getTextAttribute(IMediaAttributes& set, const char8* name, String& out);

// Typed writes: false and nothing done when the attribute already holds this value of this type;
// else the value is stored with flags kFlagsInternal when internal, kFlagsNone otherwise.
bool setIntAttribute(IMediaAttributes& set, const char8* name, int64 value, bool internal);
bool setFloatAttribute(IMediaAttributes& set, const char8* name, double value, bool internal);
// Narrow texts are taken as stored; equality by text comparison in either width.
bool setTextAttribute(IMediaAttributes& set, const char8* name, const char8* text, bool internal);
bool setTextAttribute(IMediaAttributes& set, const char8* name, const char16* text, bool internal);
bool setTextAttribute(IMediaAttributes& set, const char8* name, const String& text, bool internal);

// The "AudioMUID" text (lent by the set), or null.
const char8* getMUID(IMediaAttributes& set);
// Stores text with kFlagsFormat when "AudioMUID" is missing; true when it stored.
bool setMUID(IMediaAttributes& set, const char8* text);
// When "AudioMUID" is missing: a new 16-byte id as 32 upper-case hexadecimal digits with
// kFlagsGenerated, true; else false.
bool ensureMUID(IMediaAttributes& set);

// "AudioOriginTime", 0 when missing or of another type.
double getOriginTime(IMediaAttributes& set);
// An "AudioRecordDate" value as the date type, held within the range the type can show.
CmTime recordTimeOf(int64 value);

// "AudioFrameSize" := channels x ((bits + 7) / 8) (flags kFlagsInternal) when it differs; a
// missing size counts as 0. True when it stored.
bool updateFrameSize(IMediaAttributes& set);
// Byte order, frame format, frame size, sample format and sample size get flags kFlagsInternal
// (encoded formats show none of them as their own).
void hideFormatAttributes(IMediaAttributes& set);
// After parsing: "TempAttrOriginTimeSamples" becomes "AudioOriginTime" and "MediaFrameCount"
// gives "MediaDuration", both at "AudioSampleRate"; false (nothing done) without a float rate
// other than 0.
bool deriveTimeAttributes(IMediaAttributes& set);

// The format queries of the stream interface, with their defaults for missing attributes.
int32 getFrameFormat(IMediaAttributes& set);
int32 getFrameSize(IMediaAttributes& set);
int32 getByteOrder(IMediaAttributes& set);
int32 getChannelCount(IMediaAttributes& set);
double getSampleRate(IMediaAttributes& set);
int64 getFrameCount(IMediaAttributes& set);
int32 getSampleFormat(IMediaAttributes& set);
// Missing: frame size / channels x 8, 0 without channels.
int32 getSampleSize(IMediaAttributes& set);
// Missing: frame size x rate x 8.
double getBitRate(IMediaAttributes& set);

} // namespace AudioFileAttributes
