/*
 * Keeps a process-wide table of named numbers that say which features are on and how large certain
 * limits are. Rows are loaded into a hash table, and both query functions go through one lookup
 * that also notes each name it fails to find. Such a name gets a shared entry holding the text
 * "undefined", which one query reads as off and the other reports as not found. Loading has to
 * come before the queries, since a name asked for earlier is recorded as missing and stays
 * recorded until clear.
 */
#include "sequencer/win/edition/editionstore.h"

#include "sequencer/base/containers/thashtable.h"
#include "sequencer/base/strings/textfunctions.h"

#include <bit>
#include <cstring>
#include <mutex>

namespace {

const char8 kUndefined[] = "undefined";

// One named value. A default entry is the not-found entry: its value is the text "undefined".
struct EditionEntry {
    std::string name;
    FTaggedValue value{kUndefined};

    // Compares names only, so an entry with just its name filled in can serve as a search key for
    // a stored one with any value.
    bool operator==(const EditionEntry& other) const { return name == other.name; }
};

// Has to depend on the same field as operator==: if the value took part in the hash, a key holding
// only a name could land in a different bucket from its entry.
uint32 hashEntry(const EditionEntry& entry, uint32 buckets) {
    return hashString(entry.name.c_str(), buckets);
}

struct Store {
    THashTable<EditionEntry> table{&hashEntry, EditionStore::kBucketCount};
    // Covers the missing list only; no function here holds it while touching the table.
    std::mutex missingLock;
    std::vector<std::string> missing;
};

Store& store() {
    static Store* instance = new Store; // lives to the end: lookups may come during exit
    return *instance;
}

// Finds the entry for a name, or records the name and returns the not-found entry. A null name is
// treated as an empty one.
const EditionEntry& lookup(const char8* name) {
    // Static because a reference to it is returned and must outlive the call. It is const and
    // shared by all failed lookups.
    static const EditionEntry notFound;
    Store& s = store();
    EditionEntry key;
    key.name = name ? name : "";
    if (s.table.contains(key)) return s.table.lookup(key);
    std::lock_guard<std::mutex> guard(s.missingLock);
    bool known = false;
    // A linear scan keeps each missing name once, in the order of first request. It runs only for
    // names that aren't in the table.
    for (const std::string& missingName : s.missing) known = known || missingName == key.name;
    if (!known) s.missing.push_back(key.name);
    return notFound;
}

// The kind is tested before the string member is read, since that member means something only for
// a string value. The text is compared by content, so the address of the string doesn't matter.
bool isUndefinedText(const FTaggedValue& value) {
    return value.getKind() == FTaggedValue::kString8 && value.value.string8 &&
           std::strcmp(value.value.string8, kUndefined) == 0;
}

} // namespace

// Adds rows to what is already there and doesn't take names off the missing list. A null table is
// ignored, and a count of zero or less adds nothing.
void EditionStore::loadEditionTable(const Row* table, int32 count) {
    if (!table) return;
    Store& s = store();
    for (int32 i = 0; i < count; i++) {
        if (!table[i].name) continue;
        EditionEntry entry;
        entry.name = table[i].name;
        // The first row for a name wins, within one table and across calls: after a row with 1, a
        // later row with 5 for the same name leaves 1. Replacing a value therefore needs clear
        // first.
        if (s.table.contains(entry)) continue;
        // Flags, counts and the send level are all stored as a double, which holds values such as
        // 384000 and the float level without rounding.
        entry.value = FTaggedValue(static_cast<double>(table[i].value));
        s.table.add(entry);
    }
}

// True for a number equal to zero and for anything that isn't a number, so an unknown name counts
// as off. Negative numbers count as on: a limit of -1 is not off.
bool EditionStore::isEditionValueOff(const char8* name) {
    const FTaggedValue& value = lookup(name).value;
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        return value.value.intValue == 0;
    case FTaggedValue::kFloat:
        return value.value.floatValue == 0.0;
    default:
        return true;
    }
}

// Returns 0 on success and 1 when the name is not found, the reverse of a boolean. On 1 the
// caller's value is untouched, so a default placed there survives. A row listed with 0 still
// succeeds and delivers 0, unlike a name with no row.
int32 EditionStore::getEditionValue(const char8* name, FTaggedValue& value) {
    const EditionEntry& entry = lookup(name);
    if (isUndefinedText(entry.value)) return 1;
    value = entry.value;
    return 0;
}

// Returns a copy made under the lock, so the caller can walk it while other threads' lookups add
// names.
std::vector<std::string> EditionStore::getMissingNames() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.missingLock);
    return s.missing;
}

// Empties both the table and the missing list. Until a table is loaded again, each lookup fails,
// so every feature reads as off and its name is recorded anew.
void EditionStore::clear() {
    Store& s = store();
    s.table.removeAll();
    std::lock_guard<std::mutex> guard(s.missingLock);
    s.missing.clear();
}

// Every row not listed with a value is 0. "kDefaultSendLevel" is the float of -12 dB as the
// product stores it (bit pattern 0x3E809BB7).
const EditionStore::Row EditionStore::kProductTable[] = {
    {"PROJECT_ASSISTANT", 0},
    {"PROJECT_BROWSER", 0},
    {"TRACK_ARCHIVE", 0},
    {"TEMPO_TRACK_ARCHIVE", 0},
    {"TEMPO_RECORDING", 0},
    {"PROCESS_TEMPO", 0},
    {"CONFIGURATIONS", 0},
    {"ALTERNATE_KEY_COMMANDS", 0},
    {"MACRO_COMMANDS", 0},
    {"DEVICE_PANELS", 0},
    {"PLAYORDER", 0},
    {"kFeaturePerformanceRecorder", 0},
    {"PROJECT_CLEANUP", 0},
    {"TIME_DISPLAY_DEVICE", 0},
    {"TRANSPOSE_TRACK", 0},
    {"PROJECT_LOGICAL_EDITOR", 0},
    {"PELLORY_IMPORT", 0},
    {"kFeatureLoadMarrickProjects", 0},
    {"kFeatureProjectLoadingContraint", 0},
    {EditionKey::kVirtualKeyboardDevice, 0},
    {"QUICK_CONTROLS", 0},
    {"PACKAGES", 0},
    {"TRACK_TEMPO", 0},
    {"TRACK_SIGNATURE", 0},
    {"EDIT_HISTORY_BRANCHES", 0},
    {EditionKey::kAppFeatureDrums, 0},
    {"SCORES", 0},
    {"CHORD_TRACK", 0},
    {"TIMEWARP_TOOL", 0},
    {"GROUPED_EVENTS", 0},
    {"LOCKED_EVENTS", 0},
    {"EDIT_MODE", 0},
    {"TRACK_LANES", 0},
    {"A_B_SELECTION", 0},
    {"WORKSPACES", 0},
    {"SWITCHABLE_TRACKDOMAIN", 0},
    {"FAST_ALIGN", 0},
    {"PROJECT_TRACK_FOLDING", 0},
    {"POSTPRO_RANGE_COMMANDS", 0},
    {EditionKey::kEditGroups, 1},
    {"POOL_LIBRARIES", 0},
    {"POOL_EXPORT", 0},
    {"POOL_IMPORT", 0},
    {"POOL_INSERT_AT_TC", 0},
    {"POOL_USER_ATTRIBUTES", 0},
    {"POOL_SPLIT_CHANNELS", 0},
    {EditionKey::kMaxSampleRate, 384000},
    {"EXTENDED_DEFINITION_AND_WARP", 0},
    {"SAMPLE_EDITOR_RANGE_TAB", 0},
    {"SAMPLE_EDITOR_PROCESS_TAB", 0},
    {"OFFLINE_HISTORY", 0},
    {"BATCH_PROCESSES", 0},
    {"PROCESS_ACOUSTIC_STAMP", 0},
    {"OFFLINE_PLUGINS", 0},
    {"ZPLANE_SOLOIST", 0},
    {"USE_MPEX_ALGO", 0},
    {"CROSSFADE_EDITOR_ADVANCED", 0},
    {"AUDIO_ADJUST_FADES", 0},
    {"AUDIO_STANDARD_FADES", 0},
    {"AUDIO_VOLUME_CURVES", 0},
    {"ONLY_OUTPUT_EXPORTED", 0},
    {"MULTI_CHANNEL_AUDIO_EXPORT", 0},
    {"CYCLE_MARKER_AUDIO_EXPORT", 0},
    {"AUDIO_SNAPPOINT_TO_CURSOR", 0},
    {"AUDIO_UPDATE_ORIGIN", 0},
    {"DISABLE_ENABLE_AUDIO_TRACK", 0},
    {"MELT_WAVE", 0},
    {"AUDIO_SPLIT_TRACKS", 0},
    {"TEMPO_DETECTION", 0},
    {"CONSTANT_TEMPO_DETECTION", 0},
    {"STEP_ENVELOPES", 0},
    {"PROCESS_FLESH_PRODUCTION", 0},
    {"kMaxMIDITracks", -1},
    {"MIDI_PLUGINS", 0},
    {"INPUT_TRANSFORMER", 0},
    {"LOGICAL_EDITOR", 0},
    {"EDIT_INPLACE", 0},
    {"INSTRUMENT_MAP", 0},
    {"MIDI_CC_AUTOMATION_SETUP", 0},
    {"SINGLE_NOTE_ARTICULATION", 0},
    {"STEP_SEQUENCER", 0},
    {"MIDI_LISTEDITOR", 0},
    {"kMaxInstrumentTracks", -1},
    {EditionKey::kScorePageView, 0},
    {"SCORE_SYMBOLEDIT", 0},
    {"MUSIC_XML_IMPORT", 0},
    {"MUSIC_XML_EXPORT", 0},
    {"SID_REMOTE", 0},
    {"GALLERY_ADRSTUDIO", 0},
    {"GET_FRAMERATE_FROM_VIDEO", 0},
    {"VIDEO_SPEED", 0},
    {"VIDEO_SIMPLE", 0},
    {"ANY_VIDEO_FORMAT", 0},
    {"WMV_FORMAT_FILE_EXTENSION", 0},
    {"M2V_FORMAT_FILE_EXTENSION", 0},
    {"VOB_FORMAT_FILE_EXTENSION", 0},
    {"kMaxVideoTracks", 0},
    {"AUTOMATION_MODES", 0},
    {"INDIVIDUAL_AUTO_MODES", 0},
    {"AUTOMATION_PANEL", 0},
    {"AUTOMATION_VIRGIN_AREAS", 0},
    {"AUTOMATION_FILL_METHODS", 0},
    {"AUTOMATION_PUNCH_LOG", 0},
    {"AUTOMATION_PREVIEW", 0},
    {"AUTOMATION_JOIN", 0},
    {"AUTOMATION_GLOBAL_SNAPSHOT", 0},
    {"AUTOMATION_PASSES", 0},
    {"kFeatureAutomationMaxItemsInParamMenu", 0},
    {"TRACKMIXER_EXTENDED", 0},
    {"TRACKMIXER_EXTRA", 0},
    {EditionKey::kSupportedMixerWindows, 0},
    {EditionKey::kTrackMixerInputs, 0},
    {"INSERT_CHAIN_PRESETS", 0},
    {"MIXER_WAVEFORMS", 0},
    {"TRANSPORT_FILMRATES", 0},
    {"USER_FRAMERATE", 0},
    {EditionKey::kHdtvFrameRates, 0},
    {"TIMEBASE", 0},
    {"HOLLOWGATE", 0},
    {"RECORD_STACKED_MODE", 0},
    {"JAM_SYNC", 0},
    {"MMC_NONE", 0},
    {"MMC_SLAVE", 0},
    {"MMC_DEVICE_PANEL", 0},
    {"PLUX_SENDS_IN_FXCHANNEL", 0},
    {"PLUX_SENDS_IN_OUTCHANNEL", 0},
    {"PLUX_USE_MIXCONVERTER", 0},
    {EditionKey::kUseExternalFx, 0},
    {EditionKey::kUsePlx3ExternalFx, 0},
    {EditionKey::kUseLinkedPanner, 0},
    {"PLUX_PULLUP_PULLDOWN", 0},
    {"PLUX_DIRECT_ROUTING", 0},
    {EditionKey::kSurround, 0},
    {EditionKey::kSurroundSixChannelMax, 0},
    {"SURROUNDPAN_MENU", 0},
    {EditionKey::kOnlyStereoBalance, 0},
    {"ONLY_ONE_SURROUNDPANNER_WINDOW", 1},
    {EditionKey::kAllowNewSurroundPanner, 1},
    {EditionKey::kAllowSurroundPanForNToN, 0},
    {"ALLOW_MATRIX_DECODER_PLUG", 0},
    {EditionKey::kAllowMixConverterPlug, 0},
    {"ALLOW_MIXCONVERTER_EDITOR", 0},
    {"ALLOW_PLUGIN_SIDECHAIN", 0},
    {"ALLOW_FREE_ROUTING", 0},
    {"ALLOW_REPLICATION_VALUE_FORSELECTED", 0},
    {"RECORDING_FROM_BUSES", 0},
    {EditionKey::kMaxAudioChannels, -1},
    {EditionKey::kMaxRewireChannels, 0},
    {EditionKey::kMaxGroupChannels, 0},
    {EditionKey::kMaxFxChannels, 0},
    {EditionKey::kMaxSynthChannels, 0},
    {"kMaxHalyxInputPins", 256},
    {"kMaxHalyxOutputPins", 256},
    {EditionKey::kNumInsertsFx, 8},
    {EditionKey::kNumPreInsertsFx, 6},
    {"kEqPosition", 6},
    {EditionKey::kNumMasterInsertsFx, 8},
    {EditionKey::kNumMasterPreInsertsFx, 6},
    {"kMasterEqPosition", 6},
    {EditionKey::kNumSendsSlotFx, 8},
    {"kNumDirectRoutingSlots", 0},
    {EditionKey::kNumSynthFx, 0},
    {EditionKey::kDefaultSendLevel, std::bit_cast<float>(uint32(0x3E809BB7))},
    {EditionKey::kUseControlRoom, 0},
    {"PLUX_USE_MIXCONVERTER_UI", 0},
    {"kMaxMarkerTracks", 1},
    {"MA_POST_FEATURES", 0},
    {"CW_TAG_EDITOR", 0},
    {"CW_MONITOR_VOLUMES", 0},
    {"CW_DETAIL_SEARCH", 0},
    {"CW_MINI_BROWSER", 0},
};

// Computed from the array, so added or removed rows are counted without further edits. It must
// stay below the definition, because sizeof needs the array's length, which the initialiser sets.
const int32 EditionStore::kProductTableCount = int32(sizeof(kProductTable) / sizeof(kProductTable[0]));
