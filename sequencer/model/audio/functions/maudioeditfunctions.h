// The audio edit functions that `MAudioEditMethods` runs on a viewer's events. Each takes the
// viewer, the action that invoked it and a check-only flag: checking, it changes nothing and
// answers whether it could run; otherwise it builds its commands in one `MCommandBuilder` and
// commits them through the action as one undo step titled with the function's name.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class GAction;
class IEditViewer;

namespace AudioEditFunctions {

// The commit titles (translated when committed); "Apply Fade Curve" commits under the action's.
inline constexpr const char16* kFadeInToCursorTitle = u"Fade In to Cursor";
inline constexpr const char16* kFadeOutToCursorTitle = u"Fade Out to Cursor";
inline constexpr const char16* kRemoveFadesTitle = u"Remove Fades";
inline constexpr const char16* kDeleteOverlapsTitle = u"Delete Overlaps";
inline constexpr const char16* kCloseGapsCrossfadeTitle = u"Close Gaps (Crossfade)";
inline constexpr const char16* kDetectSilenceTitle = u"Detect Silence";

// The attributes of the actions that carry their material.
inline constexpr const char8* kFadeOutAttribute = "Fade Out";
inline constexpr const char8* kFadeInAttribute = "Fade In";
inline constexpr const char8* kEventAttribute = "Event";
inline constexpr const char8* kCurveAttribute = "Curve";
inline constexpr const char8* kLengthAttribute = "Length";
inline constexpr const char8* kAudioEventAttribute = "AudioEvent";
inline constexpr const char8* kListRegionsAttribute = "ListRegions";
inline constexpr const char8* kAddAsEventsAttribute = "AddAsEvents";

// "Fade In to Cursor" (fadeIn) and "Fade Out to Cursor".
bool fadeToCursor(IEditViewer* viewer, GAction* action, bool checkOnly, bool fadeIn);
bool applyFadeCurve(IEditViewer* viewer, GAction* action, bool checkOnly);
// Steps the named value of the selected events through their multi-event controller (the value
// names are the audio event controller's fields).
bool stepEventValue(IEditViewer* viewer, GAction* action, bool checkOnly, const char8* name, int32 step);
bool removeFades(IEditViewer* viewer, GAction* action, bool checkOnly);
bool deleteOverlaps(IEditViewer* viewer, GAction* action, bool checkOnly);
bool closeGapsCrossfade(IEditViewer* viewer, GAction* action, bool checkOnly);
// "Strip Silence" and "Events+Regions from Detect Silence".
bool eventsFromDetectedSilence(IEditViewer* viewer, GAction* action, bool checkOnly);

} // namespace AudioEditFunctions
