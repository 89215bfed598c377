// Split-file suffixes named after the speakers of the speaker table.
#include "sequencer/audio/files/audiofilesuffix.h"

#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioFileSuffixTest, namesTheSuffixAfterTheSpeaker) {
    struct Case {
        const char* name;
        int32 type; // kUndefined - 1: no speaker
        // Counts from 0, while the suffix shows it from 1 and padded to two digits: channel 1
        // becomes "02".
        int32 channel;
        int32 pattern;
        const char16* expected;
    } cases[] = {
        {"left, short", ASpeakerProperty::kLeft, 0, 0, u"_L"},
        {"right, long", ASpeakerProperty::kRight, 1, 2, u" - 02 (Right)"},
        {"numbered speaker", -3, 2, 2, u" - 03 (Speaker 3)"},
        {"numbered speaker, short", -3, 2, 3, u".S3"},
        {"no speaker", ASpeakerProperty::kUndefined - 1, 4, 0, u"_05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a speaker the suffix falls back to the channel number: channel 4 under pattern 0
        // gives "_05", where a left speaker gives "_L". A negative type such as -3 names a
        // numbered speaker, "Speaker 3" or "S3".
        ASpeakerProperty* speaker =
            c.type == ASpeakerProperty::kUndefined - 1 ? nullptr : new ASpeakerProperty(c.type);
        String out;
        EXPECT_TRUE(buildChannelSuffix(out, speaker, c.channel, c.pattern));
        EXPECT_EQ(out, String(c.expected));
        if (speaker) speaker->release();
    }
}

} // namespace
