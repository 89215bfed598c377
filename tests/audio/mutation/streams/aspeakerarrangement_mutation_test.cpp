// Seeded byte flips and size edits of stored speaker arrangements, in the binary form and in the
// attribute form inside a stored attribute tree, read under the three editions (no surround,
// surround of at most six channels, full surround): whatever the damage, the arrangement keeps
// within the edition's limits and the binary read never holds more speakers than the input has
// room for; an accepted arrangement stores and reads back the same speakers in both forms.
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/edition/limitationreports.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"
#include "tests/support/speakertypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string binaryForm(ASpeakerArrangement& arrangement) {
    FMemoryStream stream;
    CmBinaryArchive writer(&stream, true);
    EXPECT_TRUE(arrangement.save(writer));
    return streamBytes(stream);
}

std::string attributeForm(ASpeakerArrangement& arrangement) {
    auto* tree = new FAttributes;
    arrangement.storeAttributes(*tree);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(tree->save(writer));
    }
    tree->release();
    return streamBytes(stream);
}

// Stores the arrangement in both forms and reads each back into a new one.
void expectArrangementRoundTrip(ASpeakerArrangement& arrangement) {
    FMemoryStream copy;
    fillStream(copy, binaryForm(arrangement));
    ASpeakerArrangement back;
    CmBinaryArchive reader(&copy, false);
    EXPECT_TRUE(back.load(reader));
    EXPECT_EQ(speakerTypesOf(back), speakerTypesOf(arrangement));

    auto* tree = new FAttributes;
    arrangement.storeAttributes(*tree);
    ASpeakerArrangement restored;
    EXPECT_TRUE(restored.restoreAttributes(*tree));
    EXPECT_EQ(speakerTypesOf(restored), speakerTypesOf(arrangement));
    tree->release();
}

enum class Edition { kNoSurround, kSixChannels, kSurround };

struct Run {
    Edition edition;
    bool attributeForm;
};

class ASpeakerArrangementMutation : public ::testing::TestWithParam<Run> {
protected:
    void SetUp() override {
        EditionStore::clear();
        if (GetParam().edition != Edition::kNoSurround) {
            const float sixMax = GetParam().edition == Edition::kSixChannels ? 1.0f : 0.0f;
            const EditionRow table[] = {{EditionKey::kSurround, 1},
                                        {EditionKey::kSurroundSixChannelMax, sixMax}};
            EditionStore::loadEditionTable(table, 2);
        }
        LimitationReports::clear();
        LimitationReports::setCollecting(true);
    }
    void TearDown() override {
        LimitationReports::clear();
        EditionStore::clear();
    }

    int32 speakerLimit() const {
        switch (GetParam().edition) {
        case Edition::kNoSurround:
            return 2;
        case Edition::kSixChannels:
            return 6;
        default:
            return INT32_MAX;
        }
    }

    void read(const std::string& bytes) {
        FMemoryStream input;
        fillStream(input, bytes);
        ASpeakerArrangement arrangement(ASpeakerArrangement::kStereo);
        bool accepted = false;
        {
            CmBinaryArchive reader(&input, false);
            if (GetParam().attributeForm) {
                auto* tree = new FAttributes;
                if (tree->load(reader)) accepted = arrangement.restoreAttributes(*tree);
                tree->release();
            } else {
                accepted = arrangement.load(reader);
                // The count, then four bytes a speaker.
                EXPECT_LE(size_t(arrangement.getSpeakerCount()) * 4 + 4, std::max<size_t>(bytes.size(), 4));
            }
        }
        EXPECT_LE(arrangement.getSpeakerCount(), speakerLimit());
        if (accepted) expectArrangementRoundTrip(arrangement);
    }
};

std::string nameOf(const ::testing::TestParamInfo<Run>& info) {
    static const char* const editions[] = {"noSurround", "sixChannels", "surround"};
    return std::string(info.param.attributeForm ? "attributes_" : "binary_") +
           editions[int(info.param.edition)];
}

TEST_P(ASpeakerArrangementMutation, damagedArrangementsKeepTheLimitsAndAcceptedOnesRoundTrip) {
    ASpeakerArrangement source(ASpeakerArrangement::k71Cine);
    const std::string fixture = GetParam().attributeForm ? attributeForm(source) : binaryForm(source);
    // The binary form's speaker count leads it.
    const std::vector<SizeField> sizes =
        GetParam().attributeForm ? std::vector<SizeField>{} : std::vector<SizeField>{{0, 4, false}};
    MutationPlan plan;
    plan.seed = 7 + uint32_t(GetParam().edition) * 2 + (GetParam().attributeForm ? 1 : 0);
    plan.mutants = 5000;
    checkEachMutant(fixture, sizes, plan, [&](const std::string& bytes) { read(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Forms, ASpeakerArrangementMutation,
                         ::testing::Values(Run{Edition::kNoSurround, false},
                                           Run{Edition::kSixChannels, false}, Run{Edition::kSurround, false},
                                           Run{Edition::kNoSurround, true}, Run{Edition::kSixChannels, true},
                                           Run{Edition::kSurround, true}),
                         nameOf);

} // namespace
