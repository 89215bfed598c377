// The edition configuration: the product's feature switches and limits as named numbers.
//
// One process-wide store, filled once at start-up from the product's fixed table and only read
// afterwards (from any thread). A name that is asked for but not in the store answers the
// not-found entry (the text "undefined") and is remembered in the list of missing names, which
// is kept under a lock because lookups may come from any thread. The application object offers
// the three operations by forwarding to this store.
#pragma once

#include "sequencer/base/values/ftaggedvalue.h"

#include <string>
#include <vector>

// One row of an edition table: a name and its value.
struct EditionRow {
    const char8* name;
    float value;
};

// The names of the edition's entries that the program's code asks for (the table holds them
// all).
struct EditionKey {
    // Switches, read with isEditionValueOff.
    static constexpr const char8* kHdtvFrameRates = "HDTV_FRAMERATES";
    static constexpr const char8* kUseControlRoom = "PLUX_USE_CONTROLROOM";
    static constexpr const char8* kUseLinkedPanner = "PLUX_USE_LINKED_PANNER";
    // The plug-in selection menus: which classes they hide and which entries they disable.
    static constexpr const char8* kAllowMixConverterPlug = "ALLOW_MIXCONVERTER_PLUG";
    static constexpr const char8* kAllowNewSurroundPanner = "ALLOW_NEW_PLX3_SURROUNDPANNER";
    static constexpr const char8* kAllowSurroundPanForNToN = "ALLOW_SURROUNDPAN_FOR_N_TO_N_ARR";
    static constexpr const char8* kUseExternalFx = "PLUX_USE_EXTERNALFX";
    static constexpr const char8* kUsePlx3ExternalFx = "PLUX_USE_PLX3_EXTERNALFX";
    static constexpr const char8* kScorePageView = "SCORE_PAGEVIEW";
    static constexpr const char8* kSurround = "SURROUND";
    static constexpr const char8* kSurroundSixChannelMax = "SURROUND_6CH_MAX";
    static constexpr const char8* kTrackMixerInputs = "TRACKMIXER_INPUTS";
    static constexpr const char8* kVirtualKeyboardDevice = "VIRTUAL_KEYBOARD_STUDIO_DEVICE";
    static constexpr const char8* kAppFeatureDrums = "kAppFeatureDrums";
    static constexpr const char8* kEditGroups = "EDIT_GROUPS";
    // Stereo panners are balance panners only (the dual and combined modes are not offered).
    static constexpr const char8* kOnlyStereoBalance = "ONLY_STEREO_BALANCE";
    // Numbers: counts and limits (a negative one means no limit) and levels.
    static constexpr const char8* kDefaultSendLevel = "kDefaultSendLevel";
    static constexpr const char8* kMaxSampleRate = "kMaxSampleRate";
    static constexpr const char8* kNumInsertsFx = "kNumInsertsFx";
    static constexpr const char8* kNumMasterInsertsFx = "kNumMasterInsertsFx";
    static constexpr const char8* kNumMasterPreInsertsFx = "kNumMasterPreInsertsFx";
    static constexpr const char8* kNumPreInsertsFx = "kNumPreInsertsFx";
    static constexpr const char8* kNumSendsSlotFx = "kNumSendsSlotFx";
    static constexpr const char8* kNumSynthFx = "kNumSynthFx";
    static constexpr const char8* kSupportedMixerWindows = "kSupportedMixerWindows";
    static constexpr const char8* kMaxAudioChannels = "kMaxAudioChannels";
    static constexpr const char8* kMaxGroupChannels = "kMaxGroupChannels";
    static constexpr const char8* kMaxFxChannels = "kMaxFxChannels";
    static constexpr const char8* kMaxRewireChannels = "kMaxRewireChannels";
    static constexpr const char8* kMaxSynthChannels = "kMaxSynthChannels";
};

class EditionStore {
public:
    using Row = EditionRow;

    static constexpr int32 kBucketCount = 40;

    // Adds each row whose name is not in the store yet, its float widened to a double; a name
    // that is present keeps its first value.
    static void loadEditionTable(const Row* table, int32 count);
    // True when the value is a number equal to 0, or not a number at all (also for a missing
    // name); a NaN gives false.
    static bool isEditionValueOff(const char8* name);
    // 0 with the value copied out; 1 for a missing name, leaving value unchanged.
    static int32 getEditionValue(const char8* name, FTaggedValue& value);

    // The names asked for that the store does not hold, each once, in the order first asked.
    static std::vector<std::string> getMissingNames();
    // Empties the store and the missing names (tests only).
    static void clear();

    // The product's own table and its row count.
    static const Row kProductTable[];
    static const int32 kProductTableCount;
};
