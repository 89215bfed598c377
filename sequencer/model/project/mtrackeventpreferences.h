// The track events' preference and the settings clean-up that comes with it:
//
// - "Sync Project and Mixer Selection" (defaults group "Edit", key "Mixer Selection Follows
//   Project", filed as "Edit Follow" on the page "Editing/Project & Mixer", default on): selection
//   changes of tracks and mixer channels are mirrored (`MTrackEvent::isSyncProjectAndMixerSelection`);
// - the obsolete entry "Enable Record on Select Track" of the defaults group "Record" is removed
//   once the defaults file has been read.
//
// The track event's start-up procedure ("MTrackEvent", level 50) files the preference when the
// preference manager exists. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace TrackEventPreferences {

// The page and the defaults groups "Edit" and "Record" are shared: the audio tracks' record on
// selection and the application's stored edit mode are kept under these names too.
inline constexpr const char16* kProjectMixerPage = u"Editing/Project & Mixer";
inline constexpr const char8* kSyncSelectionName = "Edit Follow";
inline constexpr const char8* kEditSection = "Edit";
inline constexpr const char8* kSyncSelectionKey = "Mixer Selection Follows Project";
inline constexpr const char8* kRecordSection = "Record";
inline constexpr const char8* kObsoleteRecordOnSelectKey = "Enable Record on Select Track";

// The program flag behind `MTrackEvent::isSyncProjectAndMixerSelection`.
bool& syncSelectionFlag();

// Files the preference with the process's preference manager; nothing without one, and nothing
// when it is filed already.
void registerPreferences();

// Removes the obsolete record entry from the defaults when the preference manager exists; always
// true (the defaults' after-load callback).
bool removeObsoleteEntries();

} // namespace TrackEventPreferences
