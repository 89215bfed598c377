/*
 * Pins the byte layout of the binary archive and its behaviour on damaged data. A record starts
 * with a marker: -2 defines an ancestor class and -1 the object's own class, each with name and
 * version; a value with the top bit set refers to an earlier class definition by offset, zero is a
 * null object, and another positive value refers to an earlier object by the offset of its length
 * field. Length and data follow the class. Tests either write with one archive and read with
 * another over the same rewound stream, or build the bytes by hand. Objects that come back belong
 * to the caller, and live counts show whether failed reads leave anything behind.
 */
#include "tests/foundation/fixtures/archivenode.h"
#include "tests/foundation/fixtures/testitem.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Returns a copy, so the bytes stay valid whatever happens to the stream afterwards.
std::vector<uint8> binaryArchiveBytesOf(FMemoryStream& stream) {
    auto* data = static_cast<uint8*>(stream.getData());
    return std::vector<uint8>(data, data + stream.getSize());
}

class BinaryArchiveErrorLog : public CmArchiveCallback {
public:
    // Keeps the codes in the order they are reported, repeats included, so a test can also prove
    // that no further error came.
    void onError(int32 code, const char8*) override { codes.push_back(code); }
    std::vector<int32> codes;
};

// Writes the parts of a crafted record.
struct Crafted {
    FMemoryStream stream;
    // Each writer returns the object itself, so that a record reads as one chain in the order of
    // its bytes.
    Crafted& i32(int32 v) {
        stream.writeInt32(v);
        return *this;
    }
    Crafted& i16(int16 v) {
        stream.writeInt16(v);
        return *this;
    }
    // In the offsets worked out below, a string takes a 4-byte length, its characters and one more
    // byte: "CmObject" takes 4 + 9.
    Crafted& str(const char8* text) {
        stream.writeStr8(text);
        return *this;
    }
    // A complete ArchiveNode record defining its classes: markers -2 CmObject, -1 ArchiveNode.
    Crafted& node(int32 value) {
        // The length 8 covers the value and a child count of 0. The whole record is 19 + 22 + 4 +
        // 8 = 53 bytes when it starts the stream.
        i32(-2).str("CmObject").i16(0).i32(-1).str("ArchiveNode").i16(1).i32(8).i32(value).i32(0);
        return *this;
    }
};

// Reads the first record of the stream with a fresh archive, so no classes or objects are known
// beforehand. The caller releases the result; status, if given, is taken before the reader goes.
CmObject* readBack(FMemoryStream& stream, const char8* className, int32* status = nullptr) {
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject(className, true);
    if (status) *status = reader.getStatus();
    return object;
}

} // namespace

TEST(CmBinaryArchive, writesNullObjectAsFourZeroBytes) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(nullptr, true));
    }
    EXPECT_EQ(binaryArchiveBytesOf(stream), (std::vector<uint8>{0, 0, 0, 0}));
}

TEST(CmBinaryArchive, restoresSharedObjectOnce) {
    // A diamond: root holds a and b, both hold the same shared leaf.
    auto* root = new ArchiveNode(1);
    auto* a = new ArchiveNode(2);
    auto* b = new ArchiveBranch(3);
    auto* shared = new ArchiveNode(4);
    a->add(shared);
    b->add(shared);
    root->add(a);
    root->add(b);
    root->add(shared);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(root, true));
    }
    // The graph is held together by the references that add took, so these four releases free all
    // of it and the copy below can only come from the bytes.
    root->release();
    a->release();
    b->release();
    shared->release();

    auto* copy = static_cast<ArchiveNode*>(readBack(stream, "ArchiveNode"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->children.size(), 3u);
    ArchiveNode* first = copy->children[0];
    ArchiveNode* second = copy->children[1];
    EXPECT_EQ(first->value, 2);
    EXPECT_TRUE(second->isTypeOf("ArchiveBranch"));
    ASSERT_EQ(first->children.size(), 1u);
    ASSERT_EQ(second->children.size(), 1u);
    // Comparing pointers, not values, is the point: three separate leaves of value 4 would pass a
    // comparison of values.
    EXPECT_EQ(first->children[0], second->children[0]);
    EXPECT_EQ(first->children[0], copy->children[2]);
    EXPECT_EQ(first->children[0]->value, 4);
    copy->release();
}

TEST(CmBinaryArchive, writesSecondSharedWriteAsOffsetOfFirstLengthField) {
    auto* node = new ArchiveNode(5);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(node, true);
        // The size after the first record is the base for the next two: a repeated shared write
        // adds just a 4-byte marker, while a write with false stores the data again.
        int64 first = stream.getSize();
        writer.writeObject(node, true);
        EXPECT_EQ(stream.getSize(), first + 4);
        writer.writeObject(node, false);
        EXPECT_GT(stream.getSize(), first + 4 + 8);
    }
    // Markers -2 CmObject (19 bytes), -1 ArchiveNode (22 bytes): the length field is at 41, and
    // the record ends 4 + 8 bytes later.
    std::vector<uint8> bytes = binaryArchiveBytesOf(stream);
    int32 marker = 0;
    // The first record ends at 41 + 4 + 8 = 53, where the second write's marker lies. Offset 53 is
    // not aligned for an int32, hence the copy.
    std::memcpy(&marker, bytes.data() + 53, 4);
    EXPECT_EQ(marker, 41);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* one = reader.readObject("ArchiveNode", true);
    CmObject* two = reader.readObject("ArchiveNode", true);
    CmObject* three = reader.readObject("ArchiveNode", true);
    // The reference yields the same object, with a reference of its own for each read, so both one
    // and two are released below.
    EXPECT_EQ(one, two);
    ASSERT_NE(three, nullptr);
    EXPECT_NE(three, one);
    one->release();
    two->release();
    three->release();
    node->release();
}

// A class already defined as an ancestor is not defined again when an object of that very class
// follows.
TEST(CmBinaryArchive, definesAncestorsOnceAndRefersToThem) {
    auto* branch = new ArchiveBranch(1);
    auto* node = new ArchiveNode(2);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(branch, true);
        writer.writeObject(node, true);
    }
    std::vector<uint8> bytes = binaryArchiveBytesOf(stream);
    auto at = [&](size_t offset) {
        int32 v = 0;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    };
    // -2 ArchiveNode (offset 0), -2 CmObject (4+4+12+2 = 22), -1 ArchiveBranch (22+4+4+9+2 = 41).
    EXPECT_EQ(at(0), -2);
    EXPECT_EQ(at(22), -2);
    EXPECT_EQ(at(41), -1);
    // The ArchiveBranch record: 41 + 4 + 4 + 14 + 2 = 65 for its length, then 8 bytes of data.
    EXPECT_EQ(at(65), 8);
    // The second record starts at 65 + 4 + 8 = 77. Its marker is the top bit plus offset 0, where
    // ArchiveNode was defined as an ancestor of the branch.
    EXPECT_EQ(uint32(at(77)), 0x80000000u);
    branch->release();
    node->release();

    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* first = reader.readObject("ArchiveNode", true);
    CmObject* second = reader.readObject("ArchiveNode", true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->isTypeOf("ArchiveBranch"));
    EXPECT_FALSE(second->isTypeOf("ArchiveBranch"));
    // Versions come from the definitions read, ancestors included; 3 and 1 are the numbers the
    // classes were registered with. A name the stream never defined gives 0.
    EXPECT_EQ(reader.getClassVersion("ArchiveBranch"), 3);
    EXPECT_EQ(reader.getClassVersion("ArchiveNode"), 1);
    EXPECT_EQ(reader.getClassVersion("Unknown"), 0);
    first->release();
    second->release();
}

TEST(CmBinaryArchive, storesClassVersionBigEndian) {
    auto* node = new ArchiveNode(1);
    FMemoryStream stream;
    // The order must be set before the first write, and readBack works on this same stream, so it
    // reads with the order used for writing.
    stream.setByteOrder(1);
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(node, true);
    }
    node->release();
    std::vector<uint8> bytes = binaryArchiveBytesOf(stream);
    // After -2 CmObject (19 bytes) comes FF FF FF FF, the name (4 + 12) and the version 00 01.
    EXPECT_EQ(bytes[19], 0xFF);
    // The version lies at 19 + 4 + 16 = 39. The marker is all FF in either byte order, so these
    // two bytes are what shows the order.
    EXPECT_EQ(bytes[39], 0x00);
    EXPECT_EQ(bytes[40], 0x01);
    CmObject* copy = readBack(stream, "ArchiveNode");
    ASSERT_NE(copy, nullptr);
    copy->release();
}

TEST(CmBinaryArchive, skipsUnknownClassAndReadsNextRecord) {
    Crafted crafted;
    // The unknown record's length 6 covers an int32 and an int16. The reader cannot interpret them
    // but can step over them, which puts it on the marker of the node with value 42.
    crafted.i32(-1).str("NoSuchClass").i16(0).i32(6).i32(0x11111111).i16(7);
    crafted.node(42);
    crafted.stream.rewind();
    BinaryArchiveErrorLog log;
    CmBinaryArchive reader(&crafted.stream, false, &log);
    EXPECT_EQ(reader.readObject("ArchiveNode", true), nullptr);
    EXPECT_EQ(reader.getStatus(), CmArchive::kUnknownClass);
    CmObject* next = reader.readObject("ArchiveNode", true);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(next)->value, 42);
    // A single code in the log means that reading the good record after the skipped one reported
    // nothing more.
    EXPECT_EQ(log.codes, (std::vector<int32>{CmArchive::kUnknownClass}));
    next->release();
}

TEST(CmBinaryArchive, refusesObjectOfAnotherTypeAndStaysInStep) {
    auto* note = new ArchiveNote;
    auto* node = new ArchiveNode(9);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(note, true);
        writer.writeObject(node, true);
    }
    note->release();
    node->release();
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // The note is a registered class but not an ArchiveNode, so the caller gets null. Its record
    // must still be consumed, or the next read would start inside it.
    EXPECT_EQ(reader.readObject("ArchiveNode", true), nullptr);
    EXPECT_EQ(reader.getStatus(), CmArchive::kObjectError);
    CmObject* next = reader.readObject("ArchiveNode", true);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(next)->value, 9);
    next->release();
}

TEST(CmBinaryArchive, putsStreamAtRecordEndWhenLoadReadsLess) {
    Crafted crafted;
    // Length 16: the node reads 8 bytes, 8 more belong to its record.
    crafted.i32(-2).str("CmObject").i16(0).i32(-1).str("ArchiveNode").i16(1).i32(16);
    crafted.i32(1).i32(0).i32(0x7777).i32(0x7777);
    crafted.i32(0);
    crafted.stream.rewind();
    CmBinaryArchive reader(&crafted.stream, false);
    CmObject* object = reader.readObject("ArchiveNode", true);
    ASSERT_NE(object, nullptr);
    // Null is the right answer here, as the last four bytes are a null object. Had the stream
    // stayed behind the node's 8 bytes, 0x7777 would be taken for an object reference, so the
    // status of 0 is what proves the jump to the record's end.
    EXPECT_EQ(reader.readObject(nullptr, true), nullptr);
    EXPECT_EQ(reader.getStatus(), 0);
    object->release();
}

TEST(CmBinaryArchive, loadReadingPastItsRecordFailsAndTheRecordAfterIsReadOnce) {
    // An owning array whose length covers only its own fields: its one entry, read by its load,
    // lies in the record after it.
    Crafted crafted;
    // The array's own fields fill its length of 10 exactly: 4 bytes, 2 for the ownership and 4 for
    // the count of 1. The item's record starts right after them, outside the array.
    crafted.i32(-1).str("CmArray").i16(0).i32(10).i32(10).i16(CmContainer::kOwning).i32(1);
    crafted.i32(-1).str("TestItem").i16(3).i32(4).i32(5);
    crafted.stream.rewind();
    {
        CmBinaryArchive reader(&crafted.stream, false);
        EXPECT_EQ(reader.readObject("CmArray", true), nullptr);
        EXPECT_EQ(reader.getStatus(), CmArchive::kObjectError);
        // The stream is back at the array's end: the entry's record answers from the table.
        CmObject* item = reader.readObject("TestItem", true);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(static_cast<TestItem*>(item)->key, 5);
        // One live item shows that the second read returned the entry made during the failed load
        // and did not build another from the same bytes.
        EXPECT_EQ(TestItem::alive, 1);
        item->release();
    }
    // Checked after the reader is gone, since the reader's table also knows the item.
    EXPECT_EQ(TestItem::alive, 0);
}

// A sharing container that contained itself would keep its own reference count above zero and
// never be freed, so the reader must refuse such a cycle, direct or through an inner array.
TEST(CmBinaryArchive, refusesContainerThatWouldHoldItself) {
    struct Case {
        const char8* what;
        bool nested; // the cycle runs through an inner array
    };
    for (Case c : {Case{"directly", false}, Case{"through its entry", true}}) {
        SCOPED_TRACE(c.what);
        FMemoryStream stream;
        {
            // Written by the archive itself: a sharing array holding an item and itself.
            auto* outer = new CmArray;
            outer->ownership = CmContainer::kSharing;
            auto* inner = new CmArray;
            inner->ownership = CmContainer::kSharing;
            auto* item = new TestItem(1);
            outer->add(item);
            item->release();
            CmArray* holder = c.nested ? inner : outer;
            if (c.nested) outer->add(inner);
            holder->add(outer);
            CmBinaryArchive writer(&stream, true);
            // Writing succeeds because the second mention of outer becomes a reference to its
            // record; only reading refuses the cycle.
            ASSERT_TRUE(writer.writeObject(outer, true));
            // Emptying the holder breaks the cycle, and without it the final releases would free
            // nothing. In the direct case holder and outer are the same array, and the next call
            // finds it empty.
            holder->removeAll();
            outer->removeAll();
            inner->release();
            outer->release();
        }
        ASSERT_EQ(TestItem::alive, 0);
        int32 status = 0;
        EXPECT_EQ(readBack(stream, "CmArray", &status), nullptr);
        EXPECT_EQ(status, CmArchive::kObjectError);
        EXPECT_EQ(TestItem::alive, 0);
    }
}

// The same for an object of any other class: what reads the reference inside the object's load
// keeps it, so a node listing itself, or listing a node that lists it, fails to read and leaves
// nothing alive.
TEST(CmBinaryArchive, refusesAnyObjectThatWouldHoldItselfWhileLoading) {
    struct Case {
        const char8* what;
        bool nested; // the cycle runs through a child
    };
    for (Case c : {Case{"node listing itself", false}, Case{"node whose child lists it", true}}) {
        SCOPED_TRACE(c.what);
        // Later counts are compared with this one and not with zero, so nodes alive before the
        // case do not matter.
        const int32 before = ArchiveNode::alive;
        FMemoryStream stream;
        {
            auto* outer = new ArchiveNode(1);
            auto* inner = new ArchiveNode(2);
            ArchiveNode* holder = c.nested ? inner : outer;
            if (c.nested) outer->add(inner);
            holder->add(outer);
            CmBinaryArchive writer(&stream, true);
            EXPECT_TRUE(writer.writeObject(outer, true));
            // Removing the entry from the vector does not release it. The first outer->release()
            // below gives back the reference that add took, and the second gives back the one from
            // new.
            holder->children.pop_back();
            outer->release();
            inner->release();
            outer->release();
        }
        ASSERT_EQ(ArchiveNode::alive, before);
        int32 status = 0;
        EXPECT_EQ(readBack(stream, "ArchiveNode", &status), nullptr);
        EXPECT_EQ(status, CmArchive::kObjectError);
        EXPECT_EQ(ArchiveNode::alive, before);
    }
}

TEST(CmBinaryArchive, objectNamingItselfInItsOwnDataStillReads) {
    // An attribute tree may name its owner while the owner is loading; the owner decides what it
    // keeps of it.
    auto* note = new ArchiveNote;
    note->value = 6;
    // The note now holds a reference on itself, so after writing the peer must be set to null
    // before the release can free it.
    note->setPeer(note);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(note, true));
    }
    note->setPeer(nullptr);
    note->release();
    int32 status = 0;
    CmObject* read = readBack(stream, "ArchiveNote", &status);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(static_cast<ArchiveNote*>(read)->value, 6);
    // Only the caller's reference may remain: restoreAttributes finds that the peer is the note
    // itself, releases that reference and stores no peer.
    EXPECT_EQ(read->getRefCount(), 1);
    read->release();
}

TEST(CmBinaryArchive, failsCraftedRecordsWithErrorAndNoCrash) {
    struct Case {
        const char8* what;
        // Writes the bytes of the case into an empty record; a captureless lambda converts to this
        // plain function pointer.
        void (*build)(Crafted&);
        int32 expected;
    };
    // Each row breaks one part of a record and names the status it must give. For the huge child
    // count, value and count use up all the data, so ArchiveNode::load finds 1 << 30 children
    // against 0 remaining bytes and returns false, which becomes kObjectError. The truncated class
    // name promises 40 bytes and has 4. A length that runs past the data gives kStreamError
    // whether or not the class is known.
    const Case cases[] = {
        {"class reference to its own marker", [](Crafted& c) { c.i32(int32(0x80000000u)).i32(4).i32(0); },
         CmArchive::kUnknownClass},
        {"class reference forward", [](Crafted& c) { c.i32(int32(0x80000010u)).i32(0); },
         CmArchive::kUnknownClass},
        {"class reference to a reference",
         [](Crafted& c) { c.i32(int32(0x80000004u)).i32(0).i32(int32(0x80000000u)).i32(0); },
         CmArchive::kUnknownClass},
        {"negative length after class definition",
         [](Crafted& c) { c.i32(-1).str("ArchiveNode").i16(1).i32(-8).i32(1).i32(0); },
         CmArchive::kNegativeLength},
        {"negative length after class reference",
         [](Crafted& c) {
             c.node(1);
             // Offset 19 is where node() defines ArchiveNode, after the 19 bytes of CmObject. The
             // class is therefore found, and the length of -1 is the only thing wrong.
             c.i32(int32(0x80000000u | 19u)).i32(-1);
         },
         CmArchive::kNegativeLength},
        {"length beyond the data",
         [](Crafted& c) { c.i32(-1).str("ArchiveNode").i16(1).i32(INT32_MAX).i32(1); },
         CmArchive::kStreamError},
        {"unknown class with a length beyond the data",
         [](Crafted& c) { c.i32(-1).str("Nothing").i16(1).i32(1 << 30); }, CmArchive::kStreamError},
        {"huge child count",
         [](Crafted& c) { c.i32(-1).str("ArchiveNode").i16(1).i32(8).i32(1).i32(1 << 30); },
         CmArchive::kObjectError},
        {"object reference to nowhere", [](Crafted& c) { c.i32(12345); }, CmArchive::kObjectError},
        {"truncated marker", [](Crafted& c) { c.i16(-1); }, CmArchive::kStreamError},
        {"truncated class name", [](Crafted& c) { c.i32(-1).i32(40).i32(0x41414141); },
         CmArchive::kStreamError},
        {"truncated data", [](Crafted& c) { c.i32(-1).str("ArchiveNode").i16(1).i32(8).i16(1); },
         CmArchive::kStreamError},
        {"ancestor chain cut short", [](Crafted& c) { c.i32(-2).str("CmObject").i16(0).i32(-2); },
         CmArchive::kStreamError},
    };
    for (const Case& c : cases) {
        Crafted crafted;
        c.build(crafted);
        int32 status = 0;
        CmObject* object = nullptr;
        // This case is picked out by its text, so the string must match the table row exactly. Its
        // bad record comes second, and the good one before it has to be read by the same archive
        // so that the class reference can be resolved.
        if (std::strcmp(c.what, "negative length after class reference") == 0) {
            crafted.stream.rewind();
            CmBinaryArchive reader(&crafted.stream, false);
            CmObject* first = reader.readObject("ArchiveNode", true);
            ASSERT_NE(first, nullptr) << c.what;
            first->release();
            object = reader.readObject("ArchiveNode", true);
            status = reader.getStatus();
        } else {
            object = readBack(crafted.stream, "ArchiveNode", &status);
        }
        // Expectations that do not stop the test let the remaining rows run, and the text tells
        // which row failed.
        EXPECT_EQ(object, nullptr) << c.what;
        EXPECT_EQ(status, c.expected) << c.what;
        if (object) object->release();
    }
}

TEST(CmBinaryArchive, boundsNestingOfObjectData) {
    // A chain nested deeper than any stored document: the reader stops with an error instead of
    // running out of stack.
    auto* top = new ArchiveNode(0);
    ArchiveNode* last = top;
    // With top at level 0 the chain goes 10 levels beyond kMaxNesting.
    for (int32 i = 1; i <= CmBinaryArchive::kMaxNesting + 10; i++) {
        auto* child = new ArchiveNode(i);
        last->add(child);
        // The parent's reference keeps the child alive, so last stays usable, and releasing top
        // later frees the whole chain.
        child->release();
        last = child;
    }
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        // The limit applies to reading; the writer stores the full chain without an error.
        ASSERT_TRUE(writer.writeObject(top, true));
    }
    top->release();
    int32 status = 0;
    CmObject* object = readBack(stream, "ArchiveNode", &status);
    EXPECT_EQ(object, nullptr);
    // Any error will do here: the failure passes up through every enclosing node's load, and the
    // test does not fix which code remains.
    EXPECT_NE(status, 0);
}

TEST(CmBinaryArchive, reportsFailedSaveAndStopsWriting) {
    auto* node = new ArchiveNode(1);
    // With this set, save returns false before it writes its value, though the stream itself is in
    // order.
    node->failSave = true;
    FMemoryStream stream;
    CmBinaryArchive writer(&stream, true);
    EXPECT_FALSE(writer.writeObject(node, true));
    EXPECT_EQ(writer.getStatus(), CmArchive::kStreamError);
    // Even a null object, which needs only four zero bytes, is refused now: a failed save leaves
    // the writer in error for everything after it.
    EXPECT_FALSE(writer.writeObject(nullptr, true));
    node->release();
}
