// Conforming and converting the pool's audio clips with the audio services and the pool's windows
// stood in for: which clips are converted, what the user is asked, which old files stay and which
// are replaced (only by a rename over the old name, without a question only inside the project
// folder), what a cancel or a failure leaves, and that clips sharing a file keep it.
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/iaudioservices.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolconversion.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/model/fakeaudioservices.h"
#include "tests/support/model/fakepoolwindows.h"
#include "tests/support/model/fixedrateprovider.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The rate of the audio made over a converted file.
float conformMadeRate = 44100.0f;

// The maker that SetUp installs. It reads conformMadeRate at the moment of the call, so a test can
// change the rate of later audio. It does not look at the disk: a path whose file has vanished
// still yields audio, and a source that is no path yields null.
PClipAudio* conformMakeAudio(FObject* source) {
    FNPath* path = castToFNPath(static_cast<CmObject*>(source));
    if (!path) return nullptr;
    String full;
    path->getFullPath(full);
    return new FakeClipAudio(44100, conformMadeRate, full.text16());
}

// The root is reference counted, so the unique_ptr gives back its reference through release() and
// must not delete the object.
struct ConformRootDeleter {
    void operator()(MRoot* root) const { root->release(); }
};

// Lists the names directly inside one folder, without descending. Being a set, two results compare
// equal whatever order the directory was read in, so a before and after comparison shows both
// leftover and lost files.
std::set<std::string> conformFilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// Tells a rename over a name from a file left alone. The new file exists beside the old one before
// the rename, so the two have different inodes and the name shows the new number afterwards. Links
// are followed, and 0 means that there is no file.
ino_t conformInodeOf(const std::string& native) {
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A project in a temporary folder at 44100 Hz and 16 bits, its pool's clips over files.
class PoolConformTest : public ::testing::Test {
protected:
    // GoogleTest runs TearDown even when an assertion here ends the setup early, so TearDown has
    // to cope with a null root and an empty clip list. The working folder, the rate provider and
    // the track list are all set before the pool is fetched.
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("project");
        folder.makeFolder("project/Audio");
        folder.makeFolder("project/other");
        // A sibling of the project folder, used as the target when a test links "Audio" out of the
        // project.
        folder.makeFolder("elsewhere");
        root.reset(new MRoot(nullptr));
        setPoolWorkingFolder(*root, folder.path("project", FPath::kFolder));
        root->setSampleRateProvider(&provider);
        addPoolTrackList(*root);
        pool = root->getPool();
        ASSERT_NE(pool, nullptr);
        // The rate is a global that outlives the fixture, so it is reset for each test.
        conformMadeRate = 44100.0f;
        // The maker is static state of PClipAudio, shared by the whole test program. TearDown
        // clears it so that a later test does not inherit it.
        PClipAudio::setMaker(&conformMakeAudio, "FakeClipAudio");
    }
    // The fixture's own references to the clips go first, while the root and its pool still exist,
    // then the root, and last the static maker.
    void TearDown() override {
        for (PAudioClip* clip : clips) clip->release();
        root.reset();
        PClipAudio::setMaker(nullptr, nullptr);
    }

    // A clip of the pool over a file at the relative path (written first), at rate.
    PAudioClip* clipAt(const std::string& relative, float rate, int64 frames = 44100) {
        // The content includes the relative path, so two files of a test differ and a test can
        // tell by reading whether a file is still the original one.
        folder.writeFile(relative, "RIFF " + relative);
        String full;
        folder.path(relative).getFullPath(full);
        // The helper gets the list that TearDown releases. The fixture's reference keeps a clip
        // usable after a test has taken it out of the pool.
        PAudioClip* clip = newPoolFakeClip(full.text16(), clips, frames, rate);
        EXPECT_TRUE(pool->addMedia(clip));
        return clip;
    }
    // Returns the native path of the clip's first file, or an empty string when the clip has none,
    // so a comparison with a real path fails instead of crashing.
    std::string fileOf(PAudioClip* clip) const {
        return clip->getFile(0) ? nativeText(*clip->getFile(0)) : "";
    }
    // The mark shows that the clip now uses a newly written file under a new name. A clip whose
    // old file was replaced in place does not carry it.
    bool isMarkedNew(PAudioClip* clip) const {
        return (clip->getStateFlags() & PMediaDescriptor::kNewFile) != 0;
    }

    // Members are destroyed in reverse order, so the folder outlives everything that points into
    // it, and the provider outlives the root that was given its address.
    TempFolder folder{"ppoolconform"};
    FixedRateProvider provider{44100.0, 16};
    std::unique_ptr<MRoot, ConformRootDeleter> root;
    PPool* pool = nullptr;
    std::vector<PAudioClip*> clips;
    // No test hands the services or the windows to the pool. Constructing them is all that is
    // done, which is why a test can put other services in place with a local object.
    FakeAudioServices services;
    FakePoolWindows windows;
};

// Nothing to do: the messages, what silent shows, and the bit-depth rule (a higher depth is never
// lowered; a project rate of 0 leaves only the bit depth to choose clips).
TEST_F(PoolConformTest, clipsThatFitAreLeftAsTheyAre) {
    // texts holds every alert the run shows, in order, so an empty list demands silence.
    // conversions is the number of files written by this case alone.
    struct Case {
        const char* name;
        bool withClip;
        double projectRate;
        int32 projectBits;
        bool includeBitDepth;
        bool silent;
        std::vector<std::string> texts;
        size_t conversions;
    };
    const Case cases[] = {
        {"no clip",
         false,
         44100.0,
         16,
         false,
         false,
         {text8(PoolConversion::kNoConformCandidatesMessage)},
         0},
        {"no clip, silent", false, 44100.0, 16, false, true, {}, 0},
        {"same rate", true, 44100.0, 16, false, false, {text8(PoolConversion::kFilesConformMessage)}, 0},
        {"same rate, silent", true, 44100.0, 16, false, true, {}, 0},
        {"higher depth kept",
         true,
         44100.0,
         16,
         true,
         false,
         {text8(PoolConversion::kFilesConformMessage)},
         0},
        {"rate 0, depth not asked",
         true,
         0.0,
         32,
         false,
         false,
         {text8(PoolConversion::kFilesConformMessage)},
         0},
        {"rate 0, lower depth", true, 0.0, 32, true, true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // conformFiles gets no list below and so looks at the whole pool, which must hold this
        // case's clip alone. The clips list keeps growing, so clips of earlier cases are passed to
        // removeMedium again here.
        for (PAudioClip* clip : clips) pool->removeMedium(clip);
        if (c.withClip) clipAt(std::string("project/Audio/") + c.name + ".wav", 44100.0f);
        provider.rate = c.projectRate;
        provider.bits = c.projectBits;
        // The recorded conversions add up over the cases, so each case is measured by the
        // difference.
        const size_t before = services.getConversions().size();
        ScriptedAlerts alerts;
        EXPECT_TRUE(pool->conformFiles(nullptr, c.includeBitDepth, c.silent));
        EXPECT_EQ(alerts.getTexts(), c.texts);
        ASSERT_EQ(services.getConversions().size() - before, c.conversions);
        if (c.conversions == 1) {
            const AudioWriteFormat& format = services.getConversions().back().format;
            EXPECT_LE(format.sampleRate, 0.0) << "a rate of 0 changes no rate";
            EXPECT_EQ(format.bitDepth, 32);
            EXPECT_EQ(format.sampleFormat, 2) << "32 bits are written as floating point";
        }
    }
}

// The answers to the replace questions: "Keep" leaves the old files and marks the new ones;
// "Replace" and "Proceed" put the new file under the old name by a rename; a "Cancel" anywhere
// converts nothing.
TEST_F(PoolConformTest, theUserChoosesWhetherTheOldFilesStay) {
    // Answers are button numbers counted from 1, in the order the buttons are shown, and 0 is a
    // closed question. {2, 1} therefore means "Replace", then going ahead at the second question,
    // and {2, 2} means "Replace", then "Cancel".
    struct Case {
        const char* name;
        std::vector<int32> answers;
        bool result;
        size_t questions;
        bool converted;
        bool replaced;
    };
    const Case cases[] = {
        {"keep", {1}, true, 1, true, false},
        {"replace", {2, 1}, true, 2, true, true},
        {"replace, then cancel", {2, 2}, false, 2, false, false},
        {"cancel", {3}, false, 1, false, false},
        {"closed", {0}, false, 1, false, false},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string relative = "project/Audio/take" + std::to_string(++n) + ".wav";
        PAudioClip* clip = clipAt(relative, 48000.0f);
        const std::string old = folder.nativeOf(relative);
        const ino_t oldInode = conformInodeOf(old);
        // Taken after the clip's file is written and anew for each case, because the "keep" case
        // leaves an extra file in the folder.
        const std::set<std::string> before = conformFilesIn(folder.nativeOf("project/Audio"));
        const int32 suspensions = services.countSuspensions();
        ScriptedAlerts alerts(c.answers);
        // With a list, the conform is limited to this one clip.
        const std::vector<PMediaDescriptor*> list{clip};
        EXPECT_EQ(pool->conformFiles(&list, false, false), c.result);
        // An assertion and not an expectation, since the lines below index into the questions.
        ASSERT_EQ(alerts.getQuestions().size(), c.questions);
        EXPECT_EQ(alerts.getQuestions()[0].text, text8(PoolConversion::kKeepSourcesQuestion));
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Keep", "Replace", "Cancel"}));
        if (c.questions > 1) {
            EXPECT_EQ(alerts.getQuestions()[1].text, text8(PoolConversion::kCannotUndoQuestion));
        }
        EXPECT_TRUE(folder.exists(relative)) << "the old name always holds a file";
        // A refused run must leave no trace: same file name, same folder content, and the disk
        // streaming was never held, because the clip had nothing to switch to.
        if (!c.converted) {
            EXPECT_EQ(fileOf(clip), old);
            EXPECT_EQ(conformFilesIn(folder.nativeOf("project/Audio")), before);
            EXPECT_EQ(services.countSuspensions(), suspensions);
            pool->removeMedium(clip);
            continue;
        }
        EXPECT_EQ(services.getConversions().back().format.sampleRate, 44100.0);
        EXPECT_EQ(services.countSuspensions(), suspensions + 1) << "the clips switch with the streaming held";
        // Each hold of the streaming was matched by a release. A depth above 0 would leave the
        // streaming held after the conform.
        EXPECT_EQ(services.getSuspendDepth(), 0);
        // The clip started at 48000 Hz. The 44100 comes from the audio that conformMakeAudio made
        // over the new file, so this shows that the clip really took the new audio, even where its
        // path did not change.
        EXPECT_EQ(clip->getSampleRate(), 44100.0f);
        if (c.replaced) {
            EXPECT_EQ(fileOf(clip), old);
            EXPECT_NE(conformInodeOf(old), oldInode) << "the new file was renamed over the old name";
            // The new file was first written under another name in some place. Equal listings show
            // that this name is gone from the folder after the rename.
            EXPECT_EQ(conformFilesIn(folder.nativeOf("project/Audio")), before) << "no second file is left";
            EXPECT_FALSE(isMarkedNew(clip));
        } else {
            EXPECT_NE(fileOf(clip), old);
            EXPECT_EQ(conformInodeOf(old), oldInode) << "the old file stays as it was";
            EXPECT_TRUE(std::filesystem::exists(fileOf(clip)));
            // The new file goes into the project's "Audio" folder, next to the old one but under a
            // different name.
            EXPECT_EQ(std::filesystem::path(fileOf(clip)).parent_path(), folder.nativeOf("project/Audio"));
            EXPECT_TRUE(isMarkedNew(clip));
        }
        pool->removeMedium(clip);
    }
}

// Which files "Replace" may write over: a file shared with an edit version and a file outside
// the "Audio" folder keep theirs; an "Audio" folder that links out of the project folder needs
// the user's say for each operation, and silent replaces nothing there.
TEST_F(PoolConformTest, onlyFilesOfTheProjectAreReplaced) {
    // listedOutside says whether the question that names files outside the project must appear.
    // replaced says whether the old name ends up holding the new file.
    struct Case {
        const char* name;
        const char* relative;
        bool shared;
        bool silent;
        std::vector<int32> answers;
        bool listedOutside;
        bool replaced;
    };
    // In the shared case the user agrees twice, yet the file stays, because another clip still
    // uses it. In the linked cases the third answer goes to the question about outside files: 1 is
    // "Replace" and 2 is "Skip". Silent mode cannot ask, so it takes the careful way and writes a
    // new file.
    const Case cases[] = {
        {"shared edit version", "project/Audio/shared.wav", true, false, {2, 1}, false, false},
        {"shared, silent", "project/Audio/shared2.wav", true, true, {}, false, false},
        {"outside the Audio folder", "project/other/other.wav", false, false, {}, false, false},
        {"inside, silent", "project/Audio/quiet.wav", false, true, {}, false, true},
        {"linked out, skipped", "project/Linked/out1.wav", false, false, {2, 1, 2}, true, false},
        {"linked out, agreed", "project/Linked/out2.wav", false, false, {2, 1, 1}, true, true},
        {"linked out, silent", "project/Linked/out3.wav", false, true, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The linked folder stands in for the "Audio" folder.
        if (std::string(c.relative).find("Linked") != std::string::npos) {
            // For a symbolic link, remove_all deletes the link and not what it points to. The
            // first linked case removes the real folder, and the later ones remove the previous
            // link, so files in "elsewhere" survive and each case needs its own file name.
            std::filesystem::remove_all(folder.nativeOf("project/Audio"));
            ASSERT_EQ(
                ::symlink(folder.nativeOf("elsewhere").c_str(), folder.nativeOf("project/Audio").c_str()), 0);
        }
        // Turns "project/Linked/out1.wav" into "project/Audio/out1.wav". The path looks like one
        // inside the project, and resolving the link is what shows that the file lies in
        // "elsewhere".
        std::string relative = c.relative;
        if (relative.find("Linked") != std::string::npos)
            relative.replace(relative.find("Linked"), 6, "Audio");
        PAudioClip* clip = clipAt(relative, 48000.0f);
        PAudioClip* version = nullptr;
        if (c.shared) {
            // The clone uses the same file as the clip. The reference that clone() returns is
            // handed to the clips list, so TearDown releases it like the others.
            version = static_cast<PAudioClip*>(clip->clone());
            clips.push_back(version);
            ASSERT_TRUE(pool->addMedia(version));
        }
        const std::string old = folder.nativeOf(relative);
        const ino_t oldInode = conformInodeOf(old);
        ScriptedAlerts alerts(c.answers);
        const std::vector<PMediaDescriptor*> list{clip};
        EXPECT_TRUE(pool->conformFiles(&list, false, c.silent));
        bool listed = false;
        // Just the first 20 characters are compared, because the full text also contains the names
        // of the files concerned. The file name is checked separately, without its folder.
        for (const ScriptedAlerts::Question& question : alerts.getQuestions())
            if (question.text.find(text8(PoolConversion::kOutsideReplaceQuestion).substr(0, 20)) == 0) {
                listed = true;
                EXPECT_NE(question.text.find(relative.substr(relative.rfind('/') + 1)), std::string::npos);
                EXPECT_EQ(question.buttons, (std::vector<std::string>{"Replace", "Skip"}));
            }
        EXPECT_EQ(listed, c.listedOutside);
        EXPECT_TRUE(folder.exists(relative));
        // Three views of one outcome must agree. When replaced, the name has a new inode, the clip
        // keeps its path and carries no mark. Otherwise the inode is the old one, the clip has
        // moved to another path and is marked new.
        EXPECT_EQ(conformInodeOf(old) != oldInode, c.replaced);
        EXPECT_EQ(fileOf(clip) == old, c.replaced);
        EXPECT_EQ(isMarkedNew(clip), !c.replaced);
        if (version) {
            EXPECT_EQ(fileOf(version), old) << "the edit version keeps its file";
            pool->removeMedium(version);
        }
        pool->removeMedium(clip);
    }
}

// A cancel after two of five files deletes both new files and leaves all five clips on their old
// files; failures are told, and the clips that converted switch.
TEST_F(PoolConformTest, aCancelLeavesNoNewFileAndFailuresAreTold) {
    // These five clips are used by the cancelled run and then by both failure cases, so the state
    // each part leaves matters to the next.
    std::vector<PAudioClip*> five;
    for (int32 i = 0; i < 5; ++i)
        five.push_back(clipAt("project/Audio/c" + std::to_string(i) + ".wav", 48000.0f));
    const std::set<std::string> before = conformFilesIn(folder.nativeOf("project/Audio"));
    {
        // The stand-in conversion reports two positions per file.
        windows.cancelProgressAt(4);
        // The answer 1 is "Keep", so the run reaches the conversion with new files beside the old
        // ones.
        ScriptedAlerts alerts({1});
        EXPECT_FALSE(pool->conformFiles(nullptr, false, false));
        // With two positions per file, position 4 falls at the end of the second file, so the
        // third conversion is not started.
        EXPECT_EQ(services.getConversions().size(), 2u);
        EXPECT_EQ(conformFilesIn(folder.nativeOf("project/Audio")), before);
        for (PAudioClip* clip : five) EXPECT_EQ(fileOf(clip).find(folder.nativeOf("project/Audio/c")), 0u);
        for (size_t i = 0; i < five.size(); ++i)
            EXPECT_EQ(fileOf(five[i]), folder.nativeOf("project/Audio/c" + std::to_string(i) + ".wav"));
        // Clips switch after all files are converted, in one step. That is why a cancel during the
        // conversion can still undo everything.
        EXPECT_EQ(services.countSuspensions(), 0) << "no clip switched";
        // One progress display covers the whole run, not one per file.
        ASSERT_EQ(windows.getProgressTitles().size(), 1u);
        EXPECT_EQ(windows.getProgressTitles()[0], text8(PoolConversion::kFilesProgressTitle));
    }
    // failing holds the numbers of the conversions that are made to fail, counted from 1. switched
    // is how many of the five clips must carry the new mark afterwards.
    struct Case {
        const char* name;
        std::vector<int32> failing;
        std::string message;
        int32 switched;
    };
    const Case cases[] = {
        {"one fails", {2}, text8(PoolConversion::kSomeFailedMessage), 4},
        {"all fail", {1, 2, 3, 4, 5}, text8(PoolConversion::kAllFailedMessage), 0},
    };
    // Turns the scripted cancel off, or the failure cases would be cancelled as well.
    windows.cancelProgressAt(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32 n : c.failing) services.failConversion(n, IAudioServices::kCopyFailed);
        ScriptedAlerts alerts({1});
        // The run returns true even when files fail, or all of them do. The failure reaches the
        // user through the message, not the result.
        EXPECT_TRUE(pool->conformFiles(nullptr, false, false));
        // The first text is the question about keeping the files, the second is the failure
        // message.
        ASSERT_EQ(alerts.getTexts().size(), 2u);
        EXPECT_EQ(alerts.getTexts()[1], c.message);
        int32 switched = 0;
        for (PAudioClip* clip : five)
            if (isMarkedNew(clip)) ++switched;
        EXPECT_EQ(switched, c.switched);
        // The next case counts marks over all five clips, including those no longer in the pool,
        // so old marks must be cleared. After the first case four clips leave the pool. The second
        // case converts the one that is left, fails, and must count 0.
        for (PAudioClip* clip : five) clip->setStateFlag(PMediaDescriptor::kNewFile, false);
        // The clips that switched are at the project's rate now; the others are converted again.
        for (PAudioClip* clip : five)
            if (clip->getSampleRate() == 44100.0f) pool->removeMedium(clip);
    }
}

// The clips switch to their new files with the disk streaming held back; playback stops for the
// time only when more than ten files switch.
TEST_F(PoolConformTest, playbackStopsOnlyForMoreThanTenFiles) {
    // stops is the number of playback stops this case adds. The two cases sit on either side of
    // the limit.
    struct Case {
        int32 files;
        int32 stops;
    };
    const Case cases[] = {{10, 0}, {11, 1}};
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        // The names run on from s1 to s21 over both cases, so no file is written twice. The
        // explicit list keeps the first ten clips, which are still in the pool, out of the second
        // run.
        std::vector<PMediaDescriptor*> list;
        for (int32 i = 0; i < c.files; ++i)
            list.push_back(clipAt("project/Audio/s" + std::to_string(++n) + ".wav", 48000.0f));
        const int32 stops = services.countPlaybackStops();
        const int32 suspensions = services.countSuspensions();
        EXPECT_TRUE(pool->conformFiles(&list, false, true));
        // One hold spans the switch of all the files, whether 10 or 11 of them, instead of one
        // hold per file.
        EXPECT_EQ(services.countSuspensions(), suspensions + 1);
        EXPECT_EQ(services.countPlaybackStops(), stops + c.stops);
        EXPECT_EQ(services.getSuspendDepth(), 0);
    }
}

// What stops a conform before anything is written: no root, a file gone since it was checked
// (and "Cancel"), too little space.
TEST_F(PoolConformTest, missingFilesAndShortSpaceStopBeforeWriting) {
    {
        FNPath working = folder.path("project", FPath::kFolder);
        // This pool is made with a working folder but no root. It refuses without showing an
        // alert, even though silent is off.
        auto* rootless = new PPool(&working);
        ScriptedAlerts alerts;
        EXPECT_FALSE(rootless->conformFiles(nullptr, false, false));
        EXPECT_TRUE(alerts.getTexts().empty());
        rootless->release();
    }
    // "Cancel" stops; "Find" looks for the file in the missing-files panel, which finds nothing.
    PAudioClip* gone = clipAt("project/Audio/gone.wav", 48000.0f);
    // The online check has to come before the file goes, so that the clip was found present once.
    // After that both the audio's own flag and the file on disk are changed, so the two agree.
    ASSERT_TRUE(gone->isOnline());
    static_cast<FakeClipAudio*>(gone->getAudio())->missing = true;
    std::filesystem::remove(folder.nativeOf("project/Audio/gone.wav"));
    struct Case {
        const char* name;
        int32 answer;
        size_t panelRuns;
    };
    // "cancel" comes first because the panel runs add up: there must be 0 after it and 1 after
    // "find". Both end with false, since the panel does not bring the file back.
    const Case cases[] = {{"cancel", 2, 0}, {"find", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAlerts alerts({c.answer});
        EXPECT_FALSE(pool->conformFiles(nullptr, false, false));
        ASSERT_EQ(alerts.getQuestions().size(), 1u);
        EXPECT_EQ(alerts.getQuestions()[0].text, text8(PoolConversion::kMissingFilesQuestion));
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Find", "Cancel"}));
        ASSERT_EQ(windows.getPanelRuns().size(), c.panelRuns);
        if (c.panelRuns > 0) {
            // The panel is given the native path of the missing file and nothing else.
            EXPECT_EQ(windows.getPanelRuns()[0],
                      std::vector<std::string>{folder.nativeOf("project/Audio/gone.wav")});
        }
    }
    EXPECT_TRUE(services.getConversions().empty());
    // The next run looks at the whole pool, so a missing clip left there would stop it before the
    // space is checked.
    pool->removeMedium(gone);
    // The file on disk holds a few bytes, so the shortage has to come from the clip's frame count.
    // 2^60 frames at 16 bits in mono need 2^61 bytes, about 2.3 million terabytes. The cast is
    // needed because shifting a 32-bit int by 60 is undefined.
    clipAt("project/Audio/huge.wav", 48000.0f, int64(1) << 60);
    ScriptedAlerts alerts({1});
    EXPECT_FALSE(pool->conformFiles(nullptr, false, false));
    // The space message is the sole text, so the space is checked before the user is asked what
    // should happen to the old files.
    EXPECT_EQ(alerts.getTexts(), std::vector<std::string>{text8(PoolConversion::kNoSpaceMessage)});
    EXPECT_TRUE(services.getConversions().empty());
}

// Converting with the options dialog's choices: the choices that are already met, the three ways
// to use the results, and the question about files shared by edit versions.
TEST_F(PoolConformTest, convertingFollowsTheChosenOption) {
    // One set of options serves all cases, and just the replace option changes between them.
    PConvertOptions options;
    options.sampleRate = 44100.0;
    options.bitDepth = 16;
    options.sampleFormat = 1;
    // newMedium means the pool gains a clip, clipSwitched means the source clip takes the new
    // file, and inPlace means that this file has the old name. The last one matters only together
    // with clipSwitched.
    struct Case {
        const char* name;
        int32 option;
        bool readOnlyFolder;
        bool shared;
        std::vector<int32> answers;
        bool result;
        bool newMedium;
        bool clipSwitched;
        bool inPlace;
    };
    // "Replace files" falls back to a new file when the folder cannot be written or when the user
    // picks "Create New" for a shared file. In that last case the answers are 2 for "Create New"
    // and then 1 to proceed.
    const Case cases[] = {
        {"new files", PConvertOptions::kNewFiles, false, false, {}, true, true, false, false},
        {"replace files", PConvertOptions::kReplaceFiles, false, false, {1}, true, false, true, true},
        {"replace, not proceeded",
         PConvertOptions::kReplaceFiles,
         false,
         false,
         {2},
         false,
         false,
         false,
         false},
        {"replace in a read-only folder",
         PConvertOptions::kReplaceFiles,
         true,
         false,
         {1},
         true,
         false,
         true,
         false},
        {"replace a shared file, cancel",
         PConvertOptions::kReplaceFiles,
         false,
         true,
         {1},
         false,
         false,
         false,
         false},
        {"replace a shared file, new",
         PConvertOptions::kReplaceFiles,
         false,
         true,
         {2, 1},
         true,
         false,
         true,
         false},
        {"new and replace in pool",
         PConvertOptions::kNewAndReplaceInPool,
         false,
         false,
         {1},
         true,
         false,
         true,
         false},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sources lie outside "Audio", so a result written there can be told by its folder.
        // Unlike a conform, converting with "replace files" does replace a file in
        // "project/other".
        const std::string sub = c.readOnlyFolder ? "project/locked" : "project/other";
        folder.makeFolder(sub);
        const std::string relative = sub + "/v" + std::to_string(++n) + ".wav";
        PAudioClip* clip = clipAt(relative, 48000.0f);
        // Any value but 0 would do. It shows that switching to a new file resets the number, and
        // that a clip left alone keeps it.
        clip->setHistoryNumber(3);
        PAudioClip* version = nullptr;
        if (c.shared) {
            version = static_cast<PAudioClip*>(clip->clone());
            clips.push_back(version);
            ASSERT_TRUE(pool->addMedia(version));
        }
        // Done after the source file is written, since nothing can be created in the folder from
        // here on. A rename into it needs write permission on the folder, not on the file.
        if (c.readOnlyFolder) ::chmod(folder.nativeOf(sub).c_str(), 0555);
        const std::string old = folder.nativeOf(relative);
        const ino_t oldInode = conformInodeOf(old);
        // Counted after the edit version was added, so that the version is not taken for a new
        // medium.
        const int32 media = pool->countMedia();
        options.replaceOption = c.option;
        windows.answerConvertOptions(&options);
        const int32 stops = services.countPlaybackStops();
        const int32 suspensions = services.countSuspensions();
        ScriptedAlerts alerts(c.answers);
        const std::vector<PMediaDescriptor*> list{clip};
        EXPECT_EQ(pool->convertFiles(&list), c.result);
        // Write permission is restored before any assertion can leave the test, because the
        // temporary folder could not delete its content otherwise.
        if (c.readOnlyFolder) ::chmod(folder.nativeOf(sub).c_str(), 0755);
        if (c.shared) {
            ASSERT_FALSE(alerts.getQuestions().empty());
            EXPECT_EQ(alerts.getQuestions()[0].text, text8(PoolConversion::kSharedFileQuestion));
            EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Cancel", "Create New"}));
        }
        EXPECT_TRUE(folder.exists(relative)) << "the old name always holds a file";
        EXPECT_EQ(pool->countMedia() - media, c.newMedium ? 1 : 0);
        // Converting stops playback even for this single file, whereas a conform does so only
        // above ten files.
        if (c.result && c.option != PConvertOptions::kNewFiles) {
            EXPECT_EQ(services.countPlaybackStops(), stops + 1);
        }
        if (c.option == PConvertOptions::kNewFiles) {
            EXPECT_EQ(services.countSuspensions(), suspensions) << "new media replace nothing";
        }
        if (c.newMedium) {
            // A new medium is appended, so it is the last one in the pool.
            PAudioClip* added = castToAudioClip(pool->getMedia(pool->countMedia() - 1));
            ASSERT_NE(added, nullptr);
            EXPECT_TRUE(isMarkedNew(added));
            EXPECT_EQ(std::filesystem::path(fileOf(added)).parent_path(), folder.nativeOf("project/Audio"));
            EXPECT_EQ(fileOf(clip), old) << "the source clip is unchanged";
            pool->removeMedium(added);
        }
        if (c.clipSwitched) {
            EXPECT_EQ(clip->getHistoryNumber(), 0);
            EXPECT_EQ(fileOf(clip) == old, c.inPlace);
            EXPECT_EQ(conformInodeOf(old) != oldInode, c.inPlace);
            EXPECT_EQ(isMarkedNew(clip), !c.inPlace);
            if (!c.inPlace) {
                EXPECT_EQ(std::filesystem::path(fileOf(clip)).parent_path(),
                          folder.nativeOf("project/Audio"));
            }
        } else if (!c.newMedium) {
            // After a refusal the clip still has its old file and its history number.
            EXPECT_EQ(fileOf(clip), old);
            EXPECT_EQ(clip->getHistoryNumber(), 3);
        }
        if (version) {
            EXPECT_EQ(fileOf(version), old) << "the edit version keeps its file";
            pool->removeMedium(version);
        }
        pool->removeMedium(clip);
    }
}

// The dialog's choices decide which clips need converting; a rate change keeps the origin stamp.
TEST_F(PoolConformTest, convertingSkipsClipsThatHaveTheChosenAttributes) {
    // This one clip stays in the pool for all cases, because convertFiles gets no list and looks
    // at the whole pool.
    PAudioClip* clip = clipAt("project/Audio/fits.wav", 44100.0f);
    (void)clip;
    // A value of -1 stands for "leave unchanged". A clip is converted when at least one chosen
    // value differs from its own, so 44100 Hz, 24 bits and 1 channel match the clip and convert
    // nothing.
    struct Case {
        const char* name;
        double rate;
        int32 bits;
        int32 channels;
        bool converted;
    };
    // The stand-in audio is mono at 24 bits.
    const Case cases[] = {
        {"all unchanged", -1.0, -1, -1, false},
        {"the same values", 44100.0, 24, 1, false},
        {"other channel choices leave the channels", -1.0, -1, 6, false},
        {"another rate", 48000.0, -1, -1, true},
        {"stereo", -1.0, -1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PConvertOptions options;
        options.sampleRate = c.rate;
        options.bitDepth = c.bits;
        options.channels = c.channels;
        windows.answerConvertOptions(&options);
        const size_t before = services.getConversions().size();
        ScriptedAlerts alerts;
        // Having nothing to convert is a success with a message. That differs from the cancelled
        // dialog below, which returns false.
        EXPECT_TRUE(pool->convertFiles(nullptr));
        EXPECT_EQ(services.getConversions().size() - before, c.converted ? 1u : 0u);
        if (!c.converted) {
            EXPECT_EQ(alerts.getTexts(),
                      std::vector<std::string>{text8(PoolConversion::kNothingToConvertMessage)});
        } else {
            const AudioWriteFormat& format = services.getConversions().back().format;
            // The stamp is to be kept when a rate was chosen, as with 48000, and not when just the
            // channels change, as in the stereo case. The new media are then taken off the end of
            // the pool until the source clip is alone again.
            EXPECT_EQ(format.keepOriginStamp, c.rate > 0.0);
            while (pool->countMedia() > 1) pool->removeMedium(pool->getMedia(pool->countMedia() - 1));
        }
    }
    // A null answer plays the dialog being cancelled.
    windows.answerConvertOptions(nullptr);
    EXPECT_FALSE(pool->convertFiles(nullptr)) << "a cancelled dialog converts nothing";
}

} // namespace

namespace {

// Audio services whose new files are gone by the time the pool replaces the old file with them, so
// the rename over the old name fails.
class ConformVanishingServices : public FakeAudioServices {
public:
    // The base class records the conversion and its result is passed on, so the pool believes that
    // the file was written. The removal takes an error code so that a file that is already gone
    // raises no exception.
    int32 convertAudio(const PClipAudio& source, const FNPath& target, const AudioWriteFormat& format,
                       UProgressNotifier* progress) override {
        const int32 result = FakeAudioServices::convertAudio(source, target, format, progress);
        std::error_code error;
        std::filesystem::remove(nativeText(target), error);
        return result;
    }
};

// A replacement whose rename fails leaves the old file where it was: the old file is never
// deleted before the new one is in its place.
TEST_F(PoolConformTest, aFailedReplacementKeepsTheOldFile) {
    struct Case {
        const char* name;
        bool conform;
    };
    const Case cases[] = {{"conform", true}, {"convert", false}};
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop while the fixture's own services still exist, and gone again at the
        // end of each case.
        ConformVanishingServices vanishing;
        const std::string relative = "project/Audio/kept" + std::to_string(++n) + ".wav";
        PAudioClip* clip = clipAt(relative, 48000.0f);
        // The content names its own path, so reading it back proves that the original file is
        // still there, neither deleted nor overwritten.
        const std::string content = folder.readFile(relative);
        const std::vector<PMediaDescriptor*> list{clip};
        PConvertOptions options;
        options.sampleRate = 44100.0;
        options.replaceOption = PConvertOptions::kReplaceFiles;
        windows.answerConvertOptions(&options);
        if (c.conform) {
            // Silent mode replaces a file inside "Audio" without a question, so this run gets as
            // far as the rename. Audio is still made for the vanished file, because
            // conformMakeAudio does not check the disk.
            EXPECT_TRUE(pool->conformFiles(&list, false, true));
        } else {
            ScriptedAlerts alerts({1});
            EXPECT_TRUE(pool->convertFiles(&list));
        }
        EXPECT_EQ(folder.readFile(relative), content);
        pool->removeMedium(clip);
    }
}

} // namespace

namespace {

// A clip audio maker that can make nothing: every file written after it is installed gives no
// audio.
PClipAudio* conformRefuseAudio(FObject*) {
    return nullptr;
}

} // namespace

// A written file that gives no audio counts as a failed conversion: it is deleted, it never
// takes the old file's place, no medium is made over it, and the failure is told.
TEST_F(PoolConformTest, aWrittenFileWithoutAudioIsAFailure) {
    // option and the dialog's answer matter to the convert cases alone. A conform case leaves
    // option at 0.
    struct Case {
        const char* name;
        bool conform;
        bool silent;
        int32 option;
        std::vector<int32> answers;
    };
    const Case cases[] = {
        {"conform, replacing silently", true, true, 0, {}},
        {"conform, keeping", true, false, 0, {1}},
        {"conform, replacing", true, false, 0, {2, 1}},
        {"convert, new files", false, false, PConvertOptions::kNewFiles, {}},
        {"convert, replace files", false, false, PConvertOptions::kReplaceFiles, {1}},
        {"convert, new and replace in pool", false, false, PConvertOptions::kNewAndReplaceInPool, {1}},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string relative = "project/Audio/mute" + std::to_string(++n) + ".wav";
        PAudioClip* clip = clipAt(relative, 48000.0f);
        const std::string old = folder.nativeOf(relative);
        const ino_t oldInode = conformInodeOf(old);
        const std::set<std::string> before = conformFilesIn(folder.nativeOf("project/Audio"));
        const int32 media = pool->countMedia();
        PConvertOptions options;
        options.sampleRate = 44100.0;
        options.replaceOption = c.option;
        windows.answerConvertOptions(&options);
        // The refusing maker is in place just for the run itself. The clip is created before it,
        // with working audio, and the usual maker returns before the checks, so a failed assertion
        // cannot skip that step.
        PClipAudio::setMaker(&conformRefuseAudio, "FakeClipAudio");
        ScriptedAlerts alerts(c.answers);
        const std::vector<PMediaDescriptor*> list{clip};
        // Both calls return true although their single file failed, so the result alone does not
        // show a failure.
        EXPECT_TRUE(c.conform ? pool->conformFiles(&list, false, c.silent) : pool->convertFiles(&list));
        PClipAudio::setMaker(&conformMakeAudio, "FakeClipAudio");
        EXPECT_EQ(conformInodeOf(old), oldInode) << "the old file keeps its place";
        EXPECT_EQ(conformFilesIn(folder.nativeOf("project/Audio")), before) << "no new file is left";
        EXPECT_EQ(fileOf(clip), old);
        EXPECT_FALSE(isMarkedNew(clip));
        EXPECT_EQ(pool->countMedia(), media);
        if (!c.silent) {
            ASSERT_FALSE(alerts.getTexts().empty());
            // The failure message is the last text, after any questions that the case answers.
            EXPECT_EQ(alerts.getTexts().back(), text8(PoolConversion::kAllFailedMessage));
        }
        pool->removeMedium(clip);
    }
}

// A cancel while converting with options ends the run: the clips converted before keep their
// results, the rest stay as they were, and no failure is told.
TEST_F(PoolConformTest, aCancelledConversionKeepsWhatWasDone) {
    // newMedia is the number of clips the pool gains: 2 when each finished file becomes a medium
    // of its own, 0 when the finished files go to clips already in the pool.
    struct Case {
        const char* name;
        int32 option;
        std::vector<int32> answers;
        int32 newMedia;
    };
    const Case cases[] = {
        {"new files", PConvertOptions::kNewFiles, {}, 2},
        {"new and replace in pool", PConvertOptions::kNewAndReplaceInPool, {1}, 0},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PAudioClip*> five;
        std::vector<std::string> olds;
        for (int32 i = 0; i < 5; ++i) {
            olds.push_back("project/Audio/k" + std::to_string(++n) + ".wav");
            five.push_back(clipAt(olds.back(), 48000.0f));
        }
        const std::set<std::string> before = conformFilesIn(folder.nativeOf("project/Audio"));
        const int32 media = pool->countMedia();
        PConvertOptions options;
        options.sampleRate = 44100.0;
        options.replaceOption = c.option;
        windows.answerConvertOptions(&options);
        // The stand-in conversion reports two positions per file: the cancel comes after the
        // second.
        windows.cancelProgressAt(4);
        const size_t conversions = services.getConversions().size();
        ScriptedAlerts alerts(c.answers);
        // The conversion follows the order of this list, so the two finished files belong to the
        // first two clips.
        const std::vector<PMediaDescriptor*> list(five.begin(), five.end());
        // A cancel here still returns true, because finished work is kept. A cancelled conform
        // returns false and deletes its new files.
        EXPECT_TRUE(pool->convertFiles(&list));
        windows.cancelProgressAt(-1);
        EXPECT_EQ(services.getConversions().size(), conversions + 2) << "no file after the cancel";
        for (const std::string& text : alerts.getTexts()) {
            EXPECT_NE(text, text8(PoolConversion::kSomeFailedMessage));
            EXPECT_NE(text, text8(PoolConversion::kAllFailedMessage));
        }
        EXPECT_EQ(pool->countMedia() - media, c.newMedia);
        const std::set<std::string> after = conformFilesIn(folder.nativeOf("project/Audio"));
        // The five old files stay under both options, so the first case goes from 5 files to 7. An
        // unfinished third file would show up here.
        EXPECT_EQ(after.size(), before.size() + 2) << "the two finished files only";
        for (size_t i = 0; i < five.size(); ++i) {
            // Under "new files" no source clip switches. Under the other option the clips at 0 and
            // 1 do, and those at 2 to 4 keep their old path and carry no mark.
            const bool switched = c.option == PConvertOptions::kNewAndReplaceInPool && i < 2;
            EXPECT_EQ(fileOf(five[i]) == folder.nativeOf(olds[i]), !switched) << i;
            EXPECT_EQ(isMarkedNew(five[i]), switched) << i;
        }
        while (pool->countMedia() > media) pool->removeMedium(pool->getMedia(pool->countMedia() - 1));
        for (PAudioClip* clip : five) pool->removeMedium(clip);
    }
}
