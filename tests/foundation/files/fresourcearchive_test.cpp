/*
 * Tests FResourceArchive from both ends: archives it packs are compared with the expected bytes or
 * extracted again, and archives assembled by hand from header, data, directory and footer are
 * given to open(). The helpers le32, record and footerV1 build that layout, and the ArchiveTest
 * fixture supplies a temporary folder and the pack and open steps. Further tests change an opened
 * archive through streams, links and deletions, then save it or extract it and look at the files
 * on disk. Process-wide state, namely the application services, the tree factory and TMPDIR, is
 * set by the tests that need it.
 */
#include "sequencer/foundation/compression/fcompressionengine.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"
#include "tests/support/recordingconsole.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Writes the number lowest byte first whatever the machine's own byte order, so the expected files
// are the same everywhere: 23 becomes 17 00 00 00 in hex.
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Runs from the highest byte down, shifting what it has by eight bits each time. The cast to
// uint8_t matters: a char of 0xFF may be negative, and its sign bits would otherwise fill the
// upper part of the result.
uint32_t resourceReadLe32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// A version-1 record of a stored file or a folder.
std::string record(uint32_t flags, uint32_t offset, uint32_t size, const std::string& name) {
    return le32(flags) + le32(offset) + le32(size) + name + std::string(1, '\0');
}

// The footer is 16 bytes long and states that length itself, just before the four closing letters.
// A reader can therefore start at the end of the file, learn the footer's size and step back over
// the directory. For the one record of a file named "x" the directory is 12 + 2 = 14 bytes.
std::string footerV1(const std::string& directory, uint32_t count) {
    return le32(static_cast<uint32_t>(directory.size())) + le32(count) + le32(16) + "TRFF";
}

// 23 bytes long with its CR LF, which is why the first data byte in the hand-made records below
// has offset 23.
const std::string kHeader = "Tolvane Resource File\r\n";

FPath archivePath(const char16* text) {
    return FPath(text, FPath::kFile);
}

struct ArchiveTest : ::testing::Test {
    TempFolder temp;

    // Hands the caller a reference to release, or null when open() refuses the file; in that case
    // the archive has already been released here. Tests for broken archives rely on the null.
    FResourceArchive* openArchive(const std::string& name) {
        FNPath path = temp.path(name);
        auto* archive = new FResourceArchive(&path);
        if (!archive->open()) {
            archive->release();
            return nullptr;
        }
        return archive;
    }
    // The engine id is passed only along with kPackCompress; without it pack() gets a null and
    // stores the data as it is. The archive is closed before the result is returned, so a test can
    // read the finished file straight away.
    bool packFolder(const std::string& folder, const std::string& name, int32 options) {
        FNPath source = temp.path(folder, FPath::kFolder);
        FNPath path = temp.path(name);
        auto* archive = new FResourceArchive(&path);
        FUID id(FZlibEngine::classId);
        bool ok = archive->pack(&source, options, nullptr,
                                (options & FResourceArchive::kPackCompress) ? &id : nullptr);
        archive->close();
        archive->release();
        return ok;
    }
    // Gives -1 for a folder that cannot be opened, so a missing folder cannot pass for an empty
    // one in a check against 0. The entries "." and ".." are left out because readdir lists them
    // even in an empty folder.
    int countEntries(const std::string& folder) {
        int n = 0;
        DIR* dir = opendir(temp.nativeOf(folder).c_str());
        if (!dir) return -1;
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
        closedir(dir);
        return n;
    }
};

// Pins the layout exactly, so a change to it shows up here even if packing and opening still agree
// with each other. The first file is 23 bytes of header, 5 of data, an 18-byte record and 16 of
// footer, 62 in all. An empty folder leaves header and footer alone, 39 bytes.
TEST_F(ArchiveTest, writesStoredArchiveByteForByte) {
    temp.makeFolder("src");
    temp.writeFile("src/a.txt", "hello");
    ASSERT_TRUE(packFolder("src", "one.trf", FResourceArchive::kPackRecursive));
    std::string directory = record(2 | 8, 23, 5, "a.txt");
    std::string expected = kHeader + "hello" + directory + footerV1(directory, 1);
    EXPECT_EQ(temp.readFile("one.trf"), expected);

    temp.makeFolder("empty");
    ASSERT_TRUE(packFolder("empty", "empty.trf", FResourceArchive::kPackRecursive));
    EXPECT_EQ(temp.readFile("empty.trf"), kHeader + footerV1("", 0));
    EXPECT_EQ(temp.sizeOf("empty.trf"), 23 + 16);
}

TEST_F(ArchiveTest, folderRoundTripsThroughCompressedArchive) {
    const std::string text = [] {
        std::string t;
        for (int i = 0; i < 5000; ++i) t += "marker " + std::to_string(i) + "\n";
        return t;
    }();
    // Random bytes from a fixed seed: they do not compress, yet are the same in each run.
    const std::string noise = randomBytes(30000, 7);
    temp.makeFolder("src");
    temp.makeFolder("src/bitmaps");
    temp.makeFolder("src/bitmaps/deep");
    temp.makeFolder("src/nothing");
    temp.writeFile("src/skin.xml", text);
    temp.writeFile("src/noise.bin", noise);
    temp.writeFile("src/empty.txt", "");
    temp.writeFile("src/bitmaps/knob.png", text + noise);
    temp.writeFile("src/bitmaps/deep/Grüße.txt", "unicode name");
    ASSERT_TRUE(
        packFolder("src", "skin.trf", FResourceArchive::kPackCompress | FResourceArchive::kPackRecursive));

    std::string bytes = temp.readFile("skin.trf");
    // Must come before the checks below: with a shorter file, size() - 48 would wrap round to a
    // huge position and substr would throw.
    ASSERT_GT(bytes.size(), 23u + 48u);
    EXPECT_EQ(bytes.substr(0, 23), kHeader);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "TRF3");
    // This longer footer is the 16-byte form with a 32-character engine id in front, hence 48.
    // Counted from the end, the closing letters are at 4, the footer length at 8, the record count
    // at 12 and the engine id at 48.
    EXPECT_EQ(resourceReadLe32(bytes, bytes.size() - 8), 48u);
    EXPECT_EQ(bytes.substr(bytes.size() - 48, 32), FZlibEngine::kClassIdText);
    // Root: 3 files; bitmaps: 1 file and deep (1 file + 2) then +2; nothing: 0 + 2.
    EXPECT_EQ(resourceReadLe32(bytes, bytes.size() - 12), 3u + (1u + 3u + 2u) + 2u);

    FResourceArchive* archive = openArchive("skin.trf");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->getVersion(), FResourceArchive::kVersion3);
    ASSERT_NE(archive->getEngine(), nullptr);

    // The compressed entry is a plain zlib stream: Python's zlib must read it.
    FPath xml = archivePath(u"\\SKIN.xml");
    // The lookup also ignores case here, since the file was packed as skin.xml.
    auto* entry = static_cast<FResourceEntry*>(archive->findNode(&xml));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isCompressed());
    EXPECT_EQ(entry->getUnpackedSize(), static_cast<int64>(text.size()));
    // Cuts the stored bytes straight out of the archive file, so that neither the archive's reader
    // nor its engine takes part in the check that follows.
    temp.writeFile("entry.z", bytes.substr(static_cast<size_t>(entry->getOffset()),
                                           static_cast<size_t>(entry->getStoredSize())));
    temp.writeFile("entry.txt", text);
    ASSERT_TRUE(toolInstalled("python3"));
    // The script exits with 0 only if the unpacked bytes equal the original text, so the exit code
    // covers both the stream format and the content.
    const ToolRun zlibCheck = runTool({"python3", "-c",
                                       "import zlib,sys; d=zlib.decompress(open(sys.argv[1],'rb').read()); "
                                       "sys.exit(0 if d==open(sys.argv[2],'rb').read() else 1)",
                                       temp.nativeOf("entry.z"), temp.nativeOf("entry.txt")});
    EXPECT_EQ(zlibCheck.exitCode, 0) << zlibCheck.output;

    // Random bytes do not get smaller: stored even in a compressed archive.
    FPath noisePath = archivePath(u"\\noise.bin");
    auto* noiseEntry = static_cast<FResourceEntry*>(archive->findNode(&noisePath));
    ASSERT_NE(noiseEntry, nullptr);
    EXPECT_FALSE(noiseEntry->isCompressed());

    temp.makeFolder("out");
    FNPath out = temp.path("out", FPath::kFolder);
    ASSERT_TRUE(archive->extractAll(&out, nullptr));
    EXPECT_EQ(temp.readFile("out/skin.xml"), text);
    EXPECT_EQ(temp.readFile("out/noise.bin"), noise);
    // Existence is checked on its own, because an entry without data could be skipped unnoticed
    // during extraction.
    EXPECT_TRUE(temp.exists("out/empty.txt"));
    EXPECT_EQ(temp.sizeOf("out/empty.txt"), 0);
    EXPECT_EQ(temp.readFile("out/bitmaps/knob.png"), text + noise);
    EXPECT_EQ(temp.readFile("out/bitmaps/deep/Grüße.txt"), "unicode name");
    EXPECT_TRUE(temp.exists("out/nothing"));
    archive->release();
}

// Names that could leave the extraction folder make the whole archive unreadable.
TEST_F(ArchiveTest, refusesArchivesWithUnsafeNames) {
    // Each archive has one real data byte, "X", at offset 23, and a footer that matches its
    // directory, so the name is the only thing left to refuse. In the last case a record named
    // ".." is an error for a file (flag 2), although the folder record (flag 1) of the same name
    // right after it is the normal end of folder "a".
    struct Case {
        const char* what;
        std::string directory;
        uint32_t count;
    } cases[] = {
        {"dot-dot file", record(2, 23, 1, ".."), 1},
        {"dot file", record(2, 23, 1, "."), 1},
        {"parent path", record(2, 23, 1, "..\\evil"), 1},
        {"slash", record(2, 23, 1, "../evil"), 1},
        {"absolute", record(2, 23, 1, "/etc/passwd"), 1},
        {"empty name", record(2, 23, 1, ""), 1},
        {"dot-dot file in a folder", record(1, 0, 0, "a") + record(2, 23, 1, "..") + record(1, 0, 0, ".."),
         3},
    };
    for (const Case& c : cases) {
        temp.writeFile("bad.trf", kHeader + "X" + c.directory + footerV1(c.directory, c.count));
        FResourceArchive* archive = openArchive("bad.trf");
        EXPECT_EQ(archive, nullptr) << c.what;
        if (archive) archive->release();
    }
    // The control case: a sane name opens.
    std::string good = record(2, 23, 1, "x");
    temp.writeFile("good.trf", kHeader + "X" + good + footerV1(good, 1));
    FResourceArchive* archive = openArchive("good.trf");
    ASSERT_NE(archive, nullptr);
    archive->release();
}

// Records the alerts the archive shows the user.
struct AlertRecorder : IApplicationServices {
    // Installs itself for the whole process and resets the services to null when destroyed, so
    // only one recorder should exist at a time. The test below makes a new one for each case,
    // which also starts the list of alerts empty.
    AlertRecorder() { setApplicationServices(this); }
    ~AlertRecorder() override { setApplicationServices(nullptr); }
    void showAlert(const ConstString& text) override { alerts.emplace_back(text); }
    std::vector<String> alerts;
};

TEST_F(ArchiveTest, refusesBrokenDirectoriesAndHeaders) {
    // Twelve bytes of numbers plus "x" and its terminator, 14 in all. Several cases below combine
    // this valid record with a broken header or footer.
    std::string one = record(2, 23, 1, "x");
    struct Case {
        const char* what;
        std::string bytes;
        bool alerts = false;
    } cases[] = {
        {"LF only", "Tolvane Resource File\n" + one + footerV1(one, 1)},
        {"header case", "tolvane resource file\r\n" + one + footerV1(one, 1)},
        {"magic",
         kHeader + "X" + one + le32(static_cast<uint32_t>(one.size())) + le32(1) + le32(16) + "TRFX"},
        {"data beyond directory",
         [] {
             // The record claims 5000 bytes from offset 23, but the directory begins after a
             // single data byte, at offset 24.
             std::string d = record(2, 23, 5000, "x");
             return kHeader + "X" + d + footerV1(d, 1);
         }()},
        {"negative size",
         [] {
             // Read as a signed 32-bit number this size is -16. A check that only compared offset
             // plus size with the directory's start would let it through, since 23 - 16 is small
             // enough.
             std::string d = record(2, 23, 0xFFFFFFF0u, "x");
             return kHeader + "X" + d + footerV1(d, 1);
         }()},
        {"record count past directory", kHeader + "X" + one + footerV1(one, 1000000)},
        {"directory larger than file", kHeader + "X" + one + le32(0x7FFFFFF0u) + le32(1) + le32(16) + "TRFF"},
        {"compressed size claim",
         [] {
             // With flag 4 the record has a fourth number, the unpacked size. Here one stored byte
             // claims to unpack to 2147483647, and the archive must be refused on opening, before
             // anybody reserves memory for that.
             std::string d =
                 le32(2 | 4) + le32(23) + le32(1) + le32(0x7FFFFFFFu) + "x" + std::string(1, '\0');
             return kHeader + "X" + d + footerV1(d, 1);
         }()},
        {"unknown engine",
         [] {
             // This archive is well formed apart from its engine id, so it gets as far as the
             // engine lookup. The footer length is 48 because the 32 characters of the id come
             // before the usual 16 bytes.
             std::string d = record(2, 23, 1, "x");
             return kHeader + "X" + d + std::string("00000000000000000000000000000001") +
                    le32(static_cast<uint32_t>(d.size())) + le32(1) + le32(48) + "TRF2";
         }(),
         true},
    };
    for (const Case& c : cases) {
        AlertRecorder recorder;
        temp.writeFile("bad.trf", c.bytes);
        FResourceArchive* archive = openArchive("bad.trf");
        EXPECT_EQ(archive, nullptr) << c.what;
        if (archive) archive->release();
        // Only an engine the program lacks is worth telling the user about.
        ASSERT_EQ(recorder.alerts.size(), c.alerts ? 1u : 0u) << c.what;
        if (c.alerts) {
            EXPECT_EQ(recorder.alerts[0], u"Resource File Error: Compression not supported!");
        }
    }
}

TEST_F(ArchiveTest, readsFoldersNamesAndEndRecords) {
    // A folder without entries, an ANSI name without the UTF-8 marker, and an end record at the
    // top level that ends reading early.
    std::string d = record(1, 0, 0, "empty") + record(1, 0, 0, "..") + record(2, 23, 1, "caf\xE9") +
                    record(1, 0, 0, "..") + record(2, 23, 1, "ignored");
    // All five records are counted in the footer, including the two end records and the one that
    // is never reached.
    temp.writeFile("names.trf", kHeader + "X" + d + footerV1(d, 5));
    FResourceArchive* archive = openArchive("names.trf");
    ASSERT_NE(archive, nullptr);
    FPath folder(u"empty", u"\\", FPath::kFolder);
    FFileArchiveNode* node = archive->findNode(&folder);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isFolder());
    EXPECT_EQ(node->getFirstChild(), nullptr);
    // The byte E9 in the name is not valid UTF-8 at that place, and without a marker it is taken
    // as the single ANSI character U+00E9.
    FPath cafe = archivePath(u"\\caf\u00e9");
    EXPECT_TRUE(archive->fileExists(&cafe));
    FPath ignored = archivePath(u"\\ignored");
    EXPECT_FALSE(archive->fileExists(&ignored));
    archive->release();
}

TEST_F(ArchiveTest, largeOffsetsSwitchToTheSixtyFourBitVersion) {
    temp.makeFolder("src");
    temp.writeFile("src/a.txt", "hello");
    FNPath source = temp.path("src", FPath::kFolder);
    FNPath path = temp.path("big.trf");
    auto* archive = new FResourceArchive(&path);
    ASSERT_TRUE(archive->pack(&source, FResourceArchive::kPackRecursive, nullptr, nullptr));
    EXPECT_EQ(archive->getVersion(), FResourceArchive::kVersion1);
    // The entry can still be reached because pack() leaves the archive open with its nodes in
    // place.
    auto* entry = static_cast<FResourceEntry*>(archive->getRoot()->getFirstChild());
    // Pretends that the data lies at 5 GiB, which does not fit into 32 bits, without writing a
    // file of that size. Only the directory is written again afterwards, so the offset never has
    // to be read from.
    entry->setOffset(int64(5) << 30);
    ASSERT_TRUE(archive->writeDirectory());
    EXPECT_EQ(archive->getVersion(), FResourceArchive::kVersion3);
    archive->close();
    archive->release();
    std::string bytes = temp.readFile("big.trf");
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "TRF3");
    // No engine was given, yet the longer footer keeps the 32 bytes for its id, filled with zeros,
    // so the fields behind it stay at the same distance from the end.
    EXPECT_EQ(bytes.substr(bytes.size() - 48, 32), std::string(32, '\0'));
    // The 64-bit offset is in the record whole.
    std::string offset(8, '\0');
    offset[4] = 1;
    // 5 << 30 is 0x140000000, stored lowest byte first as 00 00 00 40 01 00 00 00. The explicit
    // length 8 is needed because the literal contains zero bytes and would otherwise end at the
    // first one.
    EXPECT_NE(bytes.find(le32(2 | 8) + std::string("\0\0\0\x40\x01\0\0\0", 8)), std::string::npos);
}

TEST_F(ArchiveTest, saveReplacesTheFileWithChangedContent) {
    temp.makeFolder("src");
    temp.writeFile("src/keep.txt", std::string(10000, 'k'));
    temp.writeFile("src/drop.txt", "drop me");
    temp.writeFile("src/edit.txt", "old");
    ASSERT_TRUE(
        packFolder("src", "s.trf", FResourceArchive::kPackCompress | FResourceArchive::kPackRecursive));
    FResourceArchive* archive = openArchive("s.trf");
    ASSERT_NE(archive, nullptr);
    // One entry each to delete, to overwrite and to add; keep.txt is not touched and has to come
    // through the save unchanged. The folder "new" does not exist in the archive beforehand.
    FPath drop = archivePath(u"\\drop.txt"), edit = archivePath(u"\\edit.txt"),
          added = archivePath(u"\\new\\n.txt");
    EXPECT_TRUE(archive->deleteFile(&drop));
    FStream* s = archive->openStream(&edit, FFileSystem::kRead | FFileSystem::kWrite, nullptr);
    ASSERT_NE(s, nullptr);
    s->seek(0, FStreamer::kSeekSet);
    s->writeRaw("brand new content", 17);
    // Closed before save(), so that the written content is complete when the archive collects it.
    archive->closeStream(s);
    s = archive->createStream(&added, FFileSystem::kWrite, nullptr);
    ASSERT_NE(s, nullptr);
    s->writeRaw("added", 5);
    archive->closeStream(s);

    ASSERT_TRUE(archive->save(FResourceArchive::kPackCompress, nullptr, nullptr));
    // The new archive is built under the name with "~" in front and takes the place of the old one
    // at the end, so nothing of that name may remain.
    EXPECT_FALSE(temp.exists("~s.trf"));
    EXPECT_FALSE(archive->fileExists(&drop));
    archive->release();

    // Opened afresh, so the checks see what is on disk and not the nodes that the first archive
    // still had in memory.
    FResourceArchive* again = openArchive("s.trf");
    ASSERT_NE(again, nullptr);
    temp.makeFolder("out");
    FNPath out = temp.path("out", FPath::kFolder);
    ASSERT_TRUE(again->extractAll(&out, nullptr));
    EXPECT_EQ(temp.readFile("out/keep.txt"), std::string(10000, 'k'));
    EXPECT_EQ(temp.readFile("out/edit.txt").substr(0, 17), "brand new content");
    EXPECT_EQ(temp.readFile("out/new/n.txt"), "added");
    EXPECT_FALSE(temp.exists("out/drop.txt"));
    again->release();
}

// Accepts each entry but asks for an abort as soon as a linked source file is missing, which turns
// a vanished link into a failed save.
struct AbortingFilter : ArchiveFilter {
    bool accept(FPath*) override { return true; }
    void aboutToWrite(FResourceArchive*, FResourceEntry*) override {}
    void sourceMissing(FResourceArchive*, FResourceEntry*, bool* abort) override { *abort = true; }
};

TEST_F(ArchiveTest, failedSaveLeavesTheOldFileIntactAndNoTemporary) {
    temp.makeFolder("src");
    temp.writeFile("src/a.txt", "alpha");
    ASSERT_TRUE(packFolder("src", "f.trf", FResourceArchive::kPackRecursive));
    std::string before = temp.readFile("f.trf");
    FResourceArchive* archive = openArchive("f.trf");
    ASSERT_NE(archive, nullptr);
    // A linked file that has vanished cannot be copied.
    FNPath gone = temp.path("gone.txt");
    FPath entry = archivePath(u"\\b.txt");
    // Linking succeeds although gone.txt was never created: the missing source is noticed only
    // when save() comes to copy it.
    ASSERT_TRUE(archive->linkFile(&entry, &gone));
    // Declared in the test's own scope, so it stays alive until after the archive that points to
    // it has been released.
    AbortingFilter filter;
    archive->setFilter(&filter);
    EXPECT_FALSE(archive->save(0, nullptr, nullptr));
    EXPECT_EQ(temp.readFile("f.trf"), before);
    EXPECT_FALSE(temp.exists("~f.trf"));
    archive->release();
}

TEST_F(ArchiveTest, deletingALinkedEntryKeepsTheOutsideFile) {
    temp.makeFolder("src");
    temp.writeFile("src/a.txt", "alpha");
    temp.writeFile("outside.txt", "mine");
    ASSERT_TRUE(packFolder("src", "l.trf", FResourceArchive::kPackRecursive));
    FResourceArchive* archive = openArchive("l.trf");
    ASSERT_NE(archive, nullptr);
    FNPath outside = temp.path("outside.txt");
    FPath linked = archivePath(u"\\linked.txt");
    ASSERT_TRUE(archive->linkFile(&linked, &outside));
    FStream* s = archive->openStream(&linked, FFileSystem::kRead, nullptr);
    ASSERT_NE(s, nullptr);
    // Room for 8 bytes, but only the 4 of "mine" are there, so a short read reports what it really
    // got.
    char8 buffer[8] = {};
    EXPECT_EQ(s->readRaw(buffer, 8), 4);
    archive->closeStream(s);
    EXPECT_TRUE(archive->deleteFile(&linked));
    EXPECT_FALSE(archive->fileExists(&linked));
    EXPECT_EQ(temp.readFile("outside.txt"), "mine");
    archive->release();
    // Checked once more because releasing the archive cleans up as well, and that must not reach a
    // file which was only linked.
    EXPECT_EQ(temp.readFile("outside.txt"), "mine");
}

// Raises the cancel flag at the second position reported, so the operation is already under way
// when it is told to stop. The flag pointer is tested first because there may be none.
struct ResourceCancellingProgress : UProgressNotifier {
    int32 positions = 0;
    void setValue(int32 position) override {
        UProgressNotifier::setValue(position);
        if (++positions >= 2 && getCancelFlag()) getCancelFlag()->store(true);
    }
};

TEST_F(ArchiveTest, cancelledExtractionReportsAndRemovesItsOutput) {
    temp.makeFolder("src");
    temp.makeFolder("src/sub");
    for (int i = 0; i < 6; ++i)
        temp.writeFile("src/sub/f" + std::to_string(i) + ".bin", randomBytes(70000, i));
    ASSERT_TRUE(packFolder("src", "c.trf", FResourceArchive::kPackRecursive));
    FResourceArchive* archive = openArchive("c.trf");
    ASSERT_NE(archive, nullptr);
    temp.makeFolder("out");
    FNPath out = temp.path("out", FPath::kFolder);
    ResourceCancellingProgress progress;
    EXPECT_FALSE(archive->extractAll(&out, &progress));
    // What was extracted before the cancellation is removed again, the folder "sub" included,
    // while the target folder itself was there before and has to stay. A result of -1 would mean
    // that the target had gone too.
    EXPECT_EQ(countEntries("out"), 0);
    EXPECT_TRUE(temp.exists("out"));
    archive->release();
}

TEST_F(ArchiveTest, updateEntryMovesTheDataBehindIt) {
    temp.makeFolder("src");
    temp.writeFile("src/1.bin", randomBytes(1000, 1));
    temp.writeFile("src/2.bin", randomBytes(2000, 2));
    temp.writeFile("src/3.bin", randomBytes(3000, 3));
    ASSERT_TRUE(packFolder("src", "u.trf", FResourceArchive::kPackRecursive));
    FNPath path = temp.path("u.trf");
    FPath entry = archivePath(u"\\2.bin");
    // The cases build on each other: the entry keeps its 2000 bytes, grows to 100000 and then
    // shrinks to 10. Data stored behind it has to move 98000 bytes one way and then 99990 the
    // other.
    struct Case {
        size_t size;
    } cases[] = {{2000}, {100000}, {10}};
    for (const Case& c : cases) {
        // The size doubles as the seed, so each round has new content, and even the first
        // replacement differs from the packed bytes, which were made with seed 2.
        std::string content = randomBytes(c.size, static_cast<uint32>(c.size));
        temp.writeFile("new.bin", content);
        FNPath source = temp.path("new.bin");
        ASSERT_TRUE(FResourceArchive::updateEntry(&path, &entry, &source)) << c.size;
        FResourceArchive* archive = openArchive("u.trf");
        ASSERT_NE(archive, nullptr);
        // The same output folder serves all rounds, so in the last one a 10-byte file replaces one
        // of 100000 bytes and must not keep the old tail.
        temp.makeFolder("out");
        FNPath out = temp.path("out", FPath::kFolder);
        ASSERT_TRUE(archive->extractAll(&out, nullptr));
        EXPECT_EQ(temp.readFile("out/2.bin"), content);
        for (int i : {1, 3})
            EXPECT_EQ(temp.readFile("out/" + std::to_string(i) + ".bin"), randomBytes(i * 1000, i));
        archive->release();
    }
    FPath missing = archivePath(u"\\none.bin");
    FNPath source = temp.path("new.bin");
    // An update replaces an existing entry only; an unknown name fails and is not added.
    EXPECT_FALSE(FResourceArchive::updateEntry(&path, &missing, &source));
}

TEST_F(ArchiveTest, lookupIgnoresCaseAndBlanksAndListsDeletedEntries) {
    temp.makeFolder("src");
    temp.makeFolder("src/Bitmaps");
    temp.writeFile("src/Bitmaps/Knob.png", "png");
    ASSERT_TRUE(packFolder("src", "k.trf", FResourceArchive::kPackRecursive));
    FResourceArchive* archive = openArchive("k.trf");
    ASSERT_NE(archive, nullptr);
    // Two different spellings of one entry: the first differs in case alone, the second has blanks
    // around the folder name, which the lookup ignores.
    FPath a = archivePath(u"\\bitmaps\\KNOB.PNG"), b = archivePath(u"\\ Bitmaps \\Knob.png");
    EXPECT_TRUE(archive->fileExists(&a));
    EXPECT_TRUE(archive->fileExists(&b));
    EXPECT_TRUE(archive->deleteFile(&a));
    FPath folder(u"Bitmaps", u"\\", FPath::kFolder);
    FFileIterator* iterator = archive->newIterator(&folder, 0);
    ASSERT_NE(iterator, nullptr);
    // The entry was deleted a moment ago, yet the iterator still returns it, under the name as
    // stored and not as spelled in the lookup. Code that walks an archive must not take a listed
    // entry for an existing one.
    FPath* item = iterator->next();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(utf8(item->getName()), "Knob.png");
    iterator->release();
    // An entry name handed in by a caller cannot point outside either.
    FPath escape = archivePath(u"\\..\\..\\escape.txt");
    EXPECT_EQ(archive->createStream(&escape, FFileSystem::kWrite, nullptr), nullptr);
    archive->release();
}

} // namespace

namespace {

// Each case prepares its own temporary folder and points TMPDIR at it before the archive needs its
// cache. A planted link makes createStream fail, a folder of one's own that is open to others is
// used after its rights are cut to 0700, and a missing folder is created with those rights. A mode
// of 0 in the table means that no folder is made beforehand.
TEST_F(ArchiveTest, cacheLivesOnlyInATemporaryFolderOfThisUsersOwn) {
    // Another user of the shared temporary folder may have made "~Cache" first.
    struct Case {
        const char* what;
        bool plantLink;
        mode_t mode;
        bool writes;
    } cases[] = {
        {"link planted by someone", true, 0, false},
        {"own folder open to others", false, 0777, true},
        {"no folder yet", false, 0, true},
    };
    temp.makeFolder("src");
    temp.writeFile("src/a.bin", "a");
    ASSERT_TRUE(packFolder("src", "c.trf", FResourceArchive::kPackRecursive));
    ScopedEnv tmpdir("TMPDIR", nullptr);
    for (const Case& c : cases) {
        // The distance from the start of the array is the case's index, giving tmp-0, tmp-1 and
        // tmp-2, so no case meets a cache left by another.
        std::string tmp = std::string("tmp-") + std::to_string(&c - cases);
        temp.makeFolder(tmp);
        temp.makeFolder(tmp + "-elsewhere");
        if (c.plantLink) {
            ASSERT_EQ(
                symlink(temp.nativeOf(tmp + "-elsewhere").c_str(), temp.nativeOf(tmp + "/~Cache").c_str()),
                0);
        } else if (c.mode) {
            temp.makeFolder(tmp + "/~Cache");
            // Set by chmod after the folder is made, because the process's umask does not apply to
            // chmod and the folder really ends up with 0777.
            chmod(temp.nativeOf(tmp + "/~Cache").c_str(), c.mode);
        }
        tmpdir.set(temp.nativeOf(tmp).c_str());
        FResourceArchive* archive = openArchive("c.trf");
        ASSERT_NE(archive, nullptr) << c.what;
        FPath entry = archivePath(u"\\new.bin");
        FStream* stream = archive->createStream(&entry, FFileSystem::kWrite, nullptr);
        EXPECT_EQ(stream != nullptr, c.writes) << c.what;
        if (stream) {
            EXPECT_EQ(stream->writeRaw("new", 3), 3);
            archive->closeStream(stream);
            struct stat info;
            // lstat looks at "~Cache" itself; stat would follow a link and report the rights of
            // the folder behind it.
            ASSERT_EQ(lstat(temp.nativeOf(tmp + "/~Cache").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
        }
        archive->release();
        // Nothing may have been written through the link, neither by the refused stream nor while
        // the archive was being released.
        EXPECT_EQ(countEntries(tmp + "-elsewhere"), 0) << c.what;
    }
}

TEST(ResourceFileType, isRegisteredOnceAndDetectedFromTheHeader) {
    // The result is ignored, since the type may already be registered by then; what counts is that
    // a further call returns false.
    registerResourceFileType();
    EXPECT_FALSE(registerResourceFileType());
    EXPECT_EQ(findFileTypeByExtension(u"trf"), &resourceFileType());
    EXPECT_EQ(resourceFileType().getTypeCode(), FFileType::makeTypeCode(u"TRFF"));
    auto* stream = new FMemoryStream;
    stream->writeRaw("Tolvane Resource File\r\nrest", 27);
    // Writing leaves the position at the end, after the 23 header bytes and "rest", so the stream
    // goes back to the start for the header to be found.
    stream->rewind();
    EXPECT_EQ(detectFileType(stream), &resourceFileType());
    stream->release();
}

} // namespace

namespace {

// Stops at a result of 0 or below, so a read error looks the same as the end: the caller gets
// whatever was read up to then.
std::string resourceReadAll(FStream* stream) {
    std::string out;
    char buffer[256];
    for (int64 n; (n = stream->readRaw(buffer, sizeof(buffer))) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

// Writing an entry below a folder the archive lacks makes both nodes; the content lives in the
// archive's cache folder, which goes with the archive.
TEST_F(ArchiveTest, writtenEntryGetsItsFoldersAndItsCacheGoesWithTheArchive) {
    temp.makeFolder("src");
    temp.writeFile("src/a.txt", "alpha");
    ASSERT_TRUE(packFolder("src", "w.trf", FResourceArchive::kPackRecursive));
    FResourceArchive* archive = openArchive("w.trf");
    ASSERT_NE(archive, nullptr);
    FPath written = archivePath(u"\\new\\deep\\b.txt");
    FStream* out = archive->createStream(&written, FFileSystem::kWrite | FFileSystem::kRead, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->writeRaw("bravo", 5), 5);
    archive->closeStream(out);
    FPath folder(u"deep", u"\\new\\", FPath::kFolder);
    EXPECT_TRUE(archive->fileExists(&folder));
    EXPECT_TRUE(archive->fileExists(&written));
    FStream* in = archive->openStream(&written, FFileSystem::kRead, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(resourceReadAll(in), "bravo");
    archive->closeStream(in);
    FNPath* cache = archive->getCacheFolder();
    ASSERT_NE(cache, nullptr);
    std::string cacheFolder;
    // The native path is kept in a string of the test's own because it is needed again after the
    // archive, and its cache path object with it, has been released.
    ASSERT_TRUE(FNFileSystem::toNativePath(cache, cacheFolder));
    struct stat info;
    EXPECT_EQ(stat(cacheFolder.c_str(), &info), 0);
    archive->release();
    EXPECT_NE(stat(cacheFolder.c_str(), &info), 0);
}

// The root extracts into the target itself, a folder into a folder of its name; an empty entry
// comes out as an empty file.
TEST_F(ArchiveTest, extractsTheRootIntoTheTargetAndAFolderIntoItsName) {
    temp.makeFolder("src");
    temp.makeFolder("src/Sub");
    temp.writeFile("src/top.txt", "top");
    temp.writeFile("src/empty.txt", "");
    temp.writeFile("src/Sub/inner.txt", "inner");
    ASSERT_TRUE(packFolder("src", "x.trf", FResourceArchive::kPackRecursive));
    FResourceArchive* archive = openArchive("x.trf");
    ASSERT_NE(archive, nullptr);
    FPath empty = archivePath(u"\\empty.txt");
    FStream* in = archive->openStream(&empty, FFileSystem::kRead, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(resourceReadAll(in), "");
    archive->closeStream(in);
    struct Case {
        FPath folder;
        const char* target;
        std::vector<std::pair<std::string, std::string>> files;
    };
    const Case cases[] = {
        {FPath(u"", u"\\", FPath::kFolder),
         "all",
         {{"all/top.txt", "top"}, {"all/empty.txt", ""}, {"all/Sub/inner.txt", "inner"}}},
        {FPath(u"Sub", u"\\", FPath::kFolder), "one", {{"one/Sub/inner.txt", "inner"}}},
    };
    for (const Case& c : cases) {
        temp.makeFolder(c.target);
        FNPath target = temp.path(c.target, FPath::kFolder);
        // extractFolder takes a pointer to a path it may change, while the cases are const, so
        // each round works on a copy.
        FPath folder(c.folder);
        ASSERT_TRUE(archive->extractFolder(&folder, &target, nullptr)) << c.target;
        for (const auto& [file, content] : c.files) {
            ASSERT_TRUE(temp.exists(file)) << file;
            EXPECT_EQ(temp.readFile(file), content) << file;
        }
    }
    // Guards against Sub's content landing directly in the target, which would be right for the
    // root but not for a named folder.
    EXPECT_FALSE(temp.exists("one/inner.txt"));
    archive->release();
}

TEST_F(ArchiveTest, listingWritesEachNodeInPreOrderToTheConsoleAndAsText) {
    // A folder with one file, then a file at the top level.
    std::string d = record(1, 0, 0, "bitmaps") + record(2, 23, 1, "knob.png") + record(1, 0, 0, "..") +
                    record(2, 24, 2, "skin.xml");
    // The four records are not the four lines of the listing: the end record prints nothing, and
    // the root prints a line without having a record. The three bytes "XYZ" are shared out as
    // offset 23 with size 1 and offset 24 with size 2.
    temp.writeFile("listed.trf", kHeader + "XYZ" + d + footerV1(d, 4));
    FResourceArchive* archive = openArchive("listed.trf");
    ASSERT_NE(archive, nullptr);
    const std::u16string expected = u"<root>\n"
                                    u"\t<bitmaps>\n"
                                    u"\t\t\"knob.png\" size = 1 Bytes, offset = 23\n"
                                    u"\t\"skin.xml\" size = 2 Bytes, offset = 24\n";
    RecordingConsole console;
    archive->dumpListing(console);
    EXPECT_EQ(console.written, expected);
    EXPECT_EQ(console.writes, 4) << "one line per node";
    String text;
    archive->dumpListing(text);
    EXPECT_EQ(std::u16string(text.text16()), expected);
    // A closed archive has no tree to list.
    archive->close();
    RecordingConsole none;
    archive->dumpListing(none);
    EXPECT_EQ(none.writes, 0);
    archive->release();
}

// Counts the trees it makes and keeps the root each was made for.
int32 gArchiveTreesMade = 0;
FFileArchiveNode* gArchiveTreeRoot = nullptr;
// The reference that comes with the new object passes to the archive, which releases it on close.
CmObject* countingArchiveTree(FFileArchiveNode* root) {
    ++gArchiveTreesMade;
    gArchiveTreeRoot = root;
    return new CmObject;
}

TEST_F(ArchiveTest, theTreeComesFromTheInstalledFactoryOnceAndGoesWithClose) {
    temp.makeFolder("src");
    temp.writeFile("src/top.txt", "top");
    ASSERT_TRUE(packFolder("src", "tree.trf", FResourceArchive::kPackRecursive));
    // The factory is shared by the whole process, so the one in place is kept here and put back at
    // the end of the test.
    FFileArchive::TreeFactory installed = FFileArchive::setTreeFactory(nullptr);
    FResourceArchive* archive = openArchive("tree.trf");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->getTree(), nullptr) << "without a factory";

    // The archive must ask again after the null it got before: a missing factory is not remembered
    // as "no tree".
    FFileArchive::setTreeFactory(&countingArchiveTree);
    gArchiveTreesMade = 0;
    CmObject* tree = archive->getTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(archive->getTree(), tree) << "made on first use, then kept";
    EXPECT_EQ(gArchiveTreesMade, 1);
    EXPECT_EQ(gArchiveTreeRoot, archive->getRoot());
    // This extra reference keeps the object alive past close(), so that its count can be read. If
    // it then stands at 1, the archive has given up exactly the one it held.
    tree->addRef();
    archive->close();
    EXPECT_EQ(tree->getRefCount(), 1) << "close releases the archive's reference";
    tree->release();
    // The factory is still installed at this point; the null comes from the closed archive having
    // no root to pass to it.
    EXPECT_EQ(archive->getTree(), nullptr) << "no tree without nodes";

    // Opened again: a new tree over the new nodes, released when the archive goes.
    ASSERT_TRUE(archive->open());
    tree = archive->getTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(gArchiveTreesMade, 2);
    tree->addRef();
    // Released without close() first, so this covers the other way in which the archive has to let
    // go of its tree.
    archive->release();
    EXPECT_EQ(tree->getRefCount(), 1);
    tree->release();
    FFileArchive::setTreeFactory(installed);
}

} // namespace

TEST_F(ArchiveTest, listingShowsNamesBeyondAsciiAsTheyAreStored) {
    // Names stored as UTF-8 (with its byte-order mark): a folder and files in Latin, Greek and CJK.
    const std::string bom = "\xEF\xBB\xBF";
    // Each name begins with the three marker bytes, which tell the reader to decode it as UTF-8
    // and do not appear in the listing. The end record goes without the marker. As an example, the
    // bytes CE A9 come out as U+03A9.
    std::string d = record(1, 0, 0, bom + "M\xC3\xBCsli") + record(2, 23, 1, bom + "K\xC3\xA4se.txt") +
                    record(1, 0, 0, "..") + record(2, 24, 1, bom + "\xCE\xA9.wav") +
                    record(2, 25, 1, bom + "\xE9\x9F\xB3.png");
    temp.writeFile("names.trf", kHeader + "XYZ" + d + footerV1(d, 5));
    FResourceArchive* archive = openArchive("names.trf");
    ASSERT_NE(archive, nullptr);
    const std::u16string expected = u"<root>\n"
                                    u"\t<M\u00fcsli>\n"
                                    u"\t\t\"K\u00e4se.txt\" size = 1 Bytes, offset = 23\n"
                                    u"\t\"\u03a9.wav\" size = 1 Bytes, offset = 24\n"
                                    u"\t\"\u97f3.png\" size = 1 Bytes, offset = 25\n";
    RecordingConsole console;
    archive->dumpListing(console);
    EXPECT_EQ(console.written, expected);
    String text;
    archive->dumpListing(text);
    EXPECT_EQ(std::u16string(text.text16()), expected);
    archive->release();
}
