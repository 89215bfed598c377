// The tables that map iXML documents onto media attributes and back: the field table (element
// paths of the iXML document and the attribute keys they fill), the track function table (the
// "FUNCTION" texts of tracks and the speaker type codes of "ChannelType"), the keys that the
// typed attribute list of the program's own section never carries, and the texts of the common
// frame rates.
//
// Constant tables, only read: any thread may call these functions.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

// How the text of a field becomes the attribute's value.
enum class AIXmlFieldKind : int32 {
    kText,
    kInteger,
    kIntegerLow32,
    kIntegerHigh32,
    kFrameRate,
    kDate,
    kTime,
    kTrackList,
    kTypedList,
    kLoudness,
    kTrackCount,
};

struct AIXmlField {
    // Components separated by "/", below the root element "BWFXML".
    const char8* path;
    // Null for the typed attribute list, which carries many keys.
    const char8* key;
    AIXmlFieldKind kind;
    // Attribute flags the value is stored with.
    int32 attributeFlags;
};

// The keys that only iXML fills: production data of field recorders, and the number and name
// of the track in each channel's set of "AudioChannelList".
namespace AIXmlKeys {
inline constexpr const char8* kAudioScene = "AudioScene";                 // wide text
inline constexpr const char8* kAudioTake = "AudioTake";                   // wide text
inline constexpr const char8* kAudioReel = "AudioReel";                   // wide text
inline constexpr const char8* kAudioIXMLUser = "AudioIXMLUser";           // wide text
inline constexpr const char8* kAudioIXMLFamilyUID = "AudioIXMLFamilyUID"; // wide text
inline constexpr const char8* kMediaFrameRate = "MediaFrameRate";         // float, frames per second
inline constexpr const char8* kChannelTrackNumber = "ChannelTrackNumber"; // int
inline constexpr const char8* kChannelTrackName = "ChannelTrackName";     // wide text
} // namespace AIXmlKeys

// The rows in table order.
const AIXmlField* getIXmlFields(int32& count);

// Several kinds share their key with another row, so writing looks further than the first row
// whose key matches.
bool sharesKeyWithOtherRows(AIXmlFieldKind kind);

// The code of the first row whose text equals function exactly; false when none does.
bool findTrackFunctionCode(const char8* function, int32& code);
// The text of the first row with that code, null when none has it.
const char8* findTrackFunctionText(int32 code);

// The keys that are never written into the typed attribute list: the sample format, sizes,
// times and file identity that the file itself gives.
bool isExcludedFromTypedList(const char8* key);
// Whether a typed attribute read from a document may set key on the file: never the excluded
// keys, the keys of the field table, nor the options and codec data of the format handlers,
// which decide how the file's samples are read.
bool mayTypedListSet(const char8* key);

// "30000/1001" and the other texts of the common rates; any other rate as tenths of a
// thousandth ("480000/10000"). False for rates no frame rate can have (infinite, not a number,
// beyond 1e9).
bool formatFrameRate(double rate, String& text);
