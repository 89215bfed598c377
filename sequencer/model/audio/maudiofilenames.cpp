/*
 * Builds the channel part of a file name by filling the placeholders of a fixed pattern, and
 * offers the patterns in a menu whose items show a sample name made by the same builder, so menu
 * and files cannot drift apart.
 */
#include "sequencer/model/audio/maudiofilenames.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/menus/umenu.h"

namespace AudioFileNames {

namespace {

const char16* const kPatterns[kPatternCount] = {u"_<SHORT>", u"_<NUM>", u" - <NUM> (<LONG>)", u".<SHORT>"};

} // namespace

bool buildChannelSuffix(String& out, const SpeakerNames* speaker, int32 channel, int32 pattern) {
    if (pattern < 0 || pattern >= kPatternCount) pattern = 0;
    String number;
    number.printf("%02d", channel + 1);
    const char16* numberText = number.text16();
    const char16* shortText = speaker && speaker->shortName ? speaker->shortName : numberText;
    const char16* longText = speaker && speaker->longName ? speaker->longName : numberText;
    // Each search resumes after the replacement, so that a name holding a placeholder itself is
    // left as it is.
    String text(kPatterns[pattern]);
    // Channel 0 with the left speaker and pattern 2 gives " - 01 (Left)", and without a speaker "
    // - 01 (01)".
    text.replaceText(u"<SHORT>", shortText, true);
    text.replaceText(u"<LONG>", longText, true);
    text.replaceText(u"<NUM>", numberText, true);
    out = text;
    return true;
}

bool channelSuffixMenuText(int32 pattern, String& out) {
    // Refused rather than taken as pattern 0, and out keeps its content.
    if (pattern < 0 || pattern >= kPatternCount) return false;
    const SpeakerNames left = {u"L", u"Left"};
    String suffix;
    buildChannelSuffix(suffix, &left, 0, pattern);
    String text;
    // Shown numbers start at 1: pattern 0 reads 1 : "audio_L.wav".
    text.printf("%d : ", pattern + 1);
    text.append(u"\"audio");
    text.append(suffix);
    text.append(u".wav\"");
    out = text;
    return true;
}

UMenu* createChannelSuffixMenu() {
    auto* menu = new UMenu(String(), 0);
    for (int32 pattern = 0; pattern < kPatternCount; pattern++) {
        String text;
        channelSuffixMenuText(pattern, text);
        // The tag is the index from 0, not the shown number, so it can go to buildChannelSuffix
        // unchanged.
        menu->addItem(text, pattern, nullptr);
    }
    return menu;
}

} // namespace AudioFileNames
