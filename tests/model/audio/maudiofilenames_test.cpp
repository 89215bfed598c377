// Suffixes of split export files and the texts of their menu.
#include "sequencer/model/audio/maudiofilenames.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <gtest/gtest.h>

namespace {

using AudioFileNames::SpeakerNames;

// The channel is counted from zero but printed from one with at least two digits, so 0 gives 01, 9
// gives 10 and 99 gives 100. Without a speaker the number stands in for the name too, which makes
// channel 1 in pattern 2 read " - 02 (02)". A pattern outside 0 to 3, such as 7 or -1, falls back
// to pattern 0 and still returns true.
TEST(AudioFileNamesTest, buildsTheSuffixOfEachPattern) {
    const SpeakerNames left = {u"L", u"Left"};
    const SpeakerNames odd = {u"<SHORT>", u"<NUM>"};
    struct Case {
        const SpeakerNames* speaker;
        int32 channel;
        int32 pattern;
        const char16* expected;
    } cases[] = {
        {&left, 0, 0, u"_L"},
        {&left, 0, 1, u"_01"},
        {&left, 0, 2, u" - 01 (Left)"},
        {&left, 0, 3, u".L"},
        {&left, 9, 1, u"_10"},
        {&left, 99, 1, u"_100"},
        {nullptr, 1, 0, u"_02"},
        {nullptr, 1, 2, u" - 02 (02)"},
        {&left, 0, 7, u"_L"},
        {&left, 0, -1, u"_L"},
        // A name that holds a placeholder is taken as it is.
        {&odd, 4, 0, u"_<SHORT>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.pattern);
        String out;
        EXPECT_TRUE(AudioFileNames::buildChannelSuffix(out, c.speaker, c.channel, c.pattern));
        EXPECT_EQ(out, String(c.expected));
    }
}

// Unlike the suffix builder, the menu text refuses an index past the last pattern: 4 returns false
// instead of falling back.
TEST(AudioFileNamesTest, theMenuShowsAnExampleFileNamePerPattern) {
    String text;
    ASSERT_TRUE(AudioFileNames::channelSuffixMenuText(0, text));
    EXPECT_EQ(text, String(u"1 : \"audio_L.wav\""));
    ASSERT_TRUE(AudioFileNames::channelSuffixMenuText(2, text));
    EXPECT_EQ(text, String(u"3 : \"audio - 01 (Left).wav\""));
    EXPECT_FALSE(AudioFileNames::channelSuffixMenuText(4, text));

    UMenu* menu = AudioFileNames::createChannelSuffixMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->countItems(), 4);
    for (int32 i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        UMenuItem* item = menu->getItem(i);
        ASSERT_NE(item, nullptr);
        // The tag equals the pattern index.
        EXPECT_EQ(item->getTag(), i);
        AudioFileNames::channelSuffixMenuText(i, text);
        EXPECT_EQ(String(item->getTitle()), text);
    }
    // The items came from getItem without a reference of their own to give back, so just the menu
    // is released.
    menu->release();
}

} // namespace
