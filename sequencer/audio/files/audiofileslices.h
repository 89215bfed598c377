// The slice list of an audio file (`PAudioSlices`: the cut points of rhythmic material with its
// tempo), read from and written to the file's media attributes.
//
// The file keeps "AudioREXSliceList", a list of attribute sets, one per slice, with
// "AudioMarkerStart" (the position), "AudioMarkerEnd" (the second value) and
// "AudioMarkerRefTime" (the PPQ position), all floats, beside "MusicalTempo" (float) and
// "MusicalPPQBase" (integer). Values that do not fit a frame position are clamped; values
// that are no number count as 0. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class AudioFile;
class PAudioSlices;

// The keys of a slice's PPQ position and of the file's PPQ base.
inline constexpr const char8* kSliceRefTimeKey = "AudioMarkerRefTime";
inline constexpr const char8* kSlicePPQBaseKey = "MusicalPPQBase";

// A new slice list (one reference for the caller) from the file's attributes; null when the file
// holds no slice list or an empty one.
PAudioSlices* readSlicesFromFile(AudioFile& file);
// Replaces the file's slice list, tempo and PPQ base with those of slices; true.
bool writeSlicesToFile(AudioFile& file, const PAudioSlices& slices);
