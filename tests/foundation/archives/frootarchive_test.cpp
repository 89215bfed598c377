/*
 * Checks the container that stores named root objects as "ROOT" and "ARCH" chunk pairs behind a
 * twelve-byte header. The tests write roots to a stream or file, or damage a hand-made byte image,
 * then open a reader on the result and compare names, values and null answers. Edits in place are
 * checked by reading the same stream again afterwards. Objects are reference counted: the test
 * releases each node it creates, and releases a root it was given once, however often it asked for
 * it.
 */
#include "tests/foundation/fixtures/archivenode.h"
#include "tests/support/tempfolder.h"

#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Copies from the start of the buffer whatever the stream's position is, so it needs no rewind
// after a save or an edit. The result is a snapshot that later edits of the stream do not change.
std::vector<uint8> rootArchiveBytesOf(FMemoryStream& stream) {
    auto* data = static_cast<uint8*>(stream.getData());
    return std::vector<uint8>(data, data + stream.getSize());
}

// One root "Version" holding an ArchiveNode of value 7 without children, written big-endian:
// worked out by hand from the container, chunk and archive forms.
const std::vector<uint8> kOneRootFile = {
    'R', 'I', 'F', 'F', 0, 0, 0, 95, 'M', 'R', 'C', 'K',
    // "ROOT", 26 bytes: name length 7, "Version", class length 11, "ArchiveNode".
    'R', 'O', 'O', 'T', 0, 0, 0, 26, 0, 0, 0, 7, 'V', 'e', 'r', 's', 'i', 'o', 'n', 0, 0, 0, 11, 'A', 'r',
    'c', 'h', 'i', 'v', 'e', 'N', 'o', 'd', 'e',
    // "ARCH", 53 bytes: -2 "CmObject" version 0, -1 "ArchiveNode" version 1, length 8, value 7,
    // no children.
    'A', 'R', 'C', 'H', 0, 0, 0, 53, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 9, 'C', 'm', 'O', 'b', 'j', 'e', 'c',
    't', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 12, 'A', 'r', 'c', 'h', 'i', 'v', 'e', 'N', 'o', 'd', 'e',
    0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0, 0};

// Keeps the error codes in order of arrival and drops the text. One log can be passed to several
// getRoot calls, so its codes are not tied to a single root.
class RootArchiveErrorLog : public CmArchiveCallback {
public:
    void onError(int32 code, const char8*) override { codes.push_back(code); }
    std::vector<int32> codes;
};

} // namespace

TEST(FRootArchive, writesTheProjectFileFormByteForByte) {
    auto* version = new ArchiveNode(7);
    FMemoryStream stream;
    // The order must be set before anything is written: the expected image has its numbers high
    // byte first, so the size 95 has to come out as 0, 0, 0, 95.
    stream.setByteOrder(1);
    FRootArchive writer(&stream);
    writer.addRoot("Version", version);
    ASSERT_TRUE(writer.save(FRootArchive::kProjectType));
    // The size 95 counts both chunks with their eight-byte heads, (8 + 26) + (8 + 53), but not the
    // twelve-byte header, so the image is 107 bytes long. The damage tests further down start from
    // this image, so a change of the written form has to be carried over to it and to their
    // offsets.
    EXPECT_EQ(rootArchiveBytesOf(stream), kOneRootFile);
    version->release();

    FRootArchive reader(&stream);
    ASSERT_TRUE(reader.open(FRootArchive::kProjectType));
    ASSERT_EQ(reader.countRoots(), 1);
    EXPECT_STREQ(reader.getRootClassName(0), "ArchiveNode");
    CmObject* root = reader.getRoot("Version");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(root)->value, 7);
    // Asking again answers the same object instead of loading a second copy, and the one release
    // below covers both requests.
    EXPECT_EQ(reader.getRoot("Version"), root);
    EXPECT_EQ(reader.getRoot("Absent"), nullptr);
    root->release();
}

TEST(FRootArchive, writesEmptyContainerAsTwelveBytes) {
    FMemoryStream stream;
    stream.setByteOrder(1);
    FRootArchive writer(&stream);
    ASSERT_TRUE(writer.save(FRootArchive::kProjectType));
    EXPECT_EQ(rootArchiveBytesOf(stream),
              (std::vector<uint8>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'M', 'R', 'C', 'K'}));
    FRootArchive reader(&stream);
    EXPECT_TRUE(reader.open(FRootArchive::kProjectType));
    EXPECT_EQ(reader.countRoots(), 0);
    // Another form type is refused, yet the archive still counts as valid: a wrong type and a
    // broken container are told apart.
    EXPECT_FALSE(reader.open(0x504F4F4C));
    EXPECT_TRUE(reader.isValid());
}

TEST(FRootArchive, roundTripsNestedGraphWithSharedObjectsThroughAFile) {
    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    // The clip hangs both under the track and directly under the arrangement. The reader has to
    // rebuild it as one object reached by two paths, which the pointer comparison further down
    // checks; two equal copies would fail it.
    auto* arrangement = new ArchiveNode(1);
    auto* track = new ArchiveBranch(2);
    auto* clip = new ArchiveNode(3);
    track->add(clip);
    arrangement->add(track);
    arrangement->add(clip);
    auto* note = new ArchiveNote;
    note->value = 99;
    auto* version = new ArchiveNode(5);

    FNPath path = folder.path("song.rlpr");
    {
        // No stream is handed over, since saveFile works from the path.
        FRootArchive writer(nullptr);
        writer.addRoot("Version", version);
        writer.addRoot("Arrangement1", arrangement);
        writer.addRoot("Metadata", note);
        ASSERT_TRUE(writer.saveFile(&path, FRootArchive::kProjectType));
    }
    EXPECT_FALSE(folder.exists("song.rlpr.saving"));
    std::string content = folder.readFile("song.rlpr");
    ASSERT_GT(content.size(), 12u);
    EXPECT_EQ(content.substr(0, 4), "RIFF");
    EXPECT_EQ(content.substr(8, 4), "MRCK");
    // Plain char may be signed, so each byte passes through uint8 first; a byte of 0x80 or more
    // would otherwise spread its sign over the higher bytes. The bytes 0, 0, 1, 44 give 256 + 44 =
    // 300.
    uint32 riffSize =
        (uint8(content[4]) << 24) | (uint8(content[5]) << 16) | (uint8(content[6]) << 8) | uint8(content[7]);
    // The size leaves out the whole twelve-byte header, whereas ordinary RIFF counts the four
    // bytes of the form type as well and would give the file size minus 8.
    EXPECT_EQ(riffSize, content.size() - 12);

    FStream* file = FNFileSystem::instance()->openStream(&path, 1, nullptr);
    ASSERT_NE(file, nullptr);
    // Sizes in the file stand high byte first, so the order is set before the reader takes its
    // first number.
    file->setByteOrder(1);
    {
        FRootArchive reader(file);
        ASSERT_TRUE(reader.open(FRootArchive::kProjectType));
        ASSERT_EQ(reader.countRoots(), 3);
        auto* copy = static_cast<ArchiveNode*>(reader.getRoot("Arrangement1", nullptr, "ArchiveNode"));
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->children.size(), 2u);
        ArchiveNode* trackCopy = copy->children[0];
        // The child list is typed by the base class, so this shows that the stored class, not just
        // the node's value, came back.
        EXPECT_TRUE(trackCopy->isTypeOf("ArchiveBranch"));
        ASSERT_EQ(trackCopy->children.size(), 1u);
        EXPECT_EQ(trackCopy->children[0], copy->children[1]);
        EXPECT_EQ(copy->children[1]->value, 3);
        auto* noteCopy = static_cast<ArchiveNote*>(reader.getRoot("Metadata"));
        ASSERT_NE(noteCopy, nullptr);
        EXPECT_EQ(noteCopy->value, 99);
        // The root exists but is an ArchiveNode: a class that does not match gives null, just as a
        // missing name does, and leaves nothing to release.
        EXPECT_EQ(reader.getRoot("Version", nullptr, "ArchiveNote"), nullptr);
        copy->release();
        noteCopy->release();
    }
    // The stream is closed only after the block above has ended, because the reader was built on
    // this pointer and must be gone first.
    FNFileSystem::instance()->closeStream(file);
    for (CmObject* object : std::vector<CmObject*>{arrangement, track, clip, note, version})
        object->release();
}

TEST(FRootArchive, failsUnregisteredRootAloneAndLoadsTheOthers) {
    // The class name of the second root is rewritten to one nobody registered.
    auto* first = new ArchiveNode(1);
    auto* second = new ArchiveNode(2);
    auto* third = new ArchiveNode(3);
    FMemoryStream stream;
    stream.setByteOrder(1);
    {
        FRootArchive writer(&stream);
        writer.addRoot("A", first);
        writer.addRoot("B", second);
        writer.addRoot("C", third);
        ASSERT_TRUE(writer.save(FRootArchive::kProjectType));
    }
    first->release();
    second->release();
    third->release();
    // In B's archive the class definition "ArchiveNode" follows "CmObject": patch its first letter.
    auto* data = static_cast<char8*>(stream.getData());
    std::string all(data, size_t(stream.getSize()));
    // Skips A's "ARCH" to land on B's. The class name also stands in B's "ROOT" chunk, but that
    // lies before this point, so the search below finds the one inside the archive. "ARCH" cannot
    // match "ArchiveNode", as the search heeds case.
    size_t b = all.find("ARCH", all.find("ARCH") + 4);
    ASSERT_NE(b, std::string::npos);
    b = all.find("ArchiveNode", b);
    ASSERT_NE(b, std::string::npos);
    // Written through the pointer into the stream's own buffer; the string above is only a copy
    // for searching. Swapping one letter keeps every length and chunk size right, so the class
    // lookup is the only thing that can fail.
    data[b] = 'Z';

    FRootArchive reader(&stream);
    ASSERT_TRUE(reader.open(FRootArchive::kProjectType));
    RootArchiveErrorLog log;
    // The broken root is asked for between two whole ones, so C also shows that the failure does
    // not spoil later reads from the same archive.
    CmObject* a = reader.getRoot("A", &log);
    CmObject* missing = reader.getRoot("B", &log);
    CmObject* c = reader.getRoot("C", &log);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(missing, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(c)->value, 3);
    // Looks for the code anywhere in the log, so further codes reported for the same root do not
    // fail the test.
    EXPECT_NE(std::find(log.codes.begin(), log.codes.end(), CmArchive::kUnknownClass), log.codes.end());
    a->release();
    c->release();
}

TEST(FRootArchive, refusesBrokenContainers) {
    // One way to damage the image: the text names the case when it fails, and the function changes
    // a fresh copy of the bytes. The lambdas capture nothing, which is what lets them convert to a
    // plain function pointer.
    struct Case {
        const char8* what;
        void (*change)(std::vector<uint8>&);
    };
    // Offsets in the image: 4 to 7 hold the container size, 12 to 15 "ROOT", 16 to 19 that chunk's
    // size and 20 to 23 the name length. Byte 17 set to 0x7F makes the chunk size 0x007F001A, over
    // eight million. A name length of 60 exceeds the chunk's 26 bytes. Cutting at 40 ends inside
    // the root chunk, which runs up to 46.
    const Case cases[] = {
        {"not RIFF", [](std::vector<uint8>& b) { b[0] = 'X'; }},
        {"interrupted save (size 0 before roots)", [](std::vector<uint8>& b) { b[7] = 0; }},
        {"negative size", [](std::vector<uint8>& b) { b[4] = b[5] = b[6] = b[7] = 0xFF; }},
        {"chunk beyond the file", [](std::vector<uint8>& b) { b[17] = 0x7F; }},
        {"name longer than its chunk", [](std::vector<uint8>& b) { b[23] = 60; }},
        {"truncated", [](std::vector<uint8>& b) { b.resize(40); }},
        {"ARCH before ROOT",
         [](std::vector<uint8>& b) {
             b[12] = 'A';
             b[13] = 'R';
             b[14] = 'C';
             b[15] = 'H';
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8> bytes = kOneRootFile;
        c.change(bytes);
        FMemoryStream stream;
        stream.setByteOrder(1);
        stream.writeRaw(bytes.data(), int64(bytes.size()));
        FRootArchive reader(&stream);
        EXPECT_FALSE(reader.open(FRootArchive::kProjectType)) << c.what;
    }
}

TEST(FRootArchive, checksArchiveChunkIdBeforeReadingARoot) {
    std::vector<uint8> bytes = kOneRootFile;
    // The header takes 12 bytes and the "ROOT" chunk 8 + 26, so the archive chunk's id starts at
    // 46. Opening still succeeds with this damage; it shows only when the root itself is asked
    // for.
    bytes[46] = 'X'; // "ARCH" becomes "XRCH"
    FMemoryStream stream;
    stream.setByteOrder(1);
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    FRootArchive reader(&stream);
    ASSERT_TRUE(reader.open(FRootArchive::kProjectType));
    EXPECT_EQ(reader.getRoot("Version"), nullptr);
}

TEST(FRootArchive, failedSaveLeavesTheOldFileIntact) {
    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    FNPath path = folder.path("song.rlpr");
    auto* good = new ArchiveNode(1);
    {
        FRootArchive writer(nullptr);
        writer.addRoot("Version", good);
        ASSERT_TRUE(writer.saveFile(&path, FRootArchive::kProjectType));
    }
    std::string before = folder.readFile("song.rlpr");
    auto* bad = new ArchiveNode(2);
    bad->failSave = true;
    {
        FRootArchive writer(nullptr);
        // The good root comes first and the failing one second, so the save breaks down after a
        // root that could be stored.
        writer.addRoot("Version", good);
        writer.addRoot("Arrangement1", bad);
        EXPECT_FALSE(writer.saveFile(&path, FRootArchive::kProjectType));
    }
    EXPECT_EQ(folder.readFile("song.rlpr"), before);
    EXPECT_FALSE(folder.exists("song.rlpr.saving"));

    // A save that fails on a stream leaves size 0 behind: such a file does not open as empty.
    FMemoryStream stream;
    stream.setByteOrder(1);
    FRootArchive writer(&stream);
    writer.addRoot("Version", good);
    writer.addRoot("Arrangement1", bad);
    EXPECT_FALSE(writer.save(FRootArchive::kProjectType));
    FRootArchive reader(&stream);
    // An empty container has size 0 too, but ends after its twelve bytes and opens. What refuses
    // this one is the size 0 with chunks behind it.
    EXPECT_FALSE(reader.open(FRootArchive::kProjectType));
    good->release();
    bad->release();
}

TEST(FRootArchive, appendsRemovesAndReplacesRootsInPlace) {
    auto* one = new ArchiveNode(1);
    auto* two = new ArchiveNode(2);
    FMemoryStream stream;
    stream.setByteOrder(1);
    {
        FRootArchive writer(&stream);
        writer.addRoot("Version", one);
        ASSERT_TRUE(writer.save(FRootArchive::kProjectType));
    }
    FRootArchive editor(&stream);
    // No open call is needed before an edit. A name already present is refused, as the next line
    // shows, and the stream keeps the first "Devices".
    ASSERT_TRUE(editor.appendRoot("Devices", two));
    EXPECT_FALSE(editor.appendRoot("Devices", two));
    ASSERT_TRUE(editor.removeRoot("Version"));
    // Opened again after each edit, so the count and the names below are read back from the
    // stream.
    ASSERT_TRUE(editor.open(FRootArchive::kProjectType));
    ASSERT_EQ(editor.countRoots(), 1);
    EXPECT_STREQ(editor.getRootName(0), "Devices");
    ASSERT_TRUE(editor.replaceRoot("Devices", one));
    ASSERT_TRUE(editor.open(FRootArchive::kProjectType));
    CmObject* back = editor.getRoot("Devices");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(back)->value, 1);
    // One root with a seven-letter name takes as much room as "Version" did: 107 bytes in all, so
    // 107 - 12 = 95. Byte 7 alone can stand for the size only because it is below 256. The check
    // also shows that the edits left no old bytes at the end of the stream.
    EXPECT_EQ(int64(stream.getSize()) - 12, int64(static_cast<uint8*>(stream.getData())[7]));
    back->release();
    one->release();
    two->release();
}

TEST(FRootArchive, staticConveniencesEditAFileOfAnyFormType) {
    const int32 poolType = 0x504F4F4C; // "POOL"
    auto* first = new ArchiveNode(1);
    auto* second = new ArchiveNode(2);
    FMemoryStream stream;
    stream.setByteOrder(1);
    {
        FRootArchive writer(&stream);
        writer.addRoot("Pool1", first);
        ASSERT_TRUE(writer.save(poolType));
    }
    // The static calls take no form type and leave the stored one as it is: the stream still opens
    // as poolType at the end.
    EXPECT_TRUE(FRootArchive::addRootTo(&stream, "Extra", second));
    EXPECT_FALSE(FRootArchive::addRootTo(&stream, "Extra", first));
    EXPECT_TRUE(FRootArchive::replaceRootIn(&stream, "Pool1", second));
    // Replacing a name that is not there adds it, while the line above swaps an existing root.
    // After both, "Pool1" and "Extra" hold 2 and "Fresh" holds 1.
    EXPECT_TRUE(FRootArchive::replaceRootIn(&stream, "Fresh", first));

    struct Case {
        const char8* name;
        int32 value;
    };
    for (Case c : {Case{"Pool1", 2}, Case{"Extra", 2}, Case{"Fresh", 1}}) {
        CmObject* back = FRootArchive::readRootFrom(&stream, c.name, "ArchiveNode");
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(static_cast<ArchiveNode*>(back)->value, c.value) << c.name;
        back->release();
    }
    EXPECT_EQ(FRootArchive::readRootFrom(&stream, "Pool1", "CmString"), nullptr);
    EXPECT_EQ(FRootArchive::readRootFrom(&stream, "Missing"), nullptr);

    EXPECT_TRUE(FRootArchive::removeRootFrom(&stream, "Extra"));
    EXPECT_FALSE(FRootArchive::removeRootFrom(&stream, "Extra"));
    FRootArchive reader(&stream);
    ASSERT_TRUE(reader.open(poolType));
    ASSERT_EQ(reader.countRoots(), 2);
    EXPECT_STREQ(reader.getRootName(0), "Pool1");
    EXPECT_STREQ(reader.getRootName(1), "Fresh");

    FMemoryStream notAContainer;
    // Four bytes are too few even for the twelve-byte header, so reading answers null and adding
    // is refused.
    notAContainer.writeInt32(5);
    EXPECT_EQ(FRootArchive::readRootFrom(&notAContainer, "Pool1"), nullptr);
    EXPECT_FALSE(FRootArchive::addRootTo(&notAContainer, "Pool1", first));
    first->release();
    second->release();
}

// A file listing one name twice (none of our editors writes one; addRoot does not check) lists
// the name once, so that a caller asking once per listed name takes over each object's reference
// once. The later root stays in the file and is listed again when the first is removed.
TEST(FRootArchive, listsARootNameStoredTwiceOnce) {
    auto* first = new ArchiveNode(1);
    auto* second = new ArchiveNode(2);
    auto* other = new ArchiveNode(3);
    FMemoryStream stream;
    stream.setByteOrder(1);
    {
        FRootArchive writer(&stream);
        writer.addRoot("State", first);
        writer.addRoot("State", second);
        writer.addRoot("Other", other);
        ASSERT_TRUE(writer.save(FRootArchive::kProjectType));
    }
    struct Case {
        const char8* name;
        int32 value;
    };
    // An ASSERT that fails in here leaves only the lambda, not the test, so the steps after a
    // failed call still run. It must return nothing, as ASSERT needs a void function.
    auto expectRoots = [&stream](std::vector<Case> expected) {
        FRootArchive reader(&stream);
        // Saving and editing move the stream's position, so each reading starts from the
        // beginning.
        stream.rewind();
        ASSERT_TRUE(reader.open(FRootArchive::kProjectType));
        ASSERT_EQ(reader.countRoots(), int32(expected.size()));
        for (size_t i = 0; i < expected.size(); i++) {
            EXPECT_STREQ(reader.getRootName(int32(i)), expected[i].name);
            // Asked for by the listed name, as a caller walking the list would. Of the two "State"
            // roots the first one stored answers, with value 1.
            CmObject* object = reader.getRoot(reader.getRootName(int32(i)));
            ASSERT_NE(object, nullptr) << expected[i].name;
            EXPECT_EQ(static_cast<ArchiveNode*>(object)->value, expected[i].value) << expected[i].name;
            object->release();
        }
    };
    expectRoots({Case{"State", 1}, Case{"Other", 3}});
    // The root after the repeated name keeps its own extent: removing it leaves the others whole.
    ASSERT_TRUE(FRootArchive::removeRootFrom(&stream, "Other"));
    expectRoots({Case{"State", 1}});
    // Takes out only the first "State"; the second, with value 2, then answers to the name.
    ASSERT_TRUE(FRootArchive::removeRootFrom(&stream, "State"));
    expectRoots({Case{"State", 2}});
    first->release();
    second->release();
    other->release();
}

// A chunk of another kind between a root's "ROOT" and "ARCH" chunks (a file some other writer
// made): the root still loads from its "ARCH" chunk, and removing the root takes the whole span
// out, so the roots after it stay readable.
TEST(FRootArchive, aChunkBetweenARootsNameAndItsArchiveIsWalkedOver) {
    std::vector<uint8> bytes = kOneRootFile;
    const std::vector<uint8> junk = {'J', 'U', 'N', 'K', 0, 0, 0, 4, 'x', 'x', 'x', 'x'};
    // Offset 46 is the end of the "ROOT" chunk: header 12, chunk head 8, contents 26.
    bytes.insert(bytes.begin() + 12 + 8 + 26, junk.begin(), junk.end());
    // The container size must grow with the insert, or the last chunk would reach past the stated
    // end. 95 + 12 = 107 still fits the lowest size byte, so the other three stay 0.
    bytes[7] = uint8(bytes[7] + junk.size());
    FMemoryStream stream;
    stream.setByteOrder(1);
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    auto* other = new ArchiveNode(9);
    // Added behind the altered root, so that removing "Version" later has to move it forward.
    ASSERT_TRUE(FRootArchive::addRootTo(&stream, "Other", other));
    other->release();

    CmObject* version = FRootArchive::readRootFrom(&stream, "Version", "ArchiveNode");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(version)->value, 7);
    version->release();

    ASSERT_TRUE(FRootArchive::removeRootFrom(&stream, "Version"));
    FRootArchive reader(&stream);
    ASSERT_TRUE(reader.open(FRootArchive::kProjectType));
    ASSERT_EQ(reader.countRoots(), 1);
    EXPECT_STREQ(reader.getRootName(0), "Other");
    CmObject* back = reader.getRoot("Other", nullptr, "ArchiveNode");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(back)->value, 9);
    back->release();
    const std::vector<uint8> left = rootArchiveBytesOf(stream);
    // Searches for the id "JUNK" alone, so a leftover chunk head is found even if its contents
    // were gone.
    EXPECT_EQ(std::search(left.begin(), left.end(), junk.begin(), junk.begin() + 4), left.end());
}

// A damaged file holding a second "ARCH" chunk after a root's archive: the reader skips it, and
// removing the root takes it out too, so that it cannot stand first in the file and make the roots
// after it unreadable. The same archive object still reads those roots at their new places.
TEST(FRootArchive, removingARootTakesItsSecondArchiveChunkWithIt) {
    std::vector<uint8> bytes = kOneRootFile;
    const size_t archiveAt = 12 + 8 + 26;
    // Everything from offset 46 to the end of the image: one whole "ARCH" chunk of 8 + 53 = 61
    // bytes.
    const std::vector<uint8> secondArchive(kOneRootFile.begin() + archiveAt, kOneRootFile.end());
    bytes.insert(bytes.end(), secondArchive.begin(), secondArchive.end());
    // 95 + 61 = 156 is still below 256, so changing the lowest byte is enough.
    bytes[7] = uint8(bytes[7] + secondArchive.size());
    FMemoryStream stream;
    stream.setByteOrder(1);
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    auto* other = new ArchiveNode(9);
    ASSERT_TRUE(FRootArchive::addRootTo(&stream, "Other", other));
    other->release();

    FRootArchive editor(&stream);
    // The span to remove is the "ROOT" chunk and both archives, 34 + 61 + 61 = 156 bytes. Taking
    // only 95 would leave an "ARCH" chunk first in the file, a form that open refuses.
    ASSERT_TRUE(editor.removeRoot("Version"));

    FRootArchive reader(&stream);
    ASSERT_TRUE(reader.open(FRootArchive::kProjectType));
    ASSERT_EQ(reader.countRoots(), 1);
    EXPECT_STREQ(reader.getRootName(0), "Other");
    CmObject* back = reader.getRoot("Other", nullptr, "ArchiveNode");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(back)->value, 9);
    back->release();

    // The editor was not opened again, so its own list of places must have followed the removal.
    CmObject* kept = editor.getRoot("Other", nullptr, "ArchiveNode");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(static_cast<ArchiveNode*>(kept)->value, 9);
    kept->release();
}
