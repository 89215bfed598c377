// The live mixdown export headless: the range is the audio tracks' events (or the cycle), the
// file is "<project>.wav" in the project folder and then "<project>-01.wav", an empty project
// gives its alert, and an export that fails or is cancelled says why, leaves no file and shows
// nothing in the file manager. The audio comes from a test source; the dialog and the progress
// window are the seam's fakes.
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/mixdown/pmixdownexport.h"
#include "sequencer/audio/render/paudioexport.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "tests/support/outsidetool.h"
#include "tests/support/stackedtestevent.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The project's document: its file "<folder>/<folder>.rlpr".
class FileDocument : public IProjectDocument {
public:
    void rootChanged(IRoot*, int32) override {}
    const char16* getTitle() override { return u""; }
    void setTitle(const char16*) override {}
    const FNPath* getFilePath() override { return file.get(); }
    void setChanged() override {}
    void filePathChanged(const FNPath&) override {}
    std::unique_ptr<FNPath> file;
};

// A steady tone on two channels, or a source that breaks at a block.
class ToneSource : public IAudioExportSource {
public:
    double getSampleRate() override { return 48000.0; }
    int32 getChannelCount() override { return 2; }
    bool beginRender(int64 start, int64 count, String&) override {
        first = start;
        frames = count;
        return true;
    }
    int32 renderBlock(float* const* out, int32 maxFrames, String& error) override {
        if (blocks++ == failAt) {
            error = String(u"the engine stopped");
            return -1;
        }
        if (blocks == cancelAt && cancel) cancel->store(true);
        if (onBlock) onBlock(blocks);
        for (int32 c = 0; c < 2; c++)
            for (int32 f = 0; f < maxFrames; f++) out[c][f] = 0.25f;
        return maxFrames;
    }
    void endRender() override {}

    int64 first = -1, frames = -1;
    int32 blocks = 0, failAt = -1, cancelAt = -1;
    std::atomic<bool>* cancel = nullptr;
    // Called after each block's count moved on: what happens beside the export meanwhile.
    std::function<void(int32)> onBlock;
};

// The dialog answers as set and may pick options; the progress window has a cancel flag.
class FakeMixdownUI : public IMixdownUI {
public:
    bool runMixdownDialog(UValueContainer& options) override {
        shown++;
        cycleEnabled = options.isValueEnabled("exportCycle");
        mp3Offered = options.getIntValue("exportMP3");
        options.setIntValue("exportCycle", pickCycle ? 1 : 0);
        if (pickWav) {
            options.setIntValue("exportMP3", 0);
            options.setIntValue("exportWav", 1);
        }
        if (pickMp3) options.setIntValue("exportMP3", 1);
        // The user's own clicks, as the check boxes report them.
        for (const auto& [name, on] : clicks) options.setValueNotify(name, on);
        for (const char* name : {"exportFull", "exportCycle", "exportWav", "exportMP3"})
            seen.push_back(options.getIntValue(name));
        return confirm;
    }
    UProgressNotifier* openProgress(const char16* title) override {
        progressTitle = title ? std::u16string(title) : std::u16string();
        progress.setCancelFlag(&cancel);
        return &progress;
    }
    void closeProgress(UProgressNotifier* closed) override { closedProgress = closed == &progress; }

    bool confirm = true, pickCycle = false, pickWav = true, pickMp3 = false;
    std::vector<std::pair<const char*, int32>> clicks;
    // Full, cycle, WAV and MP3 as the dialog left them, per run.
    std::vector<int32> seen;
    int32 shown = 0;
    bool cycleEnabled = false;
    int32 mp3Offered = -1;
    std::u16string progressTitle;
    bool closedProgress = false;
    UProgressNotifier progress;
    std::atomic<bool> cancel{false};
};

std::vector<std::vector<std::string>> spawned;
bool recordSpawn(const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
}

struct RootDeleter {
    void operator()(MRoot* root) const { root->release(); }
};

class MixdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("Gig");
        document.file = std::make_unique<FNPath>(
            FNFileSystem::fromNativePath(folder.nativeOf("Gig/Gig.rlpr").c_str()).text16(), FPath::kFile);
        root.reset(new MRoot(&document));
        auto* projectFolder =
            new FNPath(FNFileSystem::fromNativePath(folder.nativeOf("Gig").c_str()).text16(), FPath::kFolder);
        root->setWorkingDirectory(projectFolder);
        projectFolder->release();
        list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        FShellActions::setSpawner(&recordSpawn);
        spawned.clear();
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->removeDefaults(PMixdownExport::kSettingsGroup);
        alertsBefore = UAlertController::countAlerts();
    }
    void TearDown() override {
        FShellActions::setSpawner(nullptr);
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->removeDefaults(PMixdownExport::kSettingsGroup);
        root.reset();
    }
    // A track of the class with events spanning (start, length) each.
    void addTrack(bool audio, std::vector<std::pair<double, double>> spans) {
        MTrackEvent* track = audio
                                 ? MAudioTrackEvent::create(nullptr, PDeviceConnection("Mixer", 3), u"Audio")
                                 : new MTrackEvent(new MListNode(u"Other"));
        ASSERT_NE(track, nullptr);
        if (!audio) track->getDataNode()->release();
        for (auto [start, length] : spans) {
            auto* event = new StackedTestEvent(start);
            event->setLength(length);
            ASSERT_TRUE(track->getDataNode()->addEvent(event));
        }
        ASSERT_TRUE(list->addEvent(track));
    }
    int32 newAlerts() const { return UAlertController::countAlerts() - alertsBefore; }

    TempFolder folder{"mixdown"};
    FileDocument document;
    std::unique_ptr<MRoot, RootDeleter> root;
    MTrackList* list = nullptr;
    FakeMixdownUI ui;
    ToneSource source;
    int32 alertsBefore = 0;
};

TEST_F(MixdownTest, exportsTheAudioEventsExtentAsTheProjectsNameAndThenANumberedName) {
    addTrack(true, {{2.0, 4.0}, {6.0, 6.0}});
    addTrack(false, {{0.0, 40.0}}); // no audio track: its events do not count
    PMixdownExport mixdown(&ui);
    ASSERT_EQ(mixdown.exportMixdown(root.get(), &source, 0.0, 0.0), PMixdownExport::kExported)
        << mixdown.getLastMessage().text8();
    EXPECT_EQ(source.first, 2 * 48000);
    EXPECT_EQ(source.frames, 10 * 48000);
    EXPECT_TRUE(folder.exists("Gig/Gig.wav"));
    EXPECT_EQ(ui.progressTitle, u"Audio Mixdown...");
    EXPECT_TRUE(ui.closedProgress);
    EXPECT_EQ(newAlerts(), 0);
    ASSERT_EQ(spawned.size(), 1u) << "the new file is shown in the file manager";
    EXPECT_NE(spawned[0].back().find("Gig"), std::string::npos);

    ToneSource again;
    ASSERT_EQ(mixdown.exportMixdown(root.get(), &again, 0.0, 0.0), PMixdownExport::kExported);
    EXPECT_TRUE(folder.exists("Gig/Gig-01.wav"));
    EXPECT_EQ(folder.readFile("Gig/Gig.wav").size(), folder.readFile("Gig/Gig-01.wav").size());
    ASSERT_TRUE(toolInstalled("soxi"));
    const ToolRun info = runTool({"soxi", folder.nativeOf("Gig/Gig-01.wav")});
    EXPECT_NE(info.output.find("44100"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("24-bit"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("00:00:10.00"), std::string::npos) << info.output;
}

TEST_F(MixdownTest, anEmptyProjectGivesItsAlertAndNoFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> audio;
    };
    const Case cases[] = {
        {"no tracks", {}},
        {"an audio track without events", {}},
        {"the only event has no length", {{3.0, 0.0}}},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) addTrack(true, c.audio);
        first = false;
        PMixdownExport mixdown(&ui);
        const int32 before = newAlerts();
        EXPECT_EQ(mixdown.exportMixdown(root.get(), &source, 0.0, 0.0), PMixdownExport::kEmptyProject);
        EXPECT_EQ(newAlerts() - before, 1);
        EXPECT_EQ(UAlertController::getLastText(), ConstString(PMixdownExport::kEmptyProjectText));
    }
    EXPECT_EQ(ui.shown, 0);
    EXPECT_FALSE(folder.exists("Gig/Gig.wav"));
    EXPECT_TRUE(spawned.empty());
}

// The fault mended: an export that does not end in a whole file says why, leaves no file behind
// and shows nothing in the file manager.
TEST_F(MixdownTest, aFailedOrCancelledExportShowsWhyRemovesItsFileAndRevealsNothing) {
    addTrack(true, {{0.0, 30.0}});
    struct Case {
        const char* what;
        int32 failAt;
        int32 cancelAt;
        PMixdownExport::Outcome outcome;
        const char* shown;
    };
    const Case cases[] = {
        {"the render fails", 10, -1, PMixdownExport::kExportFailed,
         "The audio mixdown could not be written, because:\nthe engine stopped"},
        {"the user cancels", -1, 10, PMixdownExport::kExportCancelled,
         "The audio mixdown was cancelled. No file was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToneSource broken;
        broken.failAt = c.failAt;
        broken.cancelAt = c.cancelAt;
        broken.cancel = &ui.cancel;
        ui.cancel.store(false);
        PMixdownExport mixdown(&ui);
        const int32 before = newAlerts();
        EXPECT_EQ(mixdown.exportMixdown(root.get(), &broken, 0.0, 0.0), c.outcome);
        EXPECT_EQ(newAlerts() - before, 1);
        EXPECT_EQ(mixdown.getLastMessage(), ConstString(c.shown));
        EXPECT_FALSE(folder.exists("Gig/Gig.wav"));
        EXPECT_TRUE(spawned.empty());
    }
}

TEST_F(MixdownTest, theOptionsChooseTheCycleAndTheFormat) {
    addTrack(true, {{0.0, 10.0}});
    struct Case {
        const char* what;
        double left, right;
        bool pickCycle, pickMp3, confirm;
        PMixdownExport::Outcome outcome;
        bool cycleEnabled;
        int64 first, frames; // at 48 kHz; -1: not rendered
        const char* file;
    };
    const Case cases[] = {
        {"the cycle replaces the events' extent", 2.0, 5.0, true, false, true, PMixdownExport::kExported,
         true, 96000, 144000, "Gig/Gig.wav"},
        {"the whole project whatever the locators", 2.0, 5.0, false, false, true, PMixdownExport::kExported,
         true, 0, 480000, "Gig/Gig-01.wav"},
        {"a cycle of 50 microseconds is not offered", 5.0, 5.00005, true, false, true,
         PMixdownExport::kExported, false, 0, 480000, "Gig/Gig-02.wav"},
        {"MP3 chosen", 0.0, 0.0, false, true, true, PMixdownExport::kExported, false, 0, 480000,
         "Gig/Gig.mp3"},
        {"a cancelled dialog writes nothing", 0.0, 0.0, false, false, false,
         PMixdownExport::kOptionsCancelled, false, -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.pickCycle = c.pickCycle;
        ui.pickMp3 = c.pickMp3;
        ui.pickWav = !c.pickMp3;
        ui.confirm = c.confirm;
        ToneSource tone;
        PMixdownExport mixdown(&ui);
        EXPECT_EQ(mixdown.exportMixdown(root.get(), &tone, c.left, c.right), c.outcome);
        EXPECT_EQ(ui.cycleEnabled, c.cycleEnabled);
        EXPECT_EQ(tone.first, c.first);
        EXPECT_EQ(tone.frames, c.frames);
        if (c.file) {
            EXPECT_TRUE(folder.exists(c.file)) << c.file;
        }
    }
}

TEST_F(MixdownTest, theLastChoiceIsOfferedAgain) {
    addTrack(true, {{0.0, 1.0}});
    ui.pickMp3 = true;
    ui.pickWav = false;
    PMixdownExport mixdown(&ui);
    ASSERT_EQ(mixdown.exportMixdown(root.get(), &source, 0.0, 0.0), PMixdownExport::kExported);
    ui.pickMp3 = false;
    ui.pickWav = false;
    ToneSource again;
    ASSERT_EQ(mixdown.exportMixdown(root.get(), &again, 0.0, 0.0), PMixdownExport::kExported);
    EXPECT_EQ(ui.mp3Offered, 1) << "\"Mixdown\" kept the MP3 choice";
    EXPECT_TRUE(folder.exists("Gig/Gig-01.mp3"));
}

TEST_F(MixdownTest, withoutProjectFolderOrSourceNothingHappens) {
    addTrack(true, {{0.0, 1.0}});
    PMixdownExport mixdown(&ui);
    EXPECT_EQ(mixdown.exportMixdown(nullptr, &source, 0.0, 0.0), PMixdownExport::kNothingToDo);
    EXPECT_EQ(mixdown.exportMixdown(root.get(), nullptr, 0.0, 0.0), PMixdownExport::kNothingToDo);
    root->setWorkingDirectory(nullptr);
    EXPECT_EQ(mixdown.exportMixdown(root.get(), &source, 0.0, 0.0), PMixdownExport::kNothingToDo);
    EXPECT_EQ(newAlerts(), 0);
    EXPECT_EQ(ui.shown, 0);
}

// The fault mended: without a dialog the export took the stored or initial choice, MP3. Nobody
// chose then: it writes WAV of the whole extent and stores nothing.
TEST_F(MixdownTest, withoutADialogItWritesWaveAndStoresNothing) {
    addTrack(true, {{0.0, 2.0}});
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    pool->setInt(PMixdownExport::kSettingsGroup, "exportMP3", 1);
    pool->setInt(PMixdownExport::kSettingsGroup, "exportWav", 0);
    PMixdownExport mixdown(nullptr);
    ASSERT_EQ(mixdown.exportMixdown(root.get(), &source, 1.0, 1.5), PMixdownExport::kExported)
        << mixdown.getLastMessage().text8();
    EXPECT_TRUE(folder.exists("Gig/Gig.wav"));
    EXPECT_FALSE(folder.exists("Gig/Gig.mp3"));
    EXPECT_EQ(source.frames, 2 * 48000) << "the whole extent, not the cycle";
    int64 stored = 0;
    ASSERT_TRUE(pool->getInt(PMixdownExport::kSettingsGroup, "exportWav", stored));
    EXPECT_EQ(stored, 0) << "the stored choice stays as it was";
}

// The fault mended: range and format were independent check boxes, so WAV and MP3 (or the whole
// project and the cycle) could both be ticked or neither. Each pair is now one choice of two: a
// click on one clears the other, the chosen one stays chosen when clicked off, and a choice that
// cannot be made (a cycle too short) leaves the other chosen.
TEST_F(MixdownTest, eachPairOfOptionsIsOneChoice) {
    addTrack(true, {{0.0, 1.0}});
    struct Case {
        const char* what;
        double left, right;
        std::vector<std::pair<const char*, int32>> clicks;
        std::vector<int32> seen; // full, cycle, WAV, MP3
    };
    const Case cases[] = {
        {"MP3 clears WAV", 0.0, 0.0, {{"exportWav", 1}, {"exportMP3", 1}}, {1, 0, 0, 1}},
        {"WAV clears MP3", 0.0, 0.0, {{"exportWav", 1}}, {1, 0, 1, 0}},
        {"the chosen MP3 stays chosen when clicked off",
         0.0,
         0.0,
         {{"exportMP3", 1}, {"exportMP3", 0}},
         {1, 0, 0, 1}},
        {"the cycle clears the whole project",
         1.0,
         3.0,
         {{"exportWav", 1}, {"exportCycle", 1}},
         {0, 1, 1, 0}},
        {"the whole project clears the cycle", 1.0, 3.0, {{"exportWav", 1}, {"exportFull", 1}}, {1, 0, 1, 0}},
        {"without a usable cycle the whole project stays chosen",
         1.0,
         1.00005,
         {{"exportWav", 1}, {"exportFull", 0}},
         {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.pickWav = false;
        ui.clicks = c.clicks;
        ui.seen.clear();
        ui.confirm = false;
        PMixdownExport mixdown(&ui);
        EXPECT_EQ(mixdown.exportMixdown(root.get(), &source, c.left, c.right),
                  PMixdownExport::kOptionsCancelled);
        EXPECT_EQ(ui.seen, c.seen);
    }
}

// The fault mended: a file that took the project's name while the export ran was overwritten.
// It stays, and the export moves on to the next free name.
TEST_F(MixdownTest, aFileThatAppearsMeanwhileIsKeptAndTheNameMovesOn) {
    addTrack(true, {{0.0, 1.0}});
    source.onBlock = [this](int32 block) {
        if (block == 2) folder.writeFile("Gig/Gig.wav", "copied in meanwhile");
    };
    PMixdownExport mixdown(&ui);
    ASSERT_EQ(mixdown.exportMixdown(root.get(), &source, 0.0, 0.0), PMixdownExport::kExported)
        << mixdown.getLastMessage().text8();
    EXPECT_EQ(folder.readFile("Gig/Gig.wav"), "copied in meanwhile");
    ASSERT_TRUE(folder.exists("Gig/Gig-01.wav"));
    ASSERT_NE(mixdown.getLastPath(), nullptr);
    EXPECT_EQ(std::string(mixdown.getLastPath()->getName().text8()), "Gig-01.wav");
    EXPECT_EQ(spawned.size(), 1u) << "the file written is shown";
}

bool mixdownRecordingNow() {
    return true;
}

// The fault mended: the command's export stopped the transport for its offline render, which
// ended a running take. While the device records it is refused before anything is touched.
TEST_F(MixdownTest, theCommandsExportIsRefusedWhileRecording) {
    addTrack(true, {{0.0, 1.0}});
    RLAudioPortHandler::setRecordingQuery(&mixdownRecordingNow);
    PMixdownExport mixdown(&ui);
    EXPECT_EQ(mixdown.exportActiveProject(), PMixdownExport::kRefusedWhileRecording);
    RLAudioPortHandler::setRecordingQuery(nullptr);
    EXPECT_EQ(ui.shown, 0);
    EXPECT_EQ(newAlerts(), 0);
}

} // namespace
