// Seeded byte flips, cuts and copies of a stored media attribute set (numbers, texts of both
// widths, a nested set, a deleted marker): whatever loads keeps its entries sorted by ID with
// each ID once, so that lookups find them, and a set that loads stores and loads back
// equal but for its transient entries.
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using TolMedia::PAttributes;

namespace {

std::string storedSet() {
    auto* set = new PAttributes;
    set->setAttribute("Int", FTaggedValue(int64(123456789012)), 2);
    set->setAttribute("Float", FTaggedValue(44100.0), 2);
    set->setAttribute("Wide", FTaggedValue(u"Take \u00e9"), 0x40);
    set->setAttribute("Narrow", FTaggedValue("ABC"), 6);
    auto* inner = new PAttributes;
    inner->setAttribute("ChannelType", FTaggedValue(int64(2)), 0);
    set->setAttribute("Object", FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(inner))), 2);
    set->setAttribute("Gone", FTaggedValue(int64(1)), 1);
    set->removeAttribute("Gone");
    for (const char8* id : {"Zeta", "Alpha", "Mid"}) set->setAttribute(id, FTaggedValue(int64(1)), 0);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(set->save(writer));
    }
    set->release();
    return streamBytes(stream);
}

void expectSortedAndFound(PAttributes& set) {
    for (int32 i = 0; i + 1 < set.countAttributes(); i++)
        EXPECT_LT(std::strcmp(set.getAttributeID(i), set.getAttributeID(i + 1)), 0);
    for (int32 i = 0; i < set.countAttributes(); i++) {
        int32 flags = 0;
        EXPECT_EQ(set.getAttributeFlags(set.getAttributeID(i), flags), kResultOk) << set.getAttributeID(i);
    }
}

void load(const std::string& bytes) {
    FMemoryStream input;
    fillStream(input, bytes);
    auto* loaded = new PAttributes;
    bool accepted = false;
    {
        CmBinaryArchive reader(&input, false);
        accepted = loaded->load(reader);
    }
    expectSortedAndFound(*loaded);
    if (accepted) {
        FMemoryStream copy;
        {
            CmBinaryArchive writer(&copy, true);
            EXPECT_TRUE(loaded->save(writer));
        }
        copy.rewind();
        auto* again = new PAttributes;
        {
            CmBinaryArchive reader(&copy, false);
            EXPECT_TRUE(again->load(reader));
        }
        // Transient entries (a damaged flag may make one) are never stored; the rest come back
        // with their flags.
        std::vector<std::pair<std::string, int32>> stored, back;
        for (int32 i = 0; i < loaded->countAttributes(); i++) {
            int32 flags = 0;
            loaded->getAttributeFlags(loaded->getAttributeID(i), flags);
            if (!(flags & IMediaAttributes::kTransient))
                stored.emplace_back(loaded->getAttributeID(i), flags);
        }
        for (int32 i = 0; i < again->countAttributes(); i++) {
            int32 flags = 0;
            again->getAttributeFlags(again->getAttributeID(i), flags);
            back.emplace_back(again->getAttributeID(i), flags);
        }
        EXPECT_EQ(back, stored);
        again->release();
    }
    loaded->release();
}

class PAttributesMutation : public ::testing::TestWithParam<uint32_t> {};

TEST_P(PAttributesMutation, loadedSetsStaySortedAndRoundTrip) {
    MutationPlan plan;
    plan.seed = GetParam();
    plan.mutants = 5000;
    plan.cutsAndCopies = true;
    checkEachMutant(storedSet(), {}, plan, [&](const std::string& bytes) { load(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Seeds, PAttributesMutation, ::testing::Values(1u, 2u, 3u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

} // namespace
