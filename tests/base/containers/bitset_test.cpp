/*
 * Checks a growable set of bits held in 32-bit words, the id allocator IDSet, and CmBitSet, which
 * adds change messages, cloning and storage. The plain set comes first: growth, searches,
 * shrinking and the word operators, with a subclass that counts change notifications. The later
 * tests send a CmBitSet through a byte streamer, an archive and an attribute tree, and compare
 * both the bytes and the set read back. The helpers keep everything in memory, so short and
 * malformed records can be written out by hand.
 */
#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/containers/cmbitset.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstreamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class CountingSet : public BitSet {
public:
    using BitSet::BitSet;
    // Counts the notifications, which shows both that a refused change stays silent and how many
    // single changes a larger operation makes.
    void changed() override { ++changes; }
    int changes = 0;
};

// Reads start at position while writes append to the end and leave position alone. A record just
// written can therefore be read back from the same object without a seek.
class BitsetByteStreamer : public FStreamer {
public:
    explicit BitsetByteStreamer(int16 order = 0) : FStreamer(order) {}
    int64 readRaw(void* buffer, int64 size) override {
        // Near the end of the data a read returns fewer bytes than were asked for, and it is by
        // this short count that a reader notices a cut record.
        const int64 n = std::min<int64>(size, int64(data.size()) - position);
        memcpy(buffer, data.data() + position, size_t(n));
        position += n;
        return n;
    }
    int64 writeRaw(const void* buffer, int64 size) override {
        data.insert(data.end(), static_cast<const uint8*>(buffer), static_cast<const uint8*>(buffer) + size);
        return size;
    }
    int64 seek(int64 to, int32) override { return position = to; }
    int64 tell() override { return position; }
    std::vector<uint8> data;
    int64 position = 0;
};

} // namespace

TEST(BitSet, growsWhenBitBeyondSizeIsSet) {
    BitSet set(40);
    EXPECT_EQ(set.findFirstSet(), -1);
    // Bit 70 needs 71 bits, and these take three words of 32. The searches return -1 when no bit
    // matches and -2 when the set has no bits at all.
    set.setBit(70);
    EXPECT_EQ(set.getSize(), 71u);
    EXPECT_EQ(set.getWordCount(), 3u);
    EXPECT_EQ(set.findFirstSet(), 70);
    EXPECT_EQ(set.findLastSet(), 70);
    set.clearBit(70);
    EXPECT_EQ(set.findFirstSet(), -1);
    // isEmpty asks whether any bit is set, not whether the size is 0: here it still holds 71 clear
    // bits.
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(BitSet().findFirstSet(), -2);
    EXPECT_EQ(BitSet().findFirstClear(), -2);
    EXPECT_EQ(BitSet().findLastSet(), -2);
}

TEST(BitSet, lastIndexChangesNothing) {
    // Index 0xFFFFFFFF would need 2^32 bits; the size counts at most 2^32 - 1.
    struct Case {
        const char* name;
        void (BitSet::*change)(uint32);
    };
    for (Case c : {Case{"setBit", &BitSet::setBit}, Case{"clearBit", &BitSet::clearBit},
                   Case{"toggleBit", &BitSet::toggleBit}}) {
        // Size 0 covers a set without words, size 40 one with two. In 32 bits the needed size,
        // 0xFFFFFFFF + 1, would wrap to 0.
        for (uint32 size : {0u, 40u}) {
            CountingSet set(size);
            (set.*c.change)(0xFFFFFFFFu);
            EXPECT_EQ(set.getSize(), size) << c.name;
            EXPECT_EQ(set.changes, 0) << c.name;
            EXPECT_FALSE(set.getBit(0xFFFFFFFFu)) << c.name;
        }
    }
}

TEST(BitSet, searchesIgnoreBitsPastSize) {
    BitSet set(40);
    set.setAll();
    EXPECT_EQ(set.countSetBits(), 40u);
    EXPECT_EQ(set.countSetBits(10), 10u);
    EXPECT_EQ(set.findFirstClear(), -1);
    EXPECT_EQ(set.findLastSet(), 39);
    set.clearAll();
    EXPECT_EQ(set.findFirstClear(), 0);
    // Word 1 holds bits 32 to 63, of which a size of 40 uses the lowest eight. The last byte of
    // the value is 00, so no used bit is set.
    set.setWord(1, 0xFFFFFF00); // only bits past size 40 set
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(set.getWord(5), 0u);
}

TEST(BitSet, shrinkingWithinWordClearsEachDroppedBit) {
    CountingSet set(30);
    set.setAll();
    // setAll may have notified too, so the count restarts to cover the shrinking alone.
    set.changes = 0;
    set.setSize(20);
    EXPECT_EQ(set.changes, 10);
    // The mask keeps bits 0 to 29, the old size; nothing is said about the two bits above it.
    EXPECT_EQ(set.getWord(0) & 0x3FFFFFFFu, 0x000FFFFFu) << "bits 20 to 29 were cleared";
    set.setSize(0);
    EXPECT_EQ(set.getWordCount(), 0u);
}

TEST(BitSet, wordOperatorsNeedEqualSizes) {
    BitSet a(40), b(40), c(41);
    a.setBit(1);
    a.setBit(2);
    b.setBit(2);
    b.setBit(3);
    c.setBit(1);
    // a holds bits 1 and 2, b holds 2 and 3: AND leaves 2, OR gives 1, 2 and 3, XOR leaves 1 and
    // 3. x is set back to a before each operator, as they work in place.
    BitSet x = a;
    x &= b;
    EXPECT_EQ(x.countSetBits(), 1u);
    EXPECT_TRUE(x.getBit(2));
    x = a;
    x |= b;
    EXPECT_EQ(x.countSetBits(), 3u);
    x = a;
    x ^= b;
    EXPECT_TRUE(x.getBit(1) && x.getBit(3) && !x.getBit(2));
    x = a;
    x |= c;
    EXPECT_TRUE(x == a) << "different sizes change nothing";
    EXPECT_TRUE(x != b);
}

TEST(IDSet, handsOutReleasedIdsFirstAndGrows) {
    // Ids start at 100 with room for eight, so 100 to 107 fit and the ninth, 108, doubles the room
    // to 16.
    IDSet ids(100, 8);
    for (int32 i = 0; i < 8; ++i) EXPECT_EQ(ids.allocateId(), 100 + i);
    EXPECT_EQ(ids.allocateId(), 108);
    EXPECT_EQ(ids.getSize(), 16u);
    ids.releaseId(103);
    EXPECT_EQ(ids.allocateId(), 103);
    // 50 lies below the first id, so 50 - 100 is no index into the set, and the release must
    // neither grow it nor touch a bit.
    ids.releaseId(50); // never handed out
    EXPECT_EQ(ids.getSize(), 16u);
}

TEST(CmBitSet, bitChangesReachDependents) {
    UpdateHandler* handler = UpdateHandler::instance(true);
    ASSERT_NE(handler, nullptr);
    class Listener : public FObject {
    public:
        void update(FUnknown*, int32 message) override { messages.push_back(message); }
        std::vector<int32> messages;
    } listener;
    auto* set = new CmBitSet(8);
    handler->addDependent(static_cast<CmObject*>(set), &listener);
    set->setBit(3);
    set->toggleBit(3);
    EXPECT_EQ(listener.messages, (std::vector<int32>{1, 1}));
    // The listener lives on the stack and the set is about to be released, so the link between
    // them has to go first. It is removed through the same base pointer it was added with.
    handler->removeDependent(static_cast<CmObject*>(set), nullptr);
    set->release();
}

TEST(CmBitSet, isRegisteredAndClones) {
    const MetaClass* meta = &CmBitSet::metaClass;
    ASSERT_NE(meta->getCreator(), nullptr);
    FUnknown* made = meta->createInstance();
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isA("CmBitSet"));
    EXPECT_TRUE(object->isTypeOf("FObject", true));
    object->release();

    CmBitSet set(33);
    // Bit 32 is the first of the second word, so a copy of only the first word would be noticed.
    set.setBit(32);
    CmObject* copy = set.clone();
    auto* copied = dynamic_cast<CmBitSet*>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getSize(), 33u);
    EXPECT_TRUE(copied->getBit(32));
    copy->release();
}

TEST(CmBitSet, bitsTravelWithWordsInByteOrderZero) {
    CmBitSet set(33);
    set.setBit(0);
    set.setBit(32);
    BitsetByteStreamer out(1);
    ASSERT_TRUE(set.writeBits(out));
    // The size goes out in the stream's own order, most significant byte first here, but the words
    // go out least significant byte first. writeBits must therefore switch the order for the words
    // and put it back.
    EXPECT_EQ(out.data, (std::vector<uint8>{0, 0, 0, 33, 1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(out.getByteOrder(), 1) << "the stream's order is restored";

    CmBitSet back;
    EXPECT_TRUE(back.readBits(out));
    EXPECT_TRUE(back == set);
}

TEST(CmBitSet, cutOrNegativeRecordsReadAsFailure) {
    CmBitSet set(4);
    set.setBit(1);
    BitsetByteStreamer cut;
    // The size claims 64 bits, which need eight bytes of words, but only four follow.
    cut.data = {64, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(set.readBits(cut));
    EXPECT_EQ(set.getSize(), 4u) << "a cut record leaves the set unchanged";
    EXPECT_TRUE(set.getBit(1));

    BitsetByteStreamer forged;
    // The size reads as 0x7FFFFFFF bits with no words behind it. The set must fail without taking
    // on that size.
    forged.data = {0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_FALSE(set.readBits(forged));
    EXPECT_EQ(set.getSize(), 4u);

    BitsetByteStreamer negative;
    negative.data = {0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0, 0, 0};
    EXPECT_FALSE(set.readBits(negative));
    EXPECT_EQ(set.getSize(), 4u);
    EXPECT_EQ(set.getWord(0), 5u) << "a negative size keeps the size; the words are read";
}

namespace {

// Just enough of an archive to carry one object's own fields.
class FieldArchive : public CmArchive {
public:
    FieldArchive(FStream* stream, int32 writing) : CmArchive(stream, writing) {}
    // Objects and classes are refused in both directions, so a save or load can succeed only
    // through the set's plain fields.
    bool writeObject(CmObject*, bool) override { return false; }
    CmObject* readObject(const char8*, bool) override { return nullptr; }
    bool writeClass(const MetaClass*) override { return false; }
    const MetaClass* readClass() override { return nullptr; }
};

} // namespace

TEST(CmBitSet, archiveSaveAndLoadReportTheirRealResult) {
    CmBitSet set(40);
    set.setBit(39);
    FMemoryStream stream;
    stream.setByteOrder(1);
    {
        FieldArchive archive(&stream, 1);
        EXPECT_TRUE(set.save(archive));
    }
    // Four bytes of size and two words of four. Bit 39 is bit 7 of the second word, whose lowest
    // byte is at offset 8, hence the 0x80 there.
    ASSERT_EQ(stream.getSize(), 12);
    const auto* bytes = static_cast<const uint8*>(stream.getData());
    EXPECT_EQ(bytes[3], 40) << "the size follows the stream's byte order";
    EXPECT_EQ(bytes[8], 0x80) << "the words are least significant byte first";

    stream.rewind();
    CmBitSet back;
    {
        FieldArchive archive(&stream, 0);
        EXPECT_TRUE(back.load(archive));
    }
    EXPECT_TRUE(back == set);

    // This stream reads the first one's memory, which must stay alive. Ten bytes end in the middle
    // of the second word.
    FMemoryStream cut(const_cast<uint8*>(bytes), 10);
    cut.setByteOrder(1);
    CmBitSet partial;
    FieldArchive archive(&cut, 0);
    EXPECT_FALSE(partial.load(archive));

    FieldArchive none(nullptr, 0);
    EXPECT_FALSE(partial.load(none));
    EXPECT_FALSE(set.save(none));
}

TEST(CmBitSet, restoresSizeFromAttributesBoundedByTheStoredWords) {
    struct Case {
        const char* name;
        int64 bitsize; // -1: no "Bitsize"
        std::vector<uint8> bits;
        bool storeBits;
        uint32 expectedSize;
        uint32 expectedWord0;
    };
    // The stored words limit the size: 100 bits would need four words but one is stored, so the
    // size becomes 32. Without a positive size or without words the set ends up empty, and that
    // still counts as success.
    const Case cases[] = {
        {"nothing stored", -1, {}, false, 0, 0},
        {"size without words", 40, {}, false, 0, 0},
        {"size with empty words", 40, {}, true, 0, 0},
        {"words without size", -1, {1, 0, 0, 0}, true, 0, 0},
        {"size 0", 0, {1, 0, 0, 0}, true, 0, 0},
        {"negative size", -5, {1, 0, 0, 0}, true, 0, 0},
        {"size and words", 33, {1, 0, 0, 0x80, 1, 0, 0, 0}, true, 33, 0x80000001u},
        {"size beyond the words", 100, {2, 0, 0, 0}, true, 32, 2},
    };
    for (const Case& c : cases) {
        FAttributes tree;
        if (c.bitsize != -1) tree.setInt("Bitsize", c.bitsize);
        if (c.storeBits) tree.setBinary("Bits", c.bits.data(), uint32(c.bits.size()), true);
        CmBitSet set(40);
        // The set starts full, so any old bit or size that survives the restore shows up.
        set.setAll();
        EXPECT_TRUE(set.restoreAttributes(tree)) << c.name;
        EXPECT_EQ(set.getSize(), c.expectedSize) << c.name;
        EXPECT_EQ(set.getWord(0), c.expectedWord0) << c.name;
    }
}

TEST(CmBitSet, storesSizeAndWordsOnlyWhenNotEmpty) {
    CmBitSet set(33);
    set.setBit(32);
    FAttributes tree;
    ASSERT_TRUE(set.storeAttributes(tree));
    EXPECT_EQ(tree.getIntValue("Bitsize"), 33);
    // 33 bits take two words, so eight bytes are stored.
    EXPECT_EQ(tree.getBinarySize("Bits"), 8u);
    CmBitSet empty;
    FAttributes none;
    ASSERT_TRUE(empty.storeAttributes(none));
    EXPECT_FALSE(none.contains("Bitsize"));
    EXPECT_FALSE(none.contains("Bits"));
}
