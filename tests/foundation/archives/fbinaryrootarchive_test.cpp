/*
 * Pins the binary form of attribute trees, single cells and whole archives of root objects, by
 * exact bytes, by round trips and by broken input. Most tests fill a tree, save it to a memory
 * stream and load it into a fresh tree; the failure tests write records by hand instead. A tree
 * that fails to load keeps the entries read so far, whereas a failed read of roots leaves the
 * output array empty. Objects shared inside a tree or between roots must come back as one object,
 * so many checks compare pointers rather than values.
 */
#include "tests/foundation/fixtures/archivenode.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbinaryrootarchive.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/archives/iarchiveerrorreporter.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/attributes/fattrlist.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8> binaryRootBytesOf(FMemoryStream& stream) {
    auto* data = static_cast<uint8*>(stream.getData());
    return std::vector<uint8>(data, data + stream.getSize());
}

// A failed ASSERT leaves only this helper, not the calling test, so a test goes on with whatever
// the stream then holds.
void saveTree(FAttributes& tree, FMemoryStream& stream) {
    CmBinaryArchive writer(&stream, true);
    ASSERT_TRUE(tree.save(writer));
}

// Rewinds first, so a stream can be passed in straight after writing. The status is copied out
// because the reader is gone once this returns.
bool loadTree(FAttributes& tree, FMemoryStream& stream, int32* status = nullptr) {
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    bool done = tree.load(reader);
    if (status) *status = reader.getStatus();
    return done;
}

} // namespace

TEST(BinaryAttributeForm, writesTheDocumentedBytesInBothOrders) {
    struct Case {
        int16 byteOrder;
        std::vector<uint8> expected;
    };
    // Both rows hold the same 20 bytes of content: count 1 (4), name length 2 with its terminator
    // (4), the name (2), type 1 (2) and the value as 64 bits (8). Byte order 0 puts the low byte
    // first and 1 the high byte; the characters of the name are not affected.
    const Case cases[] = {
        {0, {1, 0, 0, 0, 2, 0, 0, 0, 'x', 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0, 0, 0, 1, 0, 0, 0, 2, 'x', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        FAttributes tree;
        tree.setInt("x", 1);
        FMemoryStream stream;
        stream.setByteOrder(c.byteOrder);
        saveTree(tree, stream);
        EXPECT_EQ(binaryRootBytesOf(stream), c.expected) << c.byteOrder;
    }
    FAttributes empty;
    FMemoryStream stream;
    saveTree(empty, stream);
    // An empty tree is just its count of 0.
    EXPECT_EQ(binaryRootBytesOf(stream), (std::vector<uint8>{0, 0, 0, 0}));
}

TEST(BinaryAttributeForm, roundTripsEveryKindOfValue) {
    FAttributes tree;
    tree.setInt("int", -5);
    tree.setFloat("float", 0.25);
    // A single byte above 0x7F shows that narrow text comes back byte for byte and is not widened
    // on the way.
    tree.setString8("narrow", "caf\xE9");
    tree.setString("wide", u"\u00E9t\u00E9");
    for (int64 v : {1, 2, 3}) tree.addToIntList("ints", v);
    tree.addToFloatList("floats", 1.5);
    tree.addToStringList("strings", u"one", true);
    auto* sub = new FAttributes;
    sub->setInt("inner", 9);
    // With true the tree takes over the test's reference, so sub is not released here. The
    // shared-object test passes false and releases its own references.
    tree.setObject("sub", sub, true);
    auto* item = new FAttributes;
    item->setInt("k", 1);
    tree.addToSubList("trees", item);
    const uint8 block[] = {1, 2, 3, 4, 5};
    tree.setBinary("bin", block, sizeof block, true);

    FMemoryStream stream;
    saveTree(tree, stream);
    FAttributes copy;
    ASSERT_TRUE(loadTree(copy, stream));
    EXPECT_EQ(copy.getIntValue("int"), -5);
    EXPECT_DOUBLE_EQ(copy.getFloatValue("float"), 0.25);
    EXPECT_STREQ(copy.getString8("narrow"), "caf\xE9");
    EXPECT_FALSE(copy.find("narrow")->isWide());
    EXPECT_TRUE(copy.find("wide")->isWide());
    EXPECT_EQ(std::u16string(copy.getString("wide")), u"\u00E9t\u00E9");
    EXPECT_EQ(copy.getListCount("ints"), 3);
    EXPECT_EQ(copy.getListCount("strings"), 1);
    ASSERT_NE(copy.getAttributes("sub"), nullptr);
    EXPECT_EQ(copy.getAttributes("sub")->getIntValue("inner"), 9);
    FAttributes* first = copy.getNextFromSubList("trees");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getIntValue("k"), 1);
    // Items taken from a list come with a reference for the caller, unlike the nested tree fetched
    // by getAttributes above.
    first->release();
    uint8 back[5] = {};
    EXPECT_TRUE(copy.getBinary("bin", back, 5));
    EXPECT_EQ(back[4], 5);
}

TEST(BinaryAttributeForm, readsStringsLongerThanFiftyThousandBytes) {
    std::string text(200000, 'a');
    // A different last character exposes a lost tail even if the length were right.
    text[199999] = 'z';
    FAttributes tree;
    tree.setString8("long", text.c_str());
    tree.addToStringList("list", std::u16string(60000, u'b').c_str(), true);
    FMemoryStream stream;
    saveTree(tree, stream);
    FAttributes copy;
    ASSERT_TRUE(loadTree(copy, stream));
    ASSERT_NE(copy.getString8("long"), nullptr);
    EXPECT_EQ(std::string(copy.getString8("long")), text);
    String item;
    EXPECT_TRUE(copy.getNextFromStringList("list", item));
    EXPECT_EQ(item.length(), 60000);
}

TEST(BinaryAttributeForm, writesSharedObjectOnceWithCounterIds) {
    auto* note = new ArchiveNote;
    note->value = 11;
    auto* other = new ArchiveNote;
    other->setPeer(note);
    FAttributes tree;
    tree.setObject("a", note, false);
    tree.setObject("b", note, false);
    tree.setObject("c", other, false);
    FMemoryStream stream;
    saveTree(tree, stream);
    // The tree holds its own references, so the objects live on after this.
    note->release();
    other->release();

    // Entry a: name (4 + 2), type (2), code 20, class name (4 + 12), then the id 1.
    std::vector<uint8> bytes = binaryRootBytesOf(stream);
    uint64 id = 0;
    // The offset adds up to 30: count 4, name 6, type 2, code 2, class name 16. That is no
    // multiple of 8, hence the memcpy instead of a cast.
    std::memcpy(&id, bytes.data() + 4 + 6 + 2 + 2 + 16, 8);
    EXPECT_EQ(id, 1u);

    FAttributes copy;
    ASSERT_TRUE(loadTree(copy, stream));
    EXPECT_TRUE(copy.find("a")->getObject()->isTypeOf("FXmlInstance"));
    EXPECT_TRUE(copy.find("b")->getObject()->isTypeOf("FXmlReference"));
    CmObject* a = copy.getObject("a", "ArchiveNote");
    CmObject* b = copy.getObject("b", "ArchiveNote");
    CmObject* c = copy.getObject("c", "ArchiveNote");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    ASSERT_NE(c, nullptr);
    // The peer was saved inside another object, yet it resolves to the object of entry a, so ids
    // hold across the whole tree.
    EXPECT_EQ(static_cast<ArchiveNote*>(c)->peer, a);
    EXPECT_EQ(static_cast<ArchiveNote*>(a)->value, 11);
    a->release();
    // The pointer equals a, but each getObject call handed out its own reference, so it is
    // released twice.
    b->release();
    c->release();
}

TEST(BinaryAttributeForm, keepsEmptyListsAsTheFormSays) {
    FAttributes tree;
    tree.setObject("ints", new FIntList, true);
    tree.setObject("strings", new FStringList, true);
    tree.setObject("objects", new FObjectList, true);
    FMemoryStream stream;
    saveTree(tree, stream);
    FAttributes copy;
    ASSERT_TRUE(loadTree(copy, stream));
    // An empty integer list does not survive the round trip, while empty string and object lists
    // do. After loading, a missing integer list may therefore have been an empty one.
    EXPECT_FALSE(copy.contains("ints"));
    EXPECT_TRUE(copy.contains("strings"));
    EXPECT_TRUE(copy.contains("objects"));
}

TEST(BinaryAttributeForm, failsCraftedRecordsKeepingWhatWasRead) {
    struct Case {
        const char8* what;
        // Writes the second entry, broken in one way per case. The lambdas capture nothing, so
        // they convert to plain function pointers.
        void (*tail)(FMemoryStream&);
    };
    // Each record starts with a good entry "x" = 1 and a count of 2.
    const Case cases[] = {
        {"unknown type",
         [](FMemoryStream& s) {
             s.writeStringRecord("y");
             // The 16-bit word after the name is the value's type; the good entry uses 1 for an
             // integer, and this one is unknown to the reader.
             s.writeUInt16(0x0040);
         }},
        {"unknown object code",
         [](FMemoryStream& s) {
             s.writeStringRecord("y");
             // Type 2 announces an object, so another word follows with the code that says which
             // kind.
             s.writeUInt16(2);
             s.writeUInt16(77);
         }},
        {"huge list count",
         [](FMemoryStream& s) {
             s.writeStringRecord("y");
             s.writeUInt16(2);
             s.writeUInt16(2);
             // No items follow, so the count must be refused against the data left rather than
             // believed.
             s.writeInt32(0x7FFFFFFF);
         }},
        {"negative binary size",
         [](FMemoryStream& s) {
             s.writeStringRecord("y");
             s.writeUInt16(2);
             s.writeUInt16(7);
             s.writeInt32(-1);
         }},
        {"binary size beyond the data",
         [](FMemoryStream& s) {
             s.writeStringRecord("y");
             s.writeUInt16(2);
             s.writeUInt16(7);
             // Claims 1 GiB with nothing behind it; unlike -1 above, the size is valid as a number
             // and only the remaining data disproves it.
             s.writeInt32(1 << 30);
         }},
        {"string length beyond the data",
         [](FMemoryStream& s) {
             s.writeStringRecord("y");
             s.writeUInt16(8);
             s.writeInt32(1 << 28);
         }},
        {"truncated value",
         [](FMemoryStream& s) {
             s.writeStringRecord("y");
             s.writeUInt16(1);
             // Two of the eight bytes an integer needs.
             s.writeInt16(0);
         }},
        {"object list with an unknown item code",
         [](FMemoryStream& s) {
             s.writeStringRecord("y");
             s.writeUInt16(2);
             s.writeUInt16(201);
             s.writeInt32(1);
             // The list itself is well formed with one item; the fault sits one level down, in the
             // item's code.
             s.writeUInt16(5);
         }},
        {"missing entry", [](FMemoryStream&) {}},
    };
    for (const Case& c : cases) {
        FMemoryStream stream;
        // The count promises two entries. In the last case the tail writes nothing, so the stream
        // simply ends after the first.
        stream.writeInt32(2);
        stream.writeStringRecord("x");
        stream.writeUInt16(1);
        stream.writeInt64(1);
        c.tail(stream);
        FAttributes tree;
        int32 status = 0;
        EXPECT_FALSE(loadTree(tree, stream, &status)) << c.what;
        EXPECT_EQ(status, CmArchive::kStreamError) << c.what;
        // Loading does not roll back: the good entry stays in the tree, so only the return value
        // and the status tell a partial tree from a complete one.
        EXPECT_EQ(tree.getIntValue("x"), 1) << c.what;
    }
}

TEST(BinaryAttributeForm, boundsNestedTrees) {
    FMemoryStream stream;
    // Every level is a valid tree with one entry that is again a tree, closed by the zero count
    // below, so depth alone makes the load fail. A level costs 4 + 6 + 2 + 2 = 14 bytes, which
    // lets a small input nest very deep.
    for (int32 i = 0; i < FBinaryRootArchive::kMaxNesting + 20; i++) {
        stream.writeInt32(1);
        stream.writeStringRecord("n");
        stream.writeUInt16(2);
        stream.writeUInt16(6);
    }
    stream.writeInt32(0);
    FAttributes tree;
    EXPECT_FALSE(loadTree(tree, stream));
}

TEST(BinaryAttributeForm, reportsUnregisteredNamedClassAndReadsTheRest) {
    class Reporter : public IArchiveErrorReporter {
    public:
        void report(int32 code, const char8*) override { codes.push_back(code); }
        std::vector<int32> codes;
    } reporter;
    IArchiveErrorReporter* previous = setArchiveErrorReporter(&reporter);
    FMemoryStream stream;
    stream.writeInt32(1);
    stream.writeStringRecord("list");
    stream.writeUInt16(2);
    stream.writeUInt16(101);
    stream.writeInt32(2);
    // This class is not registered. Its attributes, here an empty tree with count 0, must still be
    // read past, or the next class name would be looked for in the wrong place.
    stream.writeStringRecord("Nope");
    stream.writeInt32(0);
    stream.writeStringRecord("ArchiveNote");
    stream.writeInt32(1);
    stream.writeStringRecord("value");
    stream.writeUInt16(1);
    stream.writeInt64(3);
    FAttributes tree;
    EXPECT_TRUE(loadTree(tree, stream));
    // The stream announced two items; the unknown one is left out without a null in its place.
    EXPECT_EQ(tree.getListCount("list"), 1);
    CmObject* note = tree.getNextFromObjectList("list", "ArchiveNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(static_cast<ArchiveNote*>(note)->value, 3);
    note->release();
    // The return value stays true, so the reporter is where the skipped class shows up, once, as
    // -98.
    EXPECT_EQ(reporter.codes, (std::vector<int32>{-98}));
    restoreArchiveErrorReporter(previous);
}

TEST(BinaryAttributeForm, roundTripsCellsInTheirArchiveForm) {
    FIntIDAttribute number(0x656D614E);
    number.setInt(77);
    FStringIDAttribute text("label", 0, false);
    text.setString8("hello", false);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(number.save(writer));
        // Cells carry no count or index around them here, so they must be loaded in the order they
        // were saved and into the matching type.
        ASSERT_TRUE(text.save(writer));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // Both copies start without id or name, so what is checked below came from the stream.
    FIntIDAttribute numberCopy;
    FStringIDAttribute textCopy;
    ASSERT_TRUE(numberCopy.load(reader));
    ASSERT_TRUE(textCopy.load(reader));
    EXPECT_EQ(numberCopy.getId(), 0x656D614E);
    EXPECT_EQ(numberCopy.getInt(), 77);
    EXPECT_STREQ(textCopy.getName(), "label");
    EXPECT_STREQ(textCopy.getString8(), "hello");
    FAttributeValue broken;
    EXPECT_FALSE(broken.load(reader));
    // Both cells have been read by now, so this load starts with no cell left. It ends in a
    // different status from the cut-off number in the next test, which gives kStreamError.
    EXPECT_EQ(reader.getStatus(), CmArchive::kNegativeLength);
}

// A memory stream reports no error at its end, so a number cut off by the end of the data must be
// caught by the cell itself.
TEST(BinaryAttributeForm, refusesANumberCutOffByTheEndOfTheData) {
    struct Case {
        const char* name;
        void (*fill)(FAttributeValue&);
    };
    const Case cases[] = {
        {"integer", [](FAttributeValue& cell) { cell.setInt(0x0102030405060708); }},
        {"float", [](FAttributeValue& cell) { cell.setFloat(2.5); }},
    };
    for (const Case& c : cases) {
        FAttributeValue cell;
        c.fill(cell);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(cell.save(writer)) << c.name;
        }
        // Truncation cuts at the current position, so stepping back three bytes from the end
        // removes part of the number while leaving what precedes it intact.
        stream.seek(stream.getSize() - 3, 0);
        ASSERT_TRUE(stream.truncate()) << c.name;
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        FAttributeValue copy;
        EXPECT_FALSE(copy.load(reader)) << c.name;
        EXPECT_EQ(reader.getStatus(), CmArchive::kStreamError) << c.name;
        // The cell must not take on a number type with a half-read value in it.
        EXPECT_FALSE(copy.isInteger() || copy.isFloat()) << c.name;
    }
}

TEST(BinaryRootArchive, wholeArchiveOfRootsKeepsObjectsSharedBetweenThem) {
    auto* a = new ArchiveNode(1);
    auto* b = new ArchiveBranch(2);
    auto* c = new ArchiveNode(3);
    a->add(c);
    b->add(c);
    // The second root is also a child of the first, and c is a child of both, so the graph has two
    // shared objects. The order of the add calls fixes the indexes checked below: c at 0, b at 1.
    a->add(b);
    FMemoryStream stream;
    {
        FBinaryRootArchive writer(&stream, true);
        CmObject* roots[] = {a, b};
        ASSERT_TRUE(writer.writeRoots(roots, 2));
    }
    a->release();
    b->release();
    c->release();

    stream.rewind();
    CmArray out;
    // readRoots refuses an array that does not own its items, so this has to come first.
    out.setOwnership(CmContainer::kOwning);
    {
        FBinaryRootArchive reader(&stream, false);
        ASSERT_TRUE(reader.readRoots(out));
    }
    ASSERT_EQ(out.count(), 2);
    auto* first = static_cast<ArchiveNode*>(out.at(0));
    auto* second = static_cast<ArchiveNode*>(out.at(1));
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(second->value, 2);
    EXPECT_TRUE(second->isTypeOf("ArchiveBranch"));
    ASSERT_EQ(first->children.size(), 2u);
    ASSERT_EQ(second->children.size(), 1u);
    // The child and the second root must be the same object, not two copies with equal values.
    EXPECT_EQ(first->children[1], second);
    EXPECT_EQ(first->children[0], second->children[0]);
    EXPECT_EQ(first->children[0]->value, 3);
    // The cycle-free graph is released by the array alone.
    EXPECT_EQ(first->getRefCount(), 1);
}

TEST(BinaryRootArchive, wholeArchiveLeavesOutRootsOfAnotherTypeAndFailsBrokenRecords) {
    auto* node = new ArchiveNode(1);
    auto* branch = new ArchiveBranch(2);
    FMemoryStream stream;
    {
        FBinaryRootArchive writer(&stream, true);
        CmObject* roots[] = {node, branch};
        ASSERT_TRUE(writer.writeRoots(roots, 2));
        CmObject* withNull[] = {node, nullptr};
        // A null among the roots makes the whole call fail.
        EXPECT_FALSE(writer.writeRoots(withNull, 2));
    }
    node->release();
    branch->release();
    // Taken after the refused write. The truncated case cuts three bytes off this end and expects
    // a failure, so the refused write must not have appended anything.
    std::vector<uint8> good = binaryRootBytesOf(stream);

    struct Case {
        const char* what;
        std::vector<uint8> bytes;
        bool read;
        int32 roots;
        bool owning;
    };
    std::vector<uint8> badCode = good;
    // The first four bytes are the count, so the code starts at index 4.
    badCode[4] = 99; // the first item's code
    std::vector<uint8> truncated(good.begin(), good.end() - 3);
    // The read asks for ArchiveBranch, so the good bytes yield one of two roots and still succeed:
    // a root of another type is left out, not an error. The same bytes fail when the array does
    // not own its items. The last two rows are bare counts, 0x7FFFFFFF and -1.
    for (const Case& c :
         {Case{"filtered", good, true, 1, true}, Case{"not owning", good, false, 0, false},
          Case{"unknown item code", badCode, false, 0, true}, Case{"truncated", truncated, false, 0, true},
          Case{"huge count", {0xFF, 0xFF, 0xFF, 0x7F}, false, 0, true},
          Case{"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, false, 0, true}}) {
        FMemoryStream input;
        input.writeRaw(c.bytes.data(), int64(c.bytes.size()));
        input.rewind();
        CmArray out;
        if (c.owning) out.setOwnership(CmContainer::kOwning);
        FBinaryRootArchive reader(&input, false);
        EXPECT_EQ(reader.readRoots(out, "ArchiveBranch"), c.read) << c.what;
        // Failing cases expect 0 even when, as in the truncated one, part of the data was good:
        // the roots arrive together or not at all.
        EXPECT_EQ(out.count(), c.roots) << c.what;
        if (c.roots) {
            EXPECT_TRUE(out.at(0)->isTypeOf("ArchiveBranch"));
        }
    }
}
