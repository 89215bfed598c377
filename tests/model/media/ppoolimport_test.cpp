// The pool's import: duplicates found by file or by "OrigPath", media of other projects cloned or
// refused, the analysis progress from eleven items on, clips copied or converted into the "Audio"
// folder after the disk-space check.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/pprojectfolder.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtransfermatrix.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/model/fakeaudioservices.h"
#include "tests/support/model/fakepoolwindows.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Free bytes for the disk-space check, by the first folder name below the temporary folder.
struct ImportFreeSpace {
    // Takes the first folder name below base and looks up its free bytes. With base "/tmp/t", the
    // path "/tmp/t/project/Audio" leaves "project/Audio", so the entry "project" answers. A null
    // path, a path outside base or a folder without an entry answers false and leaves freeBytes
    // untouched.
    static bool query(FPath* path, uint64& freeBytes) {
        std::string native;
        if (!path || !FNFileSystem::toNativePath(path, native) || native.compare(0, base.size(), base) != 0)
            return false;
        // The + 1 skips the separator after base, so base itself must be stored without a trailing
        // one.
        const std::string rest = native.substr(base.size() + 1);
        auto found = bytes.find(rest.substr(0, rest.find('/')));
        if (found == bytes.end()) return false;
        freeBytes = found->second;
        return true;
    }
    // Static because the query is installed as a plain function pointer and has no object to carry
    // its state. SetUp refills both members, so a value set by one test does not reach the next.
    static inline std::string base;
    static inline std::map<std::string, uint64> bytes;
};

// Gives each test a root whose pool works in "project", with "elsewhere" as a place outside it,
// and a scripted free-space query. References that a test ends up owning go into held and are
// given back in TearDown, so a test may leave early through a failed ASSERT without losing them.
class PoolImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("project");
        folder.makeFolder("project/Audio");
        folder.makeFolder("elsewhere");
        root = new MRoot(nullptr);
        setPoolWorkingFolder(*root, folder.path("project", FPath::kFolder));
        pool = root->getPool();
        ASSERT_NE(pool, nullptr);
        ImportFreeSpace::base = folder.nativeOf("");
        // Drops the trailing separator, which query steps over by itself.
        ImportFreeSpace::base.pop_back();
        ImportFreeSpace::bytes.clear();
        // 2^40 bytes, about 1.1 million million, so that space is no limit in tests that do not
        // lower the entry. "elsewhere" gets no entry, so a query for it fails.
        ImportFreeSpace::bytes["project"] = uint64(1) << 40;
        previousQuery = setFreeSpaceQuery(&ImportFreeSpace::query);
    }
    void TearDown() override {
        setFreeSpaceQuery(previousQuery);
        // A medium can stand in held more than once, for example when an import answers a clip
        // that clipOver already put there. Each entry stands for one reference, so each is
        // released.
        for (PMediaDescriptor* medium : held) medium->release();
        root->release();
    }

    FNPath pathOf(const std::string& relative) const {
        return FNPath(poolProgramPath(folder.nativeOf(relative)).text16(), FPath::kFile);
    }
    String fullOf(const std::string& relative) const {
        String full;
        pathOf(relative).getFullPath(full);
        return full;
    }
    // Builds a clip over a file below the temporary folder and keeps the reference to it in held,
    // so callers must not release it. The file holds just the four bytes "RIFF"; the audio facts
    // come from the fake. With write false the disk is left as it is.
    PAudioClip* clipOver(const std::string& relative, bool write = true) {
        if (write) folder.writeFile(relative, "RIFF");
        auto* audio = new FakeClipAudio(44100, 44100.0f, poolProgramPath(folder.nativeOf(relative)).text16());
        auto* clip = new PAudioClip(audio);
        // The local reference to the audio is given up once the clip has been built over it.
        audio->release();
        held.push_back(clip);
        return clip;
    }
    std::string nativeOf(const PMediaDescriptor& medium) const {
        std::string native;
        FNFileSystem::toNativePath(medium.getPath(0), native);
        return native;
    }
    // Imports the paths; the media the pool answers, with one reference each kept by the test.
    std::vector<PMediaDescriptor*> importPaths(const std::vector<std::string>& relatives,
                                               bool* imported = nullptr) {
        std::vector<FNPath> paths;
        for (const std::string& relative : relatives) paths.push_back(pathOf(relative));
        // The addresses are taken in a second loop, after paths has its final size. Taking them
        // while paths still grows would leave items pointing into storage that a reallocation has
        // freed.
        std::vector<CmObject*> items;
        for (FNPath& path : paths) items.push_back(&path);
        std::vector<PMediaDescriptor*> out;
        const bool any = pool->importFiles(items, false, &out, "PAudioClip", PPool::kFileImportMode);
        if (imported) *imported = any;
        held.insert(held.end(), out.begin(), out.end());
        return out;
    }

    // Declared first and therefore destroyed last, after TearDown has released the media and the
    // root that refer to files in it.
    TempFolder folder{"ppoolimport"};
    MRoot* root = nullptr;
    PPool* pool = nullptr;
    std::vector<PMediaDescriptor*> held;
    FreeSpaceQuery previousQuery = nullptr;
};

TEST_F(PoolImportTest, aDuplicateIsFoundByItsFileOrByItsOrigPath) {
    PAudioClip* take = clipOver("project/Audio/take.wav");
    ASSERT_TRUE(pool->addMedia(take));
    PAudioClip* converted = clipOver("project/Audio/converted.wav");
    // The medium's own file is converted.wav, while its attribute names a different file outside
    // the project. Only this attribute can link the second case's import to it.
    converted->getAdditional().setString(PPool::kOrigPathKey, fullOf("elsewhere/source.wav").text16());
    ASSERT_TRUE(pool->addMedia(converted));
    // The source has to exist on disk, since an import of a missing file ends as an error line
    // instead of a match.
    folder.writeFile("elsewhere/source.wav", "RIFF");
    struct Case {
        const char* what;
        const char* file;
        PAudioClip* found;
    };
    const Case cases[] = {
        {"the same file", "project/Audio/take.wav", take},
        {"the source of a converted medium", "elsewhere/source.wav", converted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool imported = false;
        // A match counts as a successful import: the existing medium comes back in out, and the
        // count stays at the two media added above.
        std::vector<PMediaDescriptor*> out = importPaths({c.file}, &imported);
        EXPECT_TRUE(imported);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front(), c.found);
        EXPECT_EQ(pool->countMedia(), 2) << "no entry added";
    }
    // A mode that takes no duplicate refuses it.
    PAudioClip* again = clipOver("project/Audio/take.wav", false);
    // The file is that of take, which the pool already holds. The refusal shows as a null result
    // with nothing added to out.
    std::vector<PMediaDescriptor*> out;
    EXPECT_EQ(pool->prepareMedium(again, 4, out, nullptr), nullptr);
    EXPECT_TRUE(out.empty());
}

TEST_F(PoolImportTest, aMediumOfAClosedProjectIsClonedAndOneInAnOpenProjectsTrashRefused) {
    MProject* previous = MProject::instance();
    auto* projects = new MProject;
    // The test swaps in its own project list, so that "open" means exactly the one root added
    // below. The previous instance is put back at the end.
    MProject::setInstance(projects);
    auto* other = new MRoot(nullptr);
    projects->addProject(other);
    // This pool belongs to no root in the project list, which makes it the closed project. The
    // cast gives the null argument the pointer type of the wanted constructor.
    PPool closed(static_cast<const FNPath*>(nullptr));
    struct Case {
        const char* what;
        PPool* owner;
        bool inTrash;
        bool taken;
    };
    const Case cases[] = {
        {"a closed project", &closed, false, true},
        {"an open project", other->getPool(), false, true},
        {"an open project's Trash", other->getPool(), true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The running number gives each case its own file, so a clone from an earlier case cannot
        // be found as a duplicate by path.
        PAudioClip* clip = clipOver("elsewhere/other" + std::to_string(n++) + ".wav");
        ASSERT_TRUE(c.owner->addMedia(clip));
        if (c.inTrash) {
            ASSERT_TRUE(c.owner->moveMediumToTrash(clip));
        }
        std::vector<PMediaDescriptor*> out;
        PMediaDescriptor* taken = pool->prepareMedium(clip, PPool::kTransferMode, out, nullptr);
        EXPECT_EQ(taken != nullptr, c.taken);
        if (taken) {
            EXPECT_NE(taken, clip) << "the pool holds a copy of its own";
            EXPECT_EQ(taken->getPool(), pool);
            // The clone refers to the same file as the original; only the pool entry is new,
            // nothing is copied on disk.
            EXPECT_EQ(nativeOf(*taken), nativeOf(*clip));
        }
        EXPECT_EQ(clip->getPool(), c.owner) << "the other pool keeps its medium";
        // These references are released here and not through held, so they must not be added to it
        // as well.
        for (PMediaDescriptor* medium : out) medium->release();
        // The clip leaves its owner while both still exist: closed and other are gone before
        // TearDown releases the clip.
        c.owner->removeMedium(clip);
    }
    projects->removeProject(other);
    other->release();
    MProject::setInstance(previous);
    projects->release();
}

TEST_F(PoolImportTest, elevenItemsShowTheAnalysisProgressTenDoNot) {
    FakePoolWindows windows;
    struct Case {
        int count;
        bool progress;
    };
    const Case cases[] = {{10, false}, {11, true}};
    // Runs on across the cases, so the first imports item0 to item9 and the second item10 to
    // item20. Restarting at 0 would turn ten of the eleven into duplicates.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::string> files;
        for (int i = 0; i < c.count; i++) {
            files.push_back("project/Audio/item" + std::to_string(n++) + ".wav");
            folder.writeFile(files.back(), "RIFF");
        }
        // The recorded titles pile up over the cases, so only the difference tells what this
        // import showed.
        const size_t before = windows.getProgressTitles().size();
        EXPECT_EQ(importPaths(files).size(), size_t(c.count));
        EXPECT_EQ(windows.getProgressTitles().size() - before, c.progress ? 1u : 0u);
        if (c.progress) {
            EXPECT_EQ(windows.getProgressTitles().back(), text8(PPool::kAnalyzingTitle));
        }
    }
    windows.cancelProgressAt(0);
    std::vector<std::string> files;
    // Eleven files are needed here, because with ten there would be no progress to cancel.
    for (int i = 0; i < 11; i++) {
        files.push_back("project/Audio/cancel" + std::to_string(i) + ".wav");
        folder.writeFile(files.back(), "RIFF");
    }
    const int32 before = pool->countMedia();
    bool imported = true;
    EXPECT_TRUE(importPaths(files, &imported).empty());
    EXPECT_FALSE(imported) << "a cancelled analysis imports nothing";
    EXPECT_EQ(pool->countMedia(), before);
}

TEST_F(PoolImportTest, aMissingFileIsAnErrorLineOfTheImport) {
    AlertRecorder alerts;
    folder.writeFile("project/Audio/there.wav", "RIFF");
    bool imported = false;
    std::vector<PMediaDescriptor*> out =
        importPaths({"project/Audio/gone.wav", "project/Audio/there.wav"}, &imported);
    // One good file is enough for success: the missing one costs a line in the single alert, while
    // the result code stays kImportOk.
    EXPECT_TRUE(imported);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(PPool::getLastImportResult(), PPool::kImportOk);
    EXPECT_EQ(alerts.countAlerts(), 1);
    const std::string text = text8(alerts.getLastText());
    // The expected text is the message, then on a new line the file name without its folder, two
    // spaces and the reason.
    EXPECT_EQ(text,
              text8(PPool::kImportErrorsMessage) + "\ngone.wav  " + text8(PPool::kUnsupportedMediumText));
}

// The Audio folder's volume keeps kMinimumFreeBytes.
TEST_F(PoolImportTest, theDiskSpaceCheckKeepsAThousandBytesFree) {
    folder.writeFile("elsewhere/a.bin", std::string(600, 'a'));
    folder.writeFile("elsewhere/b.bin", std::string(600, 'b'));
    const FNPath firstPath = pathOf("elsewhere/a.bin");
    const FNPath secondPath = pathOf("elsewhere/b.bin");
    auto* first = new PMediaDescriptor(&firstPath);
    auto* second = new PMediaDescriptor(&secondPath);
    held.push_back(first);
    held.push_back(second);
    struct Case {
        uint64 free;
        bool fits;
    };
    // The two files need 600 + 600 = 1200 bytes, and 1000 must remain: 2200 just fits, 2199 is one
    // byte short.
    const Case cases[] = {{2200, true}, {2199, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        ImportFreeSpace::bytes["project"] = c.free;
        EXPECT_EQ(pool->checkDiskSpace({first, second}, 0.0, 0, false), c.fits);
    }
    // With 0.0 and 0 for the format arguments the estimate is the plain file size.
    EXPECT_EQ(pool->estimateConvertedSize(first, 0.0, 0), 600);
}

// A clip brought into the pool is copied or converted into its "Audio" folder as a new medium
// that names its source.
TEST_F(PoolImportTest, clipsAreCopiedOrConvertedIntoTheAudioFolder) {
    FakeAudioServices services;
    struct Case {
        const char* what;
        const char* source;
        bool bring;
        bool decode;
        const char* made;
        size_t conversions;
    };
    // The two cases reach the Audio folder by different triggers. The first has the state flag and
    // a usable file, so it is copied without a conversion. The second lacks the flag but its file
    // is not directly usable, so it is converted once and changes its extension to .wav.
    const Case cases[] = {
        {"brought in: copied", "elsewhere/brought.wav", true, false, "project/Audio/brought.wav", 0},
        {"in need of decoding: converted", "elsewhere/coded.mp3", false, true, "project/Audio/coded.wav", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PAudioClip* clip = clipOver(c.source);
        if (c.bring) clip->setStateFlag(PPool::kBringIntoPool, true);
        if (c.decode) {
            // Starts from the default facts and changes a single one, for this path only, so that
            // usability alone decides the case.
            AudioFileFacts facts = services.defaultFacts;
            facts.directlyUsable = false;
            services.setFacts(pathOf(c.source), facts);
        }
        const size_t before = services.getConversions().size();
        std::vector<PMediaDescriptor*> out;
        ASSERT_TRUE(pool->addMedium(clip, PPool::kFileImportMode, nullptr, out, nullptr));
        // Handed to held before the size is asserted, so that a failed ASSERT still leaves the
        // references to TearDown.
        held.insert(held.end(), out.begin(), out.end());
        ASSERT_EQ(out.size(), 1u);
        PMediaDescriptor* taken = out.front();
        EXPECT_NE(taken, clip);
        EXPECT_TRUE(pool->containsMedia(taken));
        EXPECT_EQ(nativeOf(*taken), folder.nativeOf(c.made));
        EXPECT_TRUE(folder.exists(c.made));
        EXPECT_TRUE(folder.exists(c.source)) << "the source stays";
        EXPECT_TRUE(taken->hasStateFlag(PMediaDescriptor::kNewFile));
        String orig;
        // findAdditional can answer null, and the next line dereferences it.
        ASSERT_NE(taken->findAdditional(), nullptr);
        taken->findAdditional()->getString(PPool::kOrigPathKey, orig);
        EXPECT_EQ(text8(orig), text8(fullOf(c.source)));
        EXPECT_EQ(services.getConversions().size() - before, c.conversions);
    }
}

// A copy made for the pool of an archived source keeps its name and quantization.
TEST_F(PoolImportTest, aCopyOfAnArchivedClipKeepsItsNameAndQuantization) {
    FakeAudioServices services;
    struct Case {
        const char* what;
        const char* source;
        bool archived;
    };
    const Case cases[] = {
        {"an archived clip", "elsewhere/archived.wav", true},
        {"a plain clip", "elsewhere/plain.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PAudioClip* clip = clipOver(c.source);
        // Both cases are brought in and therefore copied; the archived flag is the only difference
        // between them.
        clip->setStateFlag(PPool::kBringIntoPool, true);
        if (c.archived) clip->setStateFlag(PMediaDescriptor::kArchived, true);
        clip->setName(u"Source Name");
        clip->setQuantization(7, 0.25);
        std::vector<PMediaDescriptor*> out;
        ASSERT_TRUE(pool->addMedium(clip, PPool::kFileImportMode, nullptr, out, nullptr));
        held.insert(held.end(), out.begin(), out.end());
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(out.front()->isTypeOf("PAudioClip"));
        auto* taken = static_cast<PAudioClip*>(out.front());
        ASSERT_NE(taken, clip);
        if (c.archived) {
            EXPECT_EQ(text8(taken->getName()), "Source Name");
            EXPECT_EQ(taken->getQuantizationGrid(), 7);
            EXPECT_EQ(taken->getQuantizationSwing(), 0.25);
        } else {
            // The plain copy is compared with a freshly built clip instead of fixed numbers, so
            // the test follows the class's defaults.
            EXPECT_EQ(taken->getQuantizationGrid(), PAudioClip().getQuantizationGrid());
            EXPECT_EQ(taken->getQuantizationSwing(), PAudioClip().getQuantizationSwing());
        }
    }
}

TEST_F(PoolImportTest, noDiskSpaceStopsTheImportOfTheRemainingFiles) {
    // 500 is below the 1000 bytes that must stay free, so even a four-byte file is refused.
    ImportFreeSpace::bytes["project"] = 500;
    FakeAudioServices services;
    AlertRecorder alerts;
    std::vector<CmObject*> items;
    for (const char* file : {"elsewhere/one.wav", "elsewhere/two.wav"}) {
        PAudioClip* clip = clipOver(file);
        clip->setStateFlag(PPool::kBringIntoPool, true);
        // items holds bare pointers; the references stay in held.
        items.push_back(clip);
    }
    std::vector<PMediaDescriptor*> out;
    EXPECT_FALSE(pool->importFiles(items, false, &out, nullptr, PPool::kFileImportMode));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(PPool::getLastImportResult(), PPool::kImportNoDiskSpace);
    // Both clips would fail alike, so a second attempt would show as a second alert.
    EXPECT_EQ(alerts.countAlerts(), 1) << "the second file is not tried";
    EXPECT_EQ(text8(alerts.getLastText()), text8(PPool::kImportDiskSpaceMessage));
    EXPECT_FALSE(folder.exists("project/Audio/one.wav"));
}

TEST_F(PoolImportTest, aTransferTakesThePoolsOwnMediaForThoseOfAnotherProject) {
    PPool closed(static_cast<const FNPath*>(nullptr));
    PAudioClip* foreign = clipOver("elsewhere/foreign.wav");
    ASSERT_TRUE(closed.addMedia(foreign));
    PAudioClip* own = clipOver("project/Audio/own.wav");
    ASSERT_TRUE(pool->addMedia(own));
    MTransferMatrix transfer;
    transfer.addItem(new MediaMapEntry(foreign, 2.0));
    transfer.addItem(new MediaMapEntry(own, 4.0));
    EXPECT_TRUE(pool->adoptTransferMedia(&transfer));
    ASSERT_EQ(transfer.countItems(), 2);
    // The foreign medium's entry stays in its place and gets another medium, while the entry of
    // the pool's own clip keeps its pointer.
    CmObject* adopted = transfer.getItem(0)->getMedium();
    EXPECT_NE(adopted, foreign);
    ASSERT_TRUE(adopted && adopted->isTypeOf("PMediaDescriptor"));
    EXPECT_TRUE(pool->containsMedia(static_cast<PMediaDescriptor*>(adopted)));
    EXPECT_EQ(transfer.getItem(1)->getMedium(), own);
    // closed is destroyed at the end of this function, before TearDown releases the clip, so the
    // clip is taken out first.
    closed.removeMedium(foreign);
}

// Short of disk space, a transfer loses its media items from the failing one on; the items
// without a medium (the rest of what is pasted) stay.
TEST_F(PoolImportTest, aTransferShortOfSpaceKeepsItsItemsWithoutMedia) {
    MProject* previous = MProject::instance();
    auto* projects = new MProject;
    MProject::setInstance(projects);
    auto* other = new MRoot(nullptr);
    projects->addProject(other);
    ImportFreeSpace::bytes["project"] = 500;
    AlertRecorder alerts;
    PAudioClip* fits = clipOver("elsewhere/fits.wav");
    PAudioClip* tooBig = clipOver("elsewhere/toobig.wav");
    // Only this clip has to be copied and so needs space. fits and after carry no such flag, and
    // fits is adopted at 500 free bytes.
    tooBig->setStateFlag(PPool::kBringIntoPool, true);
    PAudioClip* after = clipOver("elsewhere/after.wav");
    for (PAudioClip* clip : {fits, tooBig, after}) ASSERT_TRUE(other->getPool()->addMedia(clip));
    MTransferMatrix transfer;
    transfer.addItem(new MediaMapEntry(fits, 0.0));
    transfer.addItem(new MediaMapEntry(nullptr, 1.0));
    transfer.addItem(new MediaMapEntry(tooBig, 2.0));
    transfer.addItem(new MediaMapEntry(nullptr, 3.0));
    transfer.addItem(new MediaMapEntry(after, 4.0));
    // The call still answers true, since something is left to paste; the shortage shows only in
    // the last import result.
    EXPECT_TRUE(pool->adoptTransferMedia(&transfer));
    EXPECT_EQ(PPool::getLastImportResult(), PPool::kImportNoDiskSpace);
    std::vector<double> left;
    for (int32 i = 0; i < transfer.countItems(); i++) left.push_back(transfer.getItem(i)->getPosition());
    // The positions identify the survivors. tooBig at 2.0 fails and goes, after at 4.0 goes with
    // it although it needs no copy, and the entries without a medium at 1.0 and 3.0 stay on either
    // side of the failure.
    EXPECT_EQ(left, (std::vector<double>{0.0, 1.0, 3.0}));
    for (PAudioClip* clip : {fits, tooBig, after}) other->getPool()->removeMedium(clip);
    projects->removeProject(other);
    other->release();
    MProject::setInstance(previous);
    projects->release();
}

TEST_F(PoolImportTest, insertingIntoTheProjectIsNotPossibleWithoutItsWindow) {
    PAudioClip* clip = clipOver("project/Audio/insert.wav");
    ASSERT_TRUE(pool->addMedia(clip));
    EXPECT_EQ(pool->insertMediaIntoProject(pool, "Media", "Insert into Project at Origin", {clip}, true), 0);
    // Starts at a value the clip does not have, so the check below proves that origin was written.
    double origin = -1.0;
    clip->setOriginTime(86400.5);
    EXPECT_TRUE(PPool::getMediumOriginTime(clip, origin));
    EXPECT_EQ(origin, 86400.5);
    // A path is a CmObject too and can be passed in, but it is no medium and has no origin time.
    FNPath notAMedium;
    EXPECT_FALSE(PPool::getMediumOriginTime(&notAMedium, origin));
}

} // namespace
