// Record folders and the remaining record time: the check of a folder a project names, the
// folder taken from and stored into a project, the estimate over the volumes that receive takes,
// and its text.
#include "sequencer/audio/device/pluxrecordfolders.h"

#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/audio/device/fakedecksides.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

// Each row divides the free bytes by channels x (bits / 8 + 1/32) x rate x 60. The result is cut
// down to whole minutes, never rounded up: the row without channels gives about 122.99 minutes and
// must read 122. A rate of zero has to be caught before the division and gives 0.
TEST(PluxRecordTimeTest, MinutesForTheFreeSpace) {
    struct Case {
        uint64 freeBytes;
        int32 channels, bits;
        double rate;
        int32 minutes;
        const char* why;
    };
    const uint64 gib = 1ull << 30;
    const Case cases[] = {
        {gib, 8, 24, 48000.0, 15, "8 x (3 + 1/32) bytes a frame: 44.3 million frames"},
        {gib, 0, 24, 48000.0, 122, "no channels count as one"},
        {gib, 1, 16, 44100.0, 199, "2 + 1/32 bytes a frame"},
        {0, 8, 24, 48000.0, 0, "a full disk"},
        {gib, 8, 24, 0.0, 0, "no rate"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordMinutesForSpace(c.freeBytes, c.channels, c.bits, c.rate), c.minutes) << c.why;
}

// Hours are printed without padding and minutes with two digits, so 125 splits into 2 and 05,
// while 600 needs two hour digits. A value of -1 gives an empty text, not a negative time; the
// deck's text value is just as empty while its estimate is unknown.
TEST(PluxRecordTimeTest, RemainingTimeText) {
    struct Case {
        int32 minutes;
        const char* text;
    };
    const Case cases[] = {
        {125, "2 h  05 m"}, {0, "0 h  00 m"}, {59, "0 h  59 m"}, {600, "10 h  00 m"}, {-1, ""}};
    for (const Case& c : cases) {
        String text;
        formatRemainingRecordTime(c.minutes, text);
        EXPECT_EQ(utf8(text), c.text) << c.minutes;
    }
}

// The prompt of the tests: answers as told and counts the questions.
class AnsweringPrompt : public IRecordFolderPrompt {
public:
    // Installs itself as the one process-wide prompt, so declaring the object is enough for the
    // following checks to ask it. The destructor clears the prompt and doesn't bring back an
    // earlier one, so two of these must not overlap.
    explicit AnsweringPrompt(bool answer) : answer(answer) { setRecordFolderPrompt(this); }
    ~AnsweringPrompt() override { setRecordFolderPrompt(nullptr); }
    // Both paths are ignored; a test that cares whether the question came at all reads asked
    // afterwards.
    bool confirmRecordFolder(const FNPath&, const FNPath&) override {
        asked++;
        return answer;
    }
    bool answer;
    int asked = 0;
};

// Builds a real folder tree on disk, because the check has to follow links: project with takes
// inside it, outside next to it, and project/link, a symbolic link that leads to outside.
class ProjectFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("project");
        temp.makeFolder("project/takes");
        temp.makeFolder("outside");
        // The link's own text lies inside the project but its target does not, so a comparison of
        // path texts alone would take it for a subfolder.
        ASSERT_EQ(::symlink(temp.nativeOf("outside").c_str(), temp.nativeOf("project/link").c_str()), 0);
        project = temp.path("project", FPath::kFolder);
    }

    // Turns a path into the platform's text, so that it can be compared with what temp.nativeOf
    // gives for the same folder.
    std::string nativeOf(const FNPath& path) {
        std::string text;
        FNFileSystem::toNativePath(&path, text);
        return text;
    }

    TempFolder temp{"recordfolders"};
    FNPath project{FPath::kFolder};
};

// Every case is checked twice, first with the default prompt and then with one that says yes. The
// pair of results shows whether the answer matters: it does for folders that lead outside, and
// changes nothing for a folder inside or one that is gone.
TEST_F(ProjectFolderTest, OnlyFoldersInsideTheProjectAreUsedWithoutAsking) {
    struct Case {
        const char16* folder; // relative to the project, or absolute when it starts with "\"
        // When set, folder is null and the path is built from the temporary folder at run time,
        // since its absolute location can't stand in a constant table.
        bool outsideAbsolute;
        ProjectRecordFolder withoutDialog;
        ProjectRecordFolder confirmed;
        const char* why;
    };
    const Case cases[] = {
        {u"takes", false, ProjectRecordFolder::kUse, ProjectRecordFolder::kUse, "a subfolder"},
        {u".", false, ProjectRecordFolder::kUse, ProjectRecordFolder::kUse, "the project folder itself"},
        {u"..\\outside", false, ProjectRecordFolder::kKeepOnly, ProjectRecordFolder::kUse,
         "a relative escape"},
        {u"link", false, ProjectRecordFolder::kKeepOnly, ProjectRecordFolder::kUse,
         "a link inside that leads outside"},
        {nullptr, true, ProjectRecordFolder::kKeepOnly, ProjectRecordFolder::kUse,
         "an absolute folder outside"},
        {u"gone", false, ProjectRecordFolder::kMissing, ProjectRecordFolder::kMissing,
         "a folder that is not there"},
    };
    for (const Case& c : cases) {
        FNPath folder =
            c.outsideAbsolute ? temp.path("outside", FPath::kFolder) : FNPath(c.folder, FPath::kFolder);
        {
            // The default prompt (no dialog yet) answers no.
            FNPath resolved(FPath::kFolder);
            EXPECT_EQ(checkProjectRecordFolder(folder, project, &resolved), c.withoutDialog) << c.why;
        }
        // Lives until the end of this round, so its destructor puts the default prompt back before
        // the next case makes its first check.
        AnsweringPrompt yes(true);
        FNPath resolved(FPath::kFolder);
        EXPECT_EQ(checkProjectRecordFolder(folder, project, &resolved), c.confirmed) << c.why;
        // Exactly one question where the default answer was kKeepOnly, and none for a folder
        // inside the project or a missing one: a user is not bothered when the answer could not
        // change the result.
        EXPECT_EQ(yes.asked, c.withoutDialog == ProjectRecordFolder::kKeepOnly ? 1 : 0) << c.why;
    }
    EXPECT_TRUE(isFolderInside(temp.path("project/takes", FPath::kFolder), project));
    // The same link as in the table, asked directly: the target decides, not the place where the
    // link lies.
    EXPECT_FALSE(isFolderInside(temp.path("project/link", FPath::kFolder), project));
    EXPECT_FALSE(isFolderInside(temp.path("projectx", FPath::kFolder), project))
        << "a name prefix is not inside";
}

// Adds a deck and an open document whose folder is the project of the base fixture. The tests name
// a folder in the document's attributes, call documentOpened and then look at the folder the deck
// took.
class DeckFolderTest : public ProjectFolderTest {
protected:
    void SetUp() override {
        // Has to run first: it creates the folders and sets project, which the document's folder
        // is copied from below.
        ProjectFolderTest::SetUp();
        deck = new PluxDeck;
        document.folder.assign(project);
        // Makes document the active one, which storeRecordFolder depends on: it writes nothing
        // into a document that isn't active.
        sides.project.document = &document;
    }
    void TearDown() override { deck->release(); }

    // The deck's folder as native text, empty without one.
    std::string deckFolder() { return deck->getRecordFolder() ? nativeOf(*deck->getRecordFolder()) : ""; }
    // The true hands the new path's reference over to the attributes, so nothing is released here.
    void nameRecordDir(const FNPath& folder) {
        document.attributes->setObject(kDocumentRecordDirKey, new FNPath(folder), true);
    }

    DeckSides sides;
    FakeDocument document;
    PluxDeck* deck = nullptr;
};

// The entry is relative and gets resolved against the document's folder. No prompt is installed,
// so the result also shows that a folder inside needs no confirmation.
TEST_F(DeckFolderTest, ProjectFolderInsideIsUsed) {
    nameRecordDir(FNPath(u"takes", FPath::kFolder));
    deck->documentOpened(&document);
    EXPECT_EQ(deckFolder(), temp.nativeOf("project/takes"));
}

TEST_F(DeckFolderTest, ProjectFolderOutsideWaitsForTheUser) {
    nameRecordDir(temp.path("outside", FPath::kFolder));
    // The default prompt answers no, so the deck falls back to the Audio folder of the project.
    // SetUp doesn't make that folder; opening the document has to create it.
    deck->documentOpened(&document);
    EXPECT_EQ(deckFolder(), temp.nativeOf("project/Audio")) << "not recorded into without a yes";
    EXPECT_TRUE(temp.exists("project/Audio"));

    // Storing the project keeps the folder it names.
    deck->storeRecordFolder(&document);
    // The lookup leaves the caller with a reference, which is given back by the release below once
    // the path has been compared.
    FNPath* kept = castToFNPath(document.attributes->getObject(kDocumentRecordDirKey));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(nativeOf(*kept), temp.nativeOf("outside"));
    kept->release();

    AnsweringPrompt yes(true);
    // Opening again asks again, and that works only because the store above left the outside
    // folder in the entry. Had it written Audio instead, there would be nothing left to confirm.
    deck->documentOpened(&document);
    EXPECT_EQ(deckFolder(), temp.nativeOf("outside")) << "confirmed";
}

// Reading the folder a project names keeps no reference to the entry, whether the folder is
// used, waits for the user or is gone, and whatever the entry holds.
TEST_F(DeckFolderTest, ReadingTheNamedFolderKeepsNoReferenceToIt) {
    // One path for each way the check can end: used, kept while waiting for the user, and missing.
    // Each way leaves documentOpened by another route, and each has to drop the reference it took.
    const struct {
        FNPath* named;
        const char* why;
    } cases[] = {
        {new FNPath(u"takes", FPath::kFolder), "inside"},
        {new FNPath(temp.path("outside", FPath::kFolder)), "outside"},
        {new FNPath(u"gone", FPath::kFolder), "gone"},
    };
    for (const auto& c : cases) {
        // A second reference for the test itself, so that the path outlives its removal from the
        // attributes and its count can still be read.
        c.named->addRef();
        document.attributes->setObject(kDocumentRecordDirKey, c.named, true);
        deck->documentOpened(&document);
        // Two are expected: the test's own and the one handed to the attributes. A third would be
        // a reference the deck forgot to drop.
        EXPECT_EQ(c.named->getRefCount(), 2) << c.why;
        // Drops the attributes' reference first; the release after it then gives up the last one.
        document.attributes->remove(kDocumentRecordDirKey);
        c.named->release();
    }
    // An entry that is no path at all. The cast to a path fails, yet the reference the lookup took
    // must still be given back.
    auto* other = new FAttributes;
    other->addRef();
    document.attributes->setObject(kDocumentRecordDirKey, other, true);
    deck->documentOpened(&document);
    EXPECT_EQ(other->getRefCount(), 2) << "an entry of another type";
    document.attributes->remove(kDocumentRecordDirKey);
    other->release();
}

TEST_F(DeckFolderTest, EditLockedProjectHasNoFolderAndMissingFolderFallsBack) {
    // With the edit lock set the deck has no record folder at all, not even the Audio fallback.
    document.attributes->setInt(kDocumentEditLockKey, 1);
    deck->documentOpened(&document);
    EXPECT_EQ(deck->getRecordFolder(), nullptr);

    // The lock has to go before the second half, or the deck would again have no folder and the
    // fallback could not be seen.
    document.attributes->remove(kDocumentEditLockKey);
    nameRecordDir(FNPath(u"gone", FPath::kFolder));
    deck->documentOpened(&document);
    EXPECT_EQ(deckFolder(), temp.nativeOf("project/Audio")) << "a folder that went falls back to Audio";
}

TEST_F(DeckFolderTest, StoringWritesOnlyFoldersInsideTheProject) {
    auto* takes = new FNPath(temp.path("project/takes", FPath::kFolder));
    deck->setRecordFolder(takes);
    // The deck holds a reference of its own after setRecordFolder, so the test can give up the one
    // it created.
    takes->release();
    deck->storeRecordFolder(&document);
    FNPath* stored = castToFNPath(document.attributes->getObject(kDocumentRecordDirKey));
    ASSERT_NE(stored, nullptr);
    // The folder was set as an absolute path but is stored relative to the project, so the entry
    // still fits after the whole project is moved.
    EXPECT_FALSE(stored->isAbsolute()) << "relative to the project";
    stored->release();

    auto* outside = new FNPath(temp.path("outside", FPath::kFolder));
    deck->setRecordFolder(outside);
    outside->release();
    deck->storeRecordFolder(&document);
    // Choosing a folder outside also removes the relative entry stored just before; otherwise the
    // project would go on naming takes while the deck records elsewhere.
    EXPECT_EQ(document.attributes->getObject(kDocumentRecordDirKey), nullptr);

    FakeDocument other;
    other.folder.assign(project);
    // Goes into document, the active one, and not into other, so an entry found in other could
    // only have come from storeRecordFolder.
    nameRecordDir(FNPath(u"takes", FPath::kFolder));
    deck->storeRecordFolder(&other);
    EXPECT_EQ(other.attributes->getObject(kDocumentRecordDirKey), nullptr) << "only the active document";
}

// Free space by folder text, and every folder its own volume.
std::map<std::string, uint64> freeBytes;

// Stands in for the lookup of a volume's root. The caller gets a new path with its own reference
// and has to release it.
FNPath* folderIsItsOwnRoot(FNPath& folder) {
    return new FNPath(folder);
}

// A folder without an entry in the map has no known space: false is returned and bytes stays as it
// was. Tests leave a folder out of the map to get that case.
bool freeBytesOf(FNPath& folder, uint64& bytes) {
    std::string text;
    FNFileSystem::toNativePath(&folder, text);
    auto found = freeBytes.find(text);
    if (found == freeBytes.end()) return false;
    bytes = found->second;
    return true;
}

// Bytes that hold the minutes (and a little) for one 16-bit channel at 44100 Hz.
uint64 bytesForMinutes(int32 minutes) {
    // One minute is 60 x 44100 x 2.03125 = 5374687 bytes, plus 1000. The extra bytes matter
    // because the estimate is cut down to whole minutes: rounding just below the limit would turn
    // ten minutes into nine. For zero minutes the 1000 bytes still give 0.
    return static_cast<uint64>(minutes * 60.0 * 44100.0 * (2.0 + 8.0 / 256.0)) + 1000;
}

// Runs the deck's estimate over invented volumes, so no real disk has a say in the results. No
// test here sets a rate or bit depth; the expected minutes rest on the deck starting with 16 bits
// at 44100 Hz, the format bytesForMinutes counts with.
class DeckEstimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        PluxDeck::setVolumeSourcesForTesting(&folderIsItsOwnRoot, &freeBytesOf);
        // The map is a global that outlives a test, so entries of the previous one have to go.
        freeBytes.clear();
        deck = new PluxDeck;
        auto* folder = new FNPath(u"\\rec\\a", FPath::kFolder);
        deck->setRecordFolder(folder);
        folder->release();
    }
    void TearDown() override {
        deck->release();
        // The sources are set for the whole class and not for one deck, so they are reset here;
        // otherwise later decks in this process would still ask the map.
        PluxDeck::setVolumeSourcesForTesting(nullptr, nullptr);
        for (FNPath* folder : folders) folder->release();
    }

    // A record-enabled channel recording into its own folder.
    void addChannel(const char16* folder) {
        sides.addChannel().recordEnable = 1;
        folders.push_back(new FNPath(folder, FPath::kFolder));
        sides.deckMixer.folders.push_back(folders.back());
    }

    DeckSides sides;
    std::vector<FNPath*> folders;
    PluxDeck* deck = nullptr;
};

// Writes text into a file of /proc/self (the user namespace's id maps).
bool writeProcFile(const char* name, const std::string& text) {
    const int fd = ::open(name, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A private mount namespace (a user namespace too when not root) with a tmpfs of the size at
// folder; false when this machine allows neither.
bool mountPrivateTmpfs(const std::string& folder, const char* size) {
    if (::geteuid() != 0) {
        // Both ids are read before unshare. Inside a new user namespace without a map they would
        // come back as the overflow id, and the maps below would name the wrong user.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // A new user namespace can be entered only by a process with a single thread, which a
        // freshly forked child is.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // An unprivileged process may write gid_map only after setgroups is denied. The result is
        // not looked at, because a denial that was needed and failed shows up as a failed gid_map
        // write.
        writeProcFile("/proc/self/setgroups", "deny");
        // Maps one id, the user's own, to 0 inside the namespace: for user 1000 the line reads "0
        // 1000 1". Being root there is what permits the mounts that follow.
        if (!writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Stops mount events from travelling back to the parent namespace. With shared propagation,
    // common on Linux systems, the tmpfs would otherwise appear outside too.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = std::string("size=") + size;
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TEST(PluxRecordTimeTest, ARealOneGibibyteVolumeHoldsFifteenMinutesOfEightTracks) {
    TempFolder temp("a5tmpfs");
    ASSERT_TRUE(temp.ok());
    // The child can report only through its exit status, which holds 0 to 255. Minutes take the
    // values below 200, 200 means no tmpfs, and 201 means an estimate that doesn't fit or was
    // never made.
    constexpr int kNoTmpfs = 200;
    // The mount lives in a child's own namespace, so it never shows outside this test.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit everywhere, so it never returns into the test runner and
        // doesn't run the destructor of temp; removing the folder is left to the parent.
        if (!mountPrivateTmpfs(temp.nativeOf(""), "1G")) ::_exit(kNoTmpfs);
        int minutes = -1;
        {
            // The inner block ends before _exit, which runs no destructors, so the deck and its
            // sides are properly taken down first.
            DeckSides sides;
            for (int32 i = 0; i < 8; i++) sides.addChannel().recordEnable = 1;
            PluxDeck* deck = new PluxDeck;
            FNPath folder = temp.folder();
            auto* recordFolder = new FNPath(folder);
            // The eight channels get no folders of their own, so all of them count against the
            // deck's folder on the 1 GiB volume.
            deck->setRecordFolder(recordFolder);
            recordFolder->release();
            deck->setRecordBitDepth(24);
            deck->setSampleRate(48000.0, 1.0, false);
            deck->updateRemainingRecordTime(false);
            minutes = deck->getRemainingRecordMinutes();
            deck->release();
        }
        ::_exit(minutes >= 0 && minutes < kNoTmpfs ? minutes : kNoTmpfs + 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoTmpfs) GTEST_SKIP() << "no tmpfs can be mounted here";
    // 1 GiB / (8 x (3 + 8/256)) bytes = 44277888 frames = 15.4 minutes at 48 kHz.
    EXPECT_EQ(WEXITSTATUS(status), 15);
}

TEST_F(DeckEstimateTest, SmallestVolumeGivesTheEstimate) {
    struct Case {
        int32 first, second, expected;
    };
    // Each folder is a volume of its own with one channel on it, so the shorter time wins
    // whichever channel has it. The zero in the first row is a known, full volume and must not be
    // passed over as unknown.
    const Case cases[] = {{10, 0, 0}, {10, 4, 4}, {3, 7, 3}};
    addChannel(u"\\rec\\a");
    addChannel(u"\\rec\\b");
    for (const Case& c : cases) {
        freeBytes = {{"/rec/a", bytesForMinutes(c.first)}, {"/rec/b", bytesForMinutes(c.second)}};
        deck->updateRemainingRecordTime(false);
        EXPECT_EQ(deck->getRemainingRecordMinutes(), c.expected) << c.first << " and " << c.second;
        EXPECT_FALSE(deck->hasFlag(PluxDeck::kEstimateStale));
    }
}

TEST_F(DeckEstimateTest, ChannelsOnOneVolumeShareIt) {
    addChannel(u"\\rec\\a");
    addChannel(u"\\rec\\a");
    freeBytes = {{"/rec/a", bytesForMinutes(10)}};
    deck->updateRemainingRecordTime(false);
    // Ten minutes for one channel become five for two, since their bytes per second are added up
    // before the division.
    EXPECT_EQ(deck->getRemainingRecordMinutes(), 5) << "two channels fill it twice as fast";
}

TEST_F(DeckEstimateTest, AFolderSharesAVolumeWhenItIsItsRootOrLiesBelowIt) {
    struct Case {
        const char16* second;
        int32 expected;
        const char* why;
    };
    // The first channel's folder is a volume with ten minutes; a second volume has no known space.
    const Case cases[] = {
        {u"\\rec\\a", 5, "the root itself"},
        {u"\\rec\\a\\takes", 5, "a folder below the root"},
        {u"\\rec\\ab", 10, "a name that only begins like the root"},
        {u"\\rec\\A", 10, "a name in another case"},
    };
    addChannel(u"\\rec\\a");
    addChannel(u"\\rec\\a");
    // Only the root has an entry. A second folder that is recognised as lying on it doubles the
    // load and gives 5; any other becomes a volume without known space, is left out, and the first
    // channel keeps its 10 minutes.
    freeBytes = {{"/rec/a", bytesForMinutes(10)}};
    for (const Case& c : cases) {
        // Changes the path object that the mixer's list already refers to, so the channel moves to
        // another folder without being added again.
        folders[1]->setFullPath(c.second, FPath::kFolder);
        deck->updateRemainingRecordTime(false);
        EXPECT_EQ(deck->getRemainingRecordMinutes(), c.expected) << c.why;
    }
}

TEST_F(DeckEstimateTest, UnknownEstimateNeverRefusesOrAborts) {
    addChannel(u"\\rec\\a");
    IRecorderHost* host = deck->getRecorderHost();
    UValue* text = deck->findValue(PluxDeck::kRemainingRecordTimeName);
    ASSERT_NE(text, nullptr);

    // Nothing readable: the estimate stays unknown.
    deck->setFlag(PluxDeck::kEstimateStale, true);
    EXPECT_FALSE(host->isDiskNearlyFull()) << "not known is not full";
    EXPECT_EQ(deck->getRemainingRecordMinutes(), PluxDeck::kUnknownMinutes);
    EXPECT_EQ(utf8(static_cast<UStringValue*>(text)->getString()), "") << "no time shown for it";
    // Reports a running recording, so the update below has something it could abort; an unknown
    // estimate must leave it alone.
    host->onRecordStateChanged(0, true, 0.0);
    deck->updateRemainingRecordTime(true);
    EXPECT_FALSE(PLUXRecorder::instance()->isAborting());

    // A known estimate below two minutes is nearly full, and aborts a running recording.
    freeBytes = {{"/rec/a", bytesForMinutes(125)}};
    deck->updateRemainingRecordTime(true);
    EXPECT_EQ(utf8(static_cast<UStringValue*>(text)->getString()), "2 h  05 m");
    EXPECT_FALSE(host->isDiskNearlyFull());
    freeBytes = {{"/rec/a", bytesForMinutes(1)}};
    // The disk now has one minute left, but the deck still holds 125. The flag stays up until a
    // call really renews the estimate.
    deck->setFlag(PluxDeck::kEstimateStale, true);
    // A start on the transport's thread answers from the last estimate; only the main thread
    // makes a new one (it publishes UI values).
    bool fromTransportThread = true;
    // The variable starts as true, so a false afterwards can only be the thread's answer. Joining
    // before it is read keeps the two threads apart.
    std::thread transportThread([&] { fromTransportThread = host->isDiskNearlyFull(); });
    transportThread.join();
    EXPECT_FALSE(fromTransportThread);
    EXPECT_EQ(deck->getRemainingRecordMinutes(), 125);
    // The same question on the main thread finds the flag still set, makes the new estimate of one
    // minute and so answers yes.
    EXPECT_TRUE(host->isDiskNearlyFull());
    deck->updateRemainingRecordTime(true);
    EXPECT_TRUE(PLUXRecorder::instance()->isAborting());
    EXPECT_EQ(utf8(static_cast<UStringValue*>(text)->getString()), "0 h  01 m");
}

TEST_F(DeckEstimateTest, WithoutRecordEnabledChannelsTheDeviceFolderIsUsed) {
    sides.addChannel();
    sides.deckMixer.widths = {2};
    freeBytes = {{"/rec/a", bytesForMinutes(10)}};
    deck->updateRemainingRecordTime(false);
    // One channel of width 2 on the device's folder: 10 / 2 = 5.
    EXPECT_EQ(deck->getRemainingRecordMinutes(), 5) << "the widest channel's width";

    // In live mode every channel counts when none is record-enabled.
    sides.addChannel();
    sides.deckMixer.widths = {2, 2};
    deck->setFlag(PluxDeck::kLiveMode, true);
    deck->updateRemainingRecordTime(false);
    // Both channels count now, four in width altogether, and 10 / 4 = 2.5 is cut down to 2.
    EXPECT_EQ(deck->getRemainingRecordMinutes(), 2);
}

// The record panel asks the device for its values by name: what the device node itself answers
// (its automation switches) is found, and only then are the published values made.
TEST_F(DeckEstimateTest, TheDeviceNodesOwnValuesAreFoundBeforeThePublishedOnes) {
    struct Case {
        const char8* name;
        UValue* expected;
    };
    const Case cases[] = {
        {PDeviceParameterName::kReadEnable, deck->getReadEnableValue()},
        {PDeviceParameterName::kWriteEnable, deck->getWriteEnableValue()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed before the comparison, because two null pointers would be equal and hide a value
        // that doesn't exist.
        ASSERT_NE(c.expected, nullptr);
        EXPECT_EQ(deck->findValue(c.name), c.expected);
    }
    UValue* remaining = deck->findValue(PluxDeck::kRemainingRecordTimeName);
    ASSERT_NE(remaining, nullptr);
    // The value is made on the first request and kept. A second object would leave whoever holds
    // the first one with a text that is no longer updated.
    EXPECT_EQ(deck->findValue(PluxDeck::kRemainingRecordTimeName), remaining) << "made once";
    EXPECT_EQ(deck->findValue("noSuchDeckValue"), nullptr);
}

} // namespace
