// The replacement of an audio event by one event per region of its clip, as silence detection
// asks for it: each new event plays exactly its region's part of the clip and carries the
// region's name as its description. With a range, only the part of the event inside the range is
// cut up; the parts outside stay as events of their own.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class AudioEventCandidates;
class CmContainer;
class MCommandBuilder;
class MContext;
class MEvent;

// regions: `MRegionMarker`s (start and length in frames at the project's sample rate, from the
// clip's beginning; others are skipped). lane -1 keeps the pieces' lanes. Adds one split command
// to the builder when pieces were kept. True when the replacement was prepared or there was
// nothing to replace; false without regions or context, when the event or its track refuses
// changes, or when a split at a range edge fails.
bool replaceEventByRegions(const AudioEventCandidates* rangeFilter, MEvent* event, MContext* context,
                           MCommandBuilder& builder, CmContainer* regions, int32 lane);
