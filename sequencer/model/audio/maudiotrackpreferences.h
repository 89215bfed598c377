// The three preferences of audio tracks and the program flags they keep:
//
// - "Create Audio Images During Record" ("Audio Record" / "Create Images During Record", page
//   "Record/Audio"): the recorder builds a take's waveform overview while it records;
// - "Treat Muted Audio Events like Deleted" ("Audio" / "Play Muted Events as if Deleted", page
//   "Editing/Audio", an integer that is on above 0): the play-slice collector treats muted events
//   as absent; a change rebuilds the play data of every audio track of the open projects;
// - "Enable Record on Selected Audio Track" ("Record" / "Enable Record on Select Audio Track",
//   page "Editing/Project & Mixer"): what every audio track event reports as record on selection.
//
// The audio track's start-up procedure files them when the preference manager exists. Main
// thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/model/project/mtrackeventpreferences.h"

namespace AudioTrackPreferences {

// The preference pages, and the settings sections and keys of the images and record-on-selection
// switches (the page "Editing/Project & Mixer" and the section "Record" are the track events');
// the muted-events entry is stored under MAudioEvent's section and key. The recorder's own entries
// share the page and section "Record/Audio" / "Audio Record".
inline constexpr const char16* kRecordAudioPage = u"Record/Audio";
inline constexpr const char16* kEditingAudioPage = u"Editing/Audio";
using TrackEventPreferences::kProjectMixerPage;
inline constexpr const char8* kAudioRecordSection = "Audio Record";
inline constexpr const char8* kImagesKey = "Create Images During Record";
using TrackEventPreferences::kRecordSection;
inline constexpr const char8* kRecordOnSelectionKey = "Enable Record on Select Audio Track";

bool createImagesDuringRecord();
// Sets the images switch as the preference does.
void setCreateImagesDuringRecord(bool on);
bool playMutedAsDeleted();
bool recordOnSelection();
// Sets the muted-events flag as the preference does: a change rebuilds the audio tracks' play
// data. Answers whether the flag changed.
bool setPlayMutedAsDeleted(bool on);

// Files the three preferences with the process's preference manager; nothing without one, and
// nothing for those already filed.
void registerPreferences();

} // namespace AudioTrackPreferences
