// The suffix of one channel's file when a multichannel export is split into mono files, named
// after the channel's speaker as the speaker table gives its names (`AudioFileNames` builds the
// text from the pattern).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ASpeakerProperty;
class String;

// Fills out with the suffix of the channel for the pattern (0 to 3; others are taken as 0).
// speaker may be null: every placeholder then becomes the channel number. Always true.
bool buildChannelSuffix(String& out, const ASpeakerProperty* speaker, int32 channel, int32 pattern);
