#include "sequencer/model/audio/maudiofilenames.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/umenu.h"

#include <string>

namespace AudioFileNames {

namespace {

const char16* const kPatterns[kPatternCount] = {u"_<SHORT>", u"_<NUM>", u" - <NUM> (<LONG>)", u".<SHORT>"};

// Replaces every placeholder, searching on after each replacement so that a name holding the
// placeholder itself is left as it is.
void replaceAll(std::u16string& text, const std::u16string& placeholder, const std::u16string& replacement) {
    size_t from = 0;
    while ((from = text.find(placeholder, from)) != std::u16string::npos) {
        text.replace(from, placeholder.size(), replacement);
        from += replacement.size();
    }
}

std::u16string widen(const String& text) {
    const char16* wide = text.text16();
    return wide ? std::u16string(wide) : std::u16string();
}

} // namespace

bool buildChannelSuffix(String& out, const SpeakerNames* speaker, int32 channel, int32 pattern) {
    if (pattern < 0 || pattern >= kPatternCount) pattern = 0;
    std::u16string text = kPatterns[pattern];
    String number;
    number.printf("%02d", channel + 1);
    const std::u16string numberText = widen(number);
    const std::u16string shortText = speaker && speaker->shortName ? speaker->shortName : numberText;
    const std::u16string longText = speaker && speaker->longName ? speaker->longName : numberText;
    replaceAll(text, u"<SHORT>", speaker ? shortText : numberText);
    replaceAll(text, u"<LONG>", speaker ? longText : numberText);
    replaceAll(text, u"<NUM>", numberText);
    out = text.c_str();
    return true;
}

bool channelSuffixMenuText(int32 pattern, String& out) {
    if (pattern < 0 || pattern >= kPatternCount) return false;
    const SpeakerNames left = {u"L", u"Left"};
    String suffix;
    buildChannelSuffix(suffix, &left, 0, pattern);
    String text;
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
        menu->addItem(text, pattern, nullptr);
    }
    return menu;
}

} // namespace AudioFileNames
