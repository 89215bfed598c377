// Names of the mono files of a multichannel export that is split into one file per channel: the
// suffix that tells the files apart and the menu from which the user picks its pattern.
//
// Patterns (index: text): 0 "_<SHORT>", 1 "_<NUM>", 2 " - <NUM> (<LONG>)", 3 ".<SHORT>". The
// placeholders are replaced in the order "<SHORT>" (the speaker's short name, such as L),
// "<LONG>" (its long name, such as Left) and "<NUM>" (the channel number, index + 1, with two
// digits at least); without a speaker every placeholder becomes the channel number. The speaker's
// names come from the caller (the speaker table lies in the audio layer).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;
class UMenu;

namespace AudioFileNames {

constexpr int32 kPatternCount = 4;

// A speaker's names as the suffix shows them.
struct SpeakerNames {
    const char16* shortName;
    const char16* longName;
};

// Fills out with the suffix of one channel; a pattern above 3 (or below 0) is taken as 0.
// speaker may be null. Always true.
bool buildChannelSuffix(String& out, const SpeakerNames* speaker, int32 channel, int32 pattern);
// The text of the menu item of a pattern: its number, ": " and, in double quotes, the file name
// "audio" + the pattern's suffix for the left speaker + ".wav". False for a pattern above 3.
bool channelSuffixMenuText(int32 pattern, String& out);
// A menu (no title, tag 0) with one item per pattern, tagged with its index; the caller owns it.
UMenu* createChannelSuffixMenu();

} // namespace AudioFileNames
