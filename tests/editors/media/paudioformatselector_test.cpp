// The audio format selector: what each stored choice shows and gives back, "unchanged" first in
// every list, and the file types in the order given.
#include "sequencer/editors/media/paudioformatselector.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

namespace {

// Two file types and the list that offers them. The list is given the addresses of the members,
// and the selector returns those same addresses, so this object has to outlive the selectors made
// from it. Members are destroyed in reverse order, so the list goes before the types it points to.
struct FormatSelectorTypes {
    FormatSelectorTypes()
        : wave(u"Wave File", u"WAVE", u"wav"), broadcast(u"Broadcast Wave File", u"BWF ", u"bwf") {
        // The order of adding fixes the entry numbers: 0 is the wave type and 1 the broadcast
        // type.
        list.add(&wave);
        list.add(&broadcast);
    }
    FFileType wave;
    FFileType broadcast;
    CmLinkedList list;
};

// Channel and type choices go in as zero-based entries, bits and rate as real values, and -1 means
// unchanged for all four. The caller owns the selector and has to release it.
PAudioFormatSelector* makeFormatSelector(const CmContainer* types, int32 channelEntry, int32 bits,
                                         double rate, int32 typeEntry) {
    return new PAudioFormatSelector(URect(FRect(0, 0, 300, 100)), -1, channelEntry, bits, rate, types,
                                    typeEntry);
}

} // namespace

TEST(PAudioFormatSelector, storedChoicesComeBackAsTheyWereChosen) {
    FormatSelectorTypes types;
    struct Case {
        const char* name;
        int32 channelEntry, bits;
        double rate;
        int32 typeEntry;
        // What the selector gives back.
        int32 channels, depth, sampleFormat;
        double sampleRate;
        const FFileType* type;
    };
    // "Unchanged" goes in as -1 but comes back as 0 channels, 0 bits, rate 0.0, sample format -1
    // and no type. A channel entry is one less than the count: entry 1 gives 2 channels. Sample
    // format is 1 for the integer depths and 2 for 32 bit float.
    const Case cases[] = {
        {"all unchanged", -1, -1, -1.0, -1, 0, 0, -1, 0.0, nullptr},
        {"mono 16 bit at 44100 as Wave", 0, 16, 44100.0, 0, 1, 16, 1, 44100.0, &types.wave},
        {"stereo 32 bit float broadcast", 1, 32, 96000.0, 1, 2, 32, 2, 96000.0, &types.broadcast},
        {"24 bit integer", -1, 24, -1.0, -1, 0, 24, 1, 0.0, nullptr},
        // Values no list offers show "unchanged".
        {"not offered", 7, 12, 44099.5, 9, 0, 0, -1, 0.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAudioFormatSelector* selector =
            makeFormatSelector(&types.list, c.channelEntry, c.bits, c.rate, c.typeEntry);
        EXPECT_EQ(selector->getChannels(), c.channels);
        EXPECT_EQ(selector->hasChannels(), c.channels > 0);
        EXPECT_EQ(selector->getBitDepth(), c.depth);
        EXPECT_EQ(selector->hasBitDepth(), c.depth > 0);
        EXPECT_EQ(selector->getSampleFormat(), c.sampleFormat);
        EXPECT_EQ(selector->getSampleRate(), c.sampleRate);
        EXPECT_EQ(selector->getFileType(), c.type);
        // Every row is valid, even the one whose values are not offered, because those fall back
        // to "unchanged".
        EXPECT_TRUE(selector->isValid());
        // A selector made from what this one gives back shows the same.
        PAudioFormatSelector* again =
            makeFormatSelector(&types.list, selector->getChannelEntry(), selector->getBitDepth(),
                               selector->getSampleRate(), selector->getFileTypeEntry());
        // An unchanged depth or rate now went in as 0 instead of -1, so both have to select the
        // "unchanged" entry.
        EXPECT_EQ(again->getChannels(), c.channels);
        EXPECT_EQ(again->getBitDepth(), c.depth);
        EXPECT_EQ(again->getSampleRate(), c.sampleRate);
        EXPECT_EQ(again->getFileType(), c.type);
        again->release();
        selector->release();
    }
}

TEST(PAudioFormatSelector, everyListStartsWithUnchanged) {
    FormatSelectorTypes types;
    PAudioFormatSelector* selector = makeFormatSelector(&types.list, -1, -1, -1, -1);
    for (UStringListValue* value : {selector->getFileTypeValue(), selector->getChannelValue(),
                                    selector->getBitDepthValue(), selector->getSampleRateValue()}) {
        // "Unchanged" plus at least one real choice; this also stops the test before it reads from
        // an empty list.
        ASSERT_GE(value->countStrings(), 2);
        EXPECT_EQ(String(value->getString(0)), String(PAudioFormatSelector::kUnchanged));
    }
    // "Unchanged" takes index 0, so list positions run one ahead of the type entries: entry 0 is
    // found at index 1.
    EXPECT_EQ(String(selector->getFileTypeValue()->getString(1)), String(u"Wave File"));
    EXPECT_EQ(String(selector->getFileTypeValue()->getString(2)), String(u"Broadcast Wave File"));
    EXPECT_EQ(String(selector->getBitDepthValue()->getString(4)), String(u"32 Bit Float"));
    // A choice made in a menu is what the selector gives.
    selector->getSampleRateValue()->setValue(3);
    // Index 3 counts "unchanged" as 0, so 44100 is the third real rate.
    EXPECT_EQ(selector->getSampleRate(), 44100.0);
    selector->getFileTypeValue()->setValue(2);
    // Index 2 is type entry 1, and the result is the very object that was added, not a copy of it.
    EXPECT_EQ(selector->getFileType(), &types.broadcast);
    selector->release();

    PAudioFormatSelector* withoutTypes = makeFormatSelector(nullptr, -1, -1, -1, 0);
    // Without a container the list holds "unchanged" alone, so the requested entry 0 has nothing
    // to select and no type comes back.
    EXPECT_EQ(withoutTypes->getFileTypeValue()->countStrings(), 1);
    EXPECT_EQ(withoutTypes->getFileType(), nullptr);
    withoutTypes->release();
}
