// The upkeep of fades and crossfades after edits, and the operations that keep crossfade links
// right elsewhere.
//
// `checkFadeConstraints` runs after every edit action on the events of an audio container: it
// shortens fades that no longer fit their event, keeps symmetric crossfades as long as their
// overlap, moves crossfade links to the events that took the partners' places in the running edit
// (`ReplaceBatch::findReplacements`), and removes links whose events no longer overlap. Its
// corrections run as one macro that joins the edit's action, so one undo reverts the edit and its
// corrections together. Which fade wins when both no longer fit is kept on the action under
// "PreferFade" (2 crossfade edit: no fade is shortened; 1 the fade-out wins; 0, stored as -1, the
// fade-in wins) so that later checks of the same action agree.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmContainer;
class GAction;
class IEditViewer;
class MAudioEvent;
class MContext;
class MDataNode;

namespace AudioEditFunctions {

inline constexpr const char8* kPreferFadeAttribute = "PreferFade";
enum PreferredFade : int32 { kFadeInWins = 0, kFadeOutWins = 1, kCrossfadeEdit = 2 };
// Overlaps that differ from a fade by less than this (event units) leave it alone.
inline constexpr double kCrossfadeLengthTolerance = 0.0001;

// container: the node whose audio events are checked (null: the context's). Answers 1.
int32 checkFadeConstraints(MContext* context, GAction* action, MDataNode* container);
// The fades of the event's crossfade set to its overlap, directly.
void fitCrossfadeToOverlap(MContext* context, MAudioEvent* event);
// Copies whose sources were crossfaded are linked like their sources (events: the copies).
void relinkCopiedCrossfades(CmContainer* events);

} // namespace AudioEditFunctions
