// Slice lists kept in an audio file's media attributes: written and read back, missing or empty
// lists, and values that are integers, no numbers or out of range.
#include "sequencer/audio/files/audiofileslices.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/media/pattributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Writes two slices and reads them back into a separate object, so an equal result must have
// travelled through the file's attributes. The second slice carries the checks because all three
// of its fields are non-zero.
TEST(AudioFileSlicesTest, aWrittenSliceListReadsBack) {
    auto* file = new AudioFile;
    PAudioSlices slices;
    slices.tempo = 97.5;
    slices.ppqBase = 480;
    slices.slices.push_back({0, 1200, 0.0});
    slices.slices.push_back({1200, 4800, 240.0});
    ASSERT_TRUE(writeSlicesToFile(*file, slices));

    PAudioSlices* read = readSlicesFromFile(*file);
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->tempo, 97.5);
    EXPECT_EQ(read->ppqBase, 480);
    ASSERT_EQ(read->slices.size(), 2u);
    EXPECT_EQ(read->slices[1].position, 1200);
    EXPECT_EQ(read->slices[1].second, 4800);
    EXPECT_DOUBLE_EQ(read->slices[1].ppq, 240.0);
    // The list that was read back is the caller's to release, apart from the file it came from.
    read->release();
    file->release();
}

TEST(AudioFileSlicesTest, noListOrAnEmptyOneGivesNoSlices) {
    auto* file = new AudioFile;
    EXPECT_EQ(readSlicesFromFile(*file), nullptr);
    // Writing an empty list succeeds, yet it reads back as null just like a file that never had
    // one, so a caller cannot tell the two apart and must be ready for null in both cases.
    ASSERT_TRUE(writeSlicesToFile(*file, PAudioSlices()));
    EXPECT_EQ(readSlicesFromFile(*file), nullptr);
    file->release();
}

TEST(AudioFileSlicesTest, readsEveryValueAsAFloatAndKeepsPositionsInRange) {
    struct Case {
        const char* name;
        FTaggedValue start;
        // The expected position drops the fraction (301.75 gives 301), clamps values beyond 32
        // bits to the nearest limit and turns NaN and text into 0. Even the text "300" is not
        // parsed.
        int32 position;
    } cases[] = {
        {"integer", FTaggedValue(int64(300)), 300},
        {"float", FTaggedValue(301.75), 301},
        {"not a number", FTaggedValue(std::numeric_limits<double>::quiet_NaN()), 0},
        {"too large", FTaggedValue(1e30), std::numeric_limits<int32>::max()},
        {"too small", FTaggedValue(-1e30), std::numeric_limits<int32>::min()},
        {"text", FTaggedValue("300"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* file = new AudioFile;
        auto* list = new CmLinkedList;
        // With kOwning the list takes charge of the appended entry, which is why the test releases
        // the list but not the entry.
        list->setOwnership(CmContainer::kOwning);
        auto* entry = new TolMedia::PAttributes;
        entry->setAttribute(WaveFileHandler::kAudioMarkerStart, c.start, 0);
        list->append(entry);
        file->setObjectAttribute(PAudioSlices::kSliceListKey, list, false);
        // This gives up the test's own reference only. The read below still finds the list, since
        // the file's attribute holds it.
        list->release();
        // A tempo stored as an integer, and a PPQ base stored as a float, which does not count.
        file->setIntAttribute(WaveFileHandler::kMusicalTempo, 120, false);
        file->setFloatAttribute(kSlicePPQBaseKey, 960.0, false);

        PAudioSlices* read = readSlicesFromFile(*file);
        ASSERT_NE(read, nullptr);
        EXPECT_DOUBLE_EQ(read->tempo, 120.0);
        EXPECT_EQ(read->ppqBase, 0);
        ASSERT_EQ(read->slices.size(), 1u);
        EXPECT_EQ(read->slices[0].position, c.position);
        // The entry has a start attribute and nothing else, so the second value falls back to 0
        // instead of making the slice invalid.
        EXPECT_EQ(read->slices[0].second, 0);
        read->release();
        file->release();
    }
}

} // namespace
