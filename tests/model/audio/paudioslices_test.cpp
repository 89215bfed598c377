// Slice lists of clips in both stored forms, including cut and forged records.
#include "sequencer/model/audio/paudioslices.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

PAudioSlices* makeSlices() {
    auto* slices = new PAudioSlices(2);
    slices->tempo = 120.5;
    slices->ppqBase = 480;
    slices->slices.push_back({0, 1200, 0.0});
    slices->slices.push_back({1200, 4800, 240.0});
    return slices;
}

void expectSame(const PAudioSlices& a, const PAudioSlices& b) {
    EXPECT_DOUBLE_EQ(a.tempo, b.tempo);
    EXPECT_EQ(a.ppqBase, b.ppqBase);
    ASSERT_EQ(a.slices.size(), b.slices.size());
    for (size_t i = 0; i < a.slices.size(); i++) {
        EXPECT_EQ(a.slices[i].position, b.slices[i].position);
        EXPECT_EQ(a.slices[i].second, b.slices[i].second);
        EXPECT_DOUBLE_EQ(a.slices[i].ppq, b.slices[i].ppq);
    }
}

TEST(PAudioSlicesTest, isStoredUnderTheRegisteredNameAndTestedUnderItsOwn) {
    auto* slices = new PAudioSlices;
    EXPECT_STREQ(slices->getMetaClass()->getClassName(), "AiffRexData");
    EXPECT_TRUE(slices->isTypeOf("PAudioSlices"));
    EXPECT_TRUE(slices->isTypeOf("CmObject"));
    slices->release();
}

TEST(PAudioSlicesTest, theAttributeFormRoundTripsAndAppends) {
    auto* source = makeSlices();
    FAttributes tree;
    ASSERT_TRUE(source->storeAttributes(tree));
    auto* copy = new PAudioSlices;
    ASSERT_TRUE(copy->restoreAttributes(tree));
    expectSame(*source, *copy);

    // Restoring into a list that has slices appends.
    ASSERT_TRUE(copy->restoreAttributes(tree));
    EXPECT_EQ(copy->slices.size(), 4u);
    EXPECT_EQ(copy->slices[3].second, 4800);
    copy->release();
    source->release();
}

TEST(PAudioSlicesTest, theBinaryFormRoundTripsAndRefusesCutOrForgedRecords) {
    auto* source = makeSlices();
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(source->save(writer));
    }
    stream.rewind();
    {
        auto* copy = new PAudioSlices;
        CmBinaryArchive reader(&stream, false);
        EXPECT_TRUE(copy->load(reader));
        expectSame(*source, *copy);
        copy->release();
    }
    const int32 size = int32(stream.getSize());
    for (int32 cut = 0; cut < size; cut++) {
        SCOPED_TRACE(cut);
        FMemoryStream part(stream.getData(), cut);
        auto* copy = new PAudioSlices;
        CmBinaryArchive reader(&part, false);
        EXPECT_FALSE(copy->load(reader));
        copy->release();
    }
    // A count far beyond what the record holds, and a negative one.
    for (int32 forged : {0x7FFFFFFF, -1}) {
        SCOPED_TRACE(forged);
        std::string bytes(static_cast<const char*>(stream.getData()), size_t(size));
        std::memcpy(&bytes[12], &forged, 4);
        FMemoryStream part(bytes.data(), int32(bytes.size()));
        auto* copy = new PAudioSlices;
        CmBinaryArchive reader(&part, false);
        EXPECT_FALSE(copy->load(reader));
        copy->release();
    }
    source->release();
}

} // namespace
