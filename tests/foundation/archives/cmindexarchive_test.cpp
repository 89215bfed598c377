/*
 * Round-trips small object graphs and hand-made word sequences through a memory stream to pin how
 * the indexed archive writes an object in full once and by number afterwards. The item type
 * defined here is the payload: its save and load call back into the archive for the partner, so
 * one top-level call walks a whole chain. Classes and objects draw their numbers from one shared
 * count, in order of first appearance. Reading must follow the order of writing, because a number
 * means something only once the record it stands for has been met.
 */
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/findex.h"
#include "sequencer/foundation/archives/cmindexarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A value and an optional shared partner; save fails on request.
class IndexItem : public CmObject {
public:
    CMOBJECT_CLASS(IndexItem, CmObject)

    ~IndexItem() override {
        // The item owns one reference to its partner, so whoever sets the field must hand over or
        // add one.
        if (partner) partner->release();
    }
    bool save(CmArchive& archive) override {
        if (failSave) return false;
        archive.getStream()->writeInt32(value);
        // The value goes before the partner, and load must read in that order. This call re-enters
        // save for the partner, so chains are written depth first.
        return archive.writeObject(partner, true);
    }
    bool load(CmArchive& archive) override {
        if (!archive.getStream()->readInt32(value)) return false;
        CmObject* read = archive.readObject("IndexItem", true);
        partner = static_cast<IndexItem*>(read);
        // A null partner is legal, so a null result from readObject cannot signal failure; the
        // status decides. The pointer is stored before this check, so the destructor releases
        // whatever was read.
        return archive.getStatus() == 0;
    }

    int32 value = 0;
    IndexItem* partner = nullptr;
    bool failSave = false;
};

CMOBJECT_REGISTER(IndexItem, CmObject, 2)

std::vector<int32> wordsOf(FMemoryStream& stream) {
    // Whole words only: the division drops up to three trailing bytes.
    std::vector<int32> words(size_t(stream.getSize() / 4));
    std::memcpy(words.data(), stream.getData(), words.size() * 4);
    return words;
}

} // namespace

TEST(CmIndexArchive, writesClassAndObjectOnceThenTheirNumbers) {
    auto* shared = new IndexItem;
    shared->value = 7;
    auto* first = new IndexItem;
    first->partner = shared;
    // Two owners now hold this object, the test and the first item, and both release it at the
    // end.
    shared->addRef();
    FMemoryStream stream;
    {
        CmIndexArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(first, true));
        ASSERT_TRUE(writer.writeObject(shared, true));
        EXPECT_EQ(writer.numberOf(&IndexItem::metaClass), 1);
        // The outer item is numbered before its contents are written, which is why it gets 2 and
        // its partner 3.
        EXPECT_EQ(writer.numberOf(first), 2);
        EXPECT_EQ(writer.numberOf(shared), 3);
    }
    // -1, "IndexItem" (4 + 10 bytes), version 2 (2 bytes), then value 0 and the partner: the class
    // as tag 0x80000001, value 7, null partner; the second write is the number 3.
    std::vector<int32> words = wordsOf(stream);
    ASSERT_GE(words.size(), 8u);
    EXPECT_EQ(words[0], -1);
    // The class record takes 4 + 14 + 2 = 20 bytes, exactly five words, so the words after it line
    // up and the last one can be read as a number.
    EXPECT_EQ(words.back(), 3);
    stream.rewind();
    CmIndexArchive reader(&stream, false);
    auto* copy = static_cast<IndexItem*>(reader.readObject("IndexItem", true));
    auto* again = static_cast<IndexItem*>(reader.readObject("IndexItem", true));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->partner, nullptr);
    // Identity matters here, not equal values: the number must lead back to the object created
    // while the first item was loading.
    EXPECT_EQ(copy->partner, again);
    EXPECT_EQ(again->value, 7);
    copy->release();
    again->release();
    first->release();
    shared->release();
}

TEST(CmIndexArchive, reportsFailedSaveAsFailure) {
    auto* item = new IndexItem;
    item->failSave = true;
    FMemoryStream stream;
    CmIndexArchive writer(&stream, true);
    EXPECT_FALSE(writer.writeObject(item, true));
    // The item's save only returns false; the archive itself has to turn that into an error
    // status.
    EXPECT_EQ(writer.getStatus(), CmArchive::kStreamError);
    item->release();
}

TEST(CmIndexArchive, failsCraftedStreamsWithError) {
    struct Case {
        const char8* what;
        std::vector<int32> words;
    };
    // In order: number 5 when nothing has been read; the class bit with number 9 when no class is
    // known; a new class whose four-byte name is not registered; and a new-class mark with no name
    // after it.
    const Case cases[] = {
        {"number of nothing", {5}},
        {"class number out of range", {int32(0x80000009u)}},
        {"unknown class", {-1, 4, 0x004F4F4E, 0}},
        {"truncated", {-1}},
    };
    for (const Case& c : cases) {
        FMemoryStream stream;
        stream.writeRaw(c.words.data(), int64(c.words.size() * 4));
        stream.rewind();
        CmIndexArchive reader(&stream, false);
        EXPECT_EQ(reader.readObject("IndexItem", true), nullptr) << c.what;
        EXPECT_NE(reader.getStatus(), 0) << c.what;
    }
}

// An object that names itself (or an enclosing object still loading) as its partner would come
// back holding itself; the read fails instead, and nothing is left behind.
TEST(CmIndexArchive, refusesABackReferenceToAnObjectStillLoading) {
    struct Case {
        const char8* what;
        bool throughPartner;
    };
    // In the first case the item is its own partner. In the second, outer holds inner and inner
    // points back to outer, so the number read inside inner names an object two levels up that has
    // not finished loading.
    const Case cases[] = {{"itself", false}, {"its partner's partner", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* outer = new IndexItem;
        IndexItem* inner = outer;
        if (c.throughPartner) {
            inner = new IndexItem;
            outer->partner = inner;
        }
        inner->partner = outer;
        // The back pointer counts as an owner, so outer stands at two references.
        outer->addRef();
        FMemoryStream stream;
        {
            CmIndexArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(outer, true));
        }
        // Break the cycle the test built.
        inner->partner = nullptr;
        // Clearing the field released nothing, so one call drops the cycle's reference and the
        // other the test's own. In the second case outer's destructor then releases inner.
        outer->release();
        outer->release();

        stream.rewind();
        CmIndexArchive reader(&stream, false);
        EXPECT_EQ(reader.readObject("IndexItem", true), nullptr);
        EXPECT_NE(reader.getStatus(), 0);
    }
}

TEST(FPointer, ordersByUnsignedAddressAndIsNoEqualKey) {
    int32 values[2] = {};
    FPointer low(&values[0]), high(&values[1]), same(&values[0]);
    EXPECT_EQ(low.compare(&high), -1);
    EXPECT_EQ(high.compare(&low), 1);
    EXPECT_EQ(low.compare(&same), 0);
    // The same address compares as 0 yet is not equal, so a match between such keys has to be
    // judged by compare, not isEqual.
    EXPECT_FALSE(low.isEqual(&same));
}
