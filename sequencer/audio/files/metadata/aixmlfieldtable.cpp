/*
 * Holds the constant tables that tie iXML element paths, track function texts and frame rate texts
 * to attribute keys and values, with linear searches over them. Row order matters, because the
 * track function searches stop at the first match. The field table serves two ends: getIXmlFields
 * hands it out for mapping, and mayTypedListSet scans its keys to refuse them to the typed list.
 */
#include "sequencer/audio/files/metadata/aixmlfieldtable.h"

#include "sequencer/audio/files/audiofileattributes.h"

#include "sequencer/audio/files/wave/codecattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/floattoint.h"

#include <cmath>
#include <cstring>

namespace {

using FieldKind = AIXmlFieldKind;

// Rows of flag 1 store their values with attribute flag 2.
constexpr int32 kShown = 2;

using namespace AudioFileAttributes;
using namespace AIXmlKeys;

// Some attributes are put together from two rows: the date and time rows share kAudioRecordDate,
// and the low and high 32-bit rows share kTempAttrOriginTimeSamples. The kinds of such rows must
// be listed in sharesKeyWithOtherRows. A key added here is also closed to the typed list, since
// mayTypedListSet checks every row.
const AIXmlField kFields[] = {
    {"NOTE", kAudioNotes, FieldKind::kText, 0},
    {"SCENE", kAudioScene, FieldKind::kText, 0},
    {"TAKE", kAudioTake, FieldKind::kText, 0},
    {"TAPE", kAudioReel, FieldKind::kText, 0},
    {"NOTE", kAudioNotes, FieldKind::kText, 0},
    {"USER", kAudioIXMLUser, FieldKind::kText, 0},
    {"FILE_SET/FAMILY_UID", kAudioIXMLFamilyUID, FieldKind::kText, 0},
    {"TRACK_LIST/TRACK", kAudioChannelList, FieldKind::kTrackList, kShown},
    {"PROJECT", kMediaProjectName, FieldKind::kText, 0},
    {"SPEED/MASTER_SPEED", kMediaFrameRate, FieldKind::kFrameRate, 0},
    {"TRACK_LIST/TRACK_COUNT", kAudioChannels, FieldKind::kTrackCount, kShown},
    {"BEXT/BWF_DESCRIPTION", kAudioBWFDescription, FieldKind::kText, 0},
    {"BEXT/BWF_ORIGINATOR", kMediaAuthor, FieldKind::kText, 0},
    {"BEXT/BWF_ORIGINATOR_REFERENCE", kAudioBWFOrigRef, FieldKind::kText, kShown},
    {"BEXT/BWF_ORIGINATION_DATE", kAudioRecordDate, FieldKind::kDate, kShown},
    {"BEXT/BWF_ORIGINATION_TIME", kAudioRecordDate, FieldKind::kTime, kShown},
    {"BEXT/BWF_TIME_REFERENCE_LOW", kTempAttrOriginTimeSamples, FieldKind::kIntegerLow32, 0},
    {"BEXT/BWF_TIME_REFERENCE_HIGH", kTempAttrOriginTimeSamples, FieldKind::kIntegerHigh32, 0},
    {"BEXT/BWF_UMID", kAudioMUID, FieldKind::kText, kShown},
    {"BEXT/BWF_CODING_HISTORY", kAudioBWFCodingHistory, FieldKind::kText, kShown},
    {"TOLVANE/ATTR_LIST/ATTR", nullptr, FieldKind::kTypedList, 0},
    {"BEXT/BWF_LOUDNESS_VALUE", kAudioBWFLoudnessValue, FieldKind::kLoudness, kShown},
    {"BEXT/BWF_LOUDNESS_RANGE", kAudioBWFLoudnessRange, FieldKind::kLoudness, kShown},
    {"BEXT/BWF_MAX_TRUE_PEAK_LEVEL", kAudioBWFMaxTruePeakLevel, FieldKind::kLoudness, kShown},
    {"BEXT/BWF_MAX_MOMENTARY_LOUDNESS", kAudioBWFMaxMomentaryLoudness, FieldKind::kLoudness, kShown},
    {"BEXT/BWF_MAX_SHORT_TERM_LOUDNESS", kAudioBWFMaxShortTermLoudness, FieldKind::kLoudness, kShown},
};

// Pairs a "FUNCTION" text with its code. Texts are unique, codes are not, so a text leads to one
// code but a code leads back only to its first text.
struct TrackFunction {
    const char8* text;
    int32 code;
};

// In search order: several texts share a code.
const TrackFunction kTrackFunctions[] = {
    {"M-MID_SIDE", -1},   {"S-MID_SIDE", -2},   {"X-X_Y", -1},        {"Y-X_Y", -2},
    {"L-MIX", 1},         {"R-MIX", 2},         {"MIX", 0},           {"LEFT", 1},
    {"RIGHT", 2},         {"L-LCRS", 1},        {"C-LCRS", 3},        {"R-LCRS", 2},
    {"S-LCRS", 9},        {"L-5.1", 1},         {"C-5.1", 3},         {"R-5.1", 2},
    {"Ls-5.1", 5},        {"Rs-5.1", 6},        {"LFE-5.1", 4},       {"L-7.1", 1},
    {"Lc-7.1", 7},        {"C-7.1", 3},         {"Rc-7.1", 8},        {"R-7.1", 2},
    {"Ls-7.1", 5},        {"Rs-7.1", 6},        {"LFE-7.1", 4},       {"L-GENERIC", 1},
    {"R-GENERIC", 2},     {"C-GENERIC", 3},     {"LFE-GENERIC", 4},   {"Ls-GENERIC", 5},
    {"Rs-GENERIC", 6},    {"Lc-GENERIC", 7},    {"Rc-GENERIC", 8},    {"Cs-GENERIC", 9},
    {"Sl-GENERIC", 10},   {"Sr-GENERIC", 11},   {"Tm-GENERIC", 12},   {"Tfl-GENERIC", 13},
    {"Tfc-GENERIC", 14},  {"Tfr-GENERIC", 15},  {"Trl-GENERIC", 16},  {"Trc-GENERIC", 17},
    {"Trr-GENERIC", 18},  {"LFE2-GENERIC", 19}, {"W-SOUNDFIELD", -1}, {"X-SOUNDFIELD", -2},
    {"Y-SOUNDFIELD", -3}, {"Z-SOUNDFIELD", -4},
};

const char8* const kExcludedKeys[] = {
    kAudioSampleSize,
    kAudioSampleRate,
    kAudioFrameSize,
    kAudioByteOrder,
    kAudioFrameFormat,
    kAudioSampleFormat,
    "AudioCompressionFactor",
    kAudioBitRate,
    kAudioOriginTime,
    kMediaType,
    kMediaFrameCount,
    "FileSize",
    kFileName,
    "FileDCreated",
    "FileDModified",
    kFilePath,
    WaveFileHandler::kFileType,
};

// Options and codec data of the format handlers, by whole key or by prefix.
const char8* const kHandlerKeys[] = {WaveFileHandler::kAudioWAVForceAlignment,
                                     WaveFileHandler::kAudioRF64FileFormat, CodecAttributes::kAttributeName,
                                     WaveFileHandler::kAudioInfo};
// Compared with the start of a key, so "Chunk" covers any key that begins with it, in this exact
// case.
const char8* const kHandlerKeyPrefixes[] = {"NoWave", "Chunk"};

struct FrameRateText {
    float rate;
    const char8* text;
};

const FrameRateText kFrameRates[] = {
    {30.0f, "30/1"},         {29.97f, "30000/1001"},  {24.0f, "24/1"},        {25.0f, "25/1"},
    {23.976f, "24000/1001"}, {24.976f, "25000/1001"}, {59.94f, "60000/1001"}, {60.0f, "60/1"},
};

// Compares whole keys, case-sensitively; the array length is deduced, so a key added to a table is
// searched without further change.
template <size_t N> bool containsKey(const char8* const (&keys)[N], const char8* key) {
    for (const char8* entry : keys)
        if (std::strcmp(entry, key) == 0) return true;
    return false;
}

} // namespace

const AIXmlField* getIXmlFields(int32& count) {
    count = static_cast<int32>(sizeof(kFields) / sizeof(kFields[0]));
    return kFields;
}

// Answers by kind and does not look at the table, so a new kind whose rows share a key needs its
// own case here; otherwise it falls to the default and counts as unshared.
bool sharesKeyWithOtherRows(AIXmlFieldKind kind) {
    switch (kind) {
    case FieldKind::kIntegerLow32:
    case FieldKind::kIntegerHigh32:
    case FieldKind::kDate:
    case FieldKind::kTime:
    case FieldKind::kTrackList:
    case FieldKind::kTypedList:
        return true;
    default:
        return false;
    }
}

// code is written only on a match, so the caller's value survives a false result. The match is
// exact: "LEFT" gives 1, "Left" gives false.
bool findTrackFunctionCode(const char8* function, int32& code) {
    if (!function) return false;
    for (const TrackFunction& row : kTrackFunctions) {
        if (std::strcmp(row.text, function) == 0) {
            code = row.code;
            return true;
        }
    }
    return false;
}

// Table order decides the text for shared codes: 1 gives "L-MIX" rather than "LEFT", and 9 gives
// "S-LCRS" rather than "Cs-GENERIC". Moving rows therefore changes the text returned.
const char8* findTrackFunctionText(int32 code) {
    for (const TrackFunction& row : kTrackFunctions)
        if (row.code == code) return row.text;
    return nullptr;
}

bool isExcludedFromTypedList(const char8* key) {
    return key && containsKey(kExcludedKeys, key);
}

// A key passes only if it clears four checks: the excluded keys, the handler keys, the handler
// prefixes and the field table. Null and empty keys are refused first, because the string
// comparisons need a real text.
bool mayTypedListSet(const char8* key) {
    if (!key || !*key) return false;
    if (isExcludedFromTypedList(key) || containsKey(kHandlerKeys, key)) return false;
    for (const char8* prefix : kHandlerKeyPrefixes)
        if (std::strncmp(key, prefix, std::strlen(prefix)) == 0) return false;
    // The typed list's own row has a null key, which must be skipped before strcmp.
    for (const AIXmlField& field : kFields)
        if (field.key && std::strcmp(field.key, key) == 0) return false;
    return true;
}

// On false, text is left as it was. The bound of 1e9 also keeps the scaled value at about 1e13,
// well inside int64.
bool formatFrameRate(double rate, String& text) {
    // Rates beyond what a float holds give no text.
    if (!std::isfinite(rate) || std::fabs(rate) > 1.0e9) return false;
    const float single = static_cast<float>(rate);
    for (const FrameRateText& entry : kFrameRates) {
        // The tolerance lets both 29.97 and the exact 30000/1001 (29.97003) find "30000/1001", yet
        // stays far below the 0.024 between 23.976 and 24, the closest rows. A rate of 12.5
        // matches none and becomes "125000/10000".
        if (std::fabs(single - entry.rate) < 0.001f) {
            text.assign(entry.text);
            return true;
        }
    }
    // Half away from zero.
    const int64 tenThousandths = floatToInt64(std::round(static_cast<double>(single) * 10000.0));
    text.printf("%I64d/10000", tenThousandths);
    return true;
}
