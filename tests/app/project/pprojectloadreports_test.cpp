// What a project read sets up for its own time: the limitation reports of the readers (a surround
// arrangement in an edition without surround) reach the user once the project is open, and the
// audio files restored during the read count in a restore monitor that shows each file's name in
// the read's progress and stops the restores when the read is cancelled.
#include "sequencer/app/project/pprojectloadreports.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/irestoremonitor.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/edition/limitationreports.h"
#include "tests/app/pprojectfiletesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// The stored form of a 5.1 file at path (which need not exist).
void loadReportsStoreSurroundFile(const FNPath& path, FAttributes& tree) {
    auto copy = SharedPtr<FNPath>::adopt(new FNPath(path));
    AudioFile file(copy.get(), true);
    file.setSpeakerArrangement(ASpeakerArrangement(ASpeakerArrangement::k51));
    file.setSampleRate(48000);
    file.setSampleSize(24);
    ASSERT_TRUE(file.storeAttributes(tree));
}

// The product's edition: no surround.
struct LoadReportsProductEdition {
    LoadReportsProductEdition() {
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    ~LoadReportsProductEdition() {
        EditionStore::clear();
        LimitationReports::clear();
    }
};

} // namespace

TEST_F(ProjectFileTest, aReadShowsTheLimitationsOfWhatItRestoredAndWatchesItsAudioFiles) {
    LoadReportsProductEdition edition;
    ASSERT_TRUE(EditionStore::isEditionValueOff(EditionKey::kSurround));
    savedProject("Show/Show.rlpr")->release();
    FAttributes stored;
    loadReportsStoreSurroundFile(temp.path("Show/missing take.wav"), stored);

    bool monitored = false;
    int32 speakers = 0;
    app->duringRead = [&] {
        monitored = getRestoreMonitor() != nullptr;
        // Two files of the same limitation: the user is told once.
        for (int i = 0; i < 2; i++) {
            AudioFile restored(nullptr, false);
            EXPECT_TRUE(restored.restoreAttributes(stored));
            ASpeakerArrangement arrangement;
            restored.getSpeakerArrangement(arrangement);
            speakers = arrangement.getSpeakerCount();
        }
    };
    const int32 alertsBefore = UAlertController::countAlerts();
    PArrangement* document = open("Show/Show.rlpr");
    app->duringRead = nullptr;
    ASSERT_NE(document, nullptr) << lastText();
    EXPECT_TRUE(monitored) << "the audio files of a project restore with the read's monitor";
    EXPECT_EQ(speakers, 2) << "without surround the file's channels are stereo";
    EXPECT_EQ(getRestoreMonitor(), nullptr) << "the monitor is the read's only";
    EXPECT_FALSE(LimitationReports::isCollecting());
    ASSERT_EQ(UAlertController::countAlerts() - alertsBefore, 1);
    const std::string shown = utf8(UAlertController::getLastText());
    const std::string told = "contains surround channels";
    EXPECT_NE(shown.find(told), std::string::npos) << shown;
    EXPECT_EQ(shown.find(told), shown.rfind(told)) << shown;
    app->removeDocument(document);
    document->release();

    // The next read starts with nothing reported: the same limitation is told again.
    app->duringRead = [&] {
        AudioFile restored(nullptr, false);
        restored.restoreAttributes(stored);
    };
    document = open("Show/Show.rlpr");
    app->duringRead = nullptr;
    ASSERT_NE(document, nullptr) << lastText();
    EXPECT_EQ(UAlertController::countAlerts() - alertsBefore, 2);
    app->removeDocument(document);
    document->release();

    // A read without limitations shows nothing.
    document = open("Show/Show.rlpr");
    ASSERT_NE(document, nullptr) << lastText();
    EXPECT_EQ(UAlertController::countAlerts() - alertsBefore, 2);
    app->removeDocument(document);
    document->release();
}

TEST(ProjectLoadReports, theMonitorCountsTheFilesShowsTheirNamesAndStopsOnACancel) {
    LoadReportsProductEdition edition;
    TempFolder temp("loadreports");
    ASSERT_TRUE(temp.ok());
    FAttributes stored;
    loadReportsStoreSurroundFile(temp.path("take 7.wav"), stored);
    std::atomic<bool> cancel{false};
    UProgressNotifier progress;
    progress.setCancelFlag(&cancel);
    {
        PProjectLoadReports reports(&progress);
        ASSERT_NE(getRestoreMonitor(), nullptr);
        AudioFile first(nullptr, false);
        EXPECT_TRUE(first.restoreAttributes(stored));
        EXPECT_EQ(reports.countRestoredFiles(), 1);
        EXPECT_EQ(utf8(progress.getText()), "take 7.wav");
        cancel = true;
        AudioFile second(nullptr, false);
        EXPECT_FALSE(second.restoreAttributes(stored)) << "a cancelled read restores no further file";
        EXPECT_EQ(reports.countRestoredFiles(), 2);
        const std::vector<String> texts = reports.takeLimitationTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(reports.takeLimitationTexts().empty());
    }
    EXPECT_EQ(getRestoreMonitor(), nullptr);
    // Without a read, files restore unwatched and nothing is collected.
    AudioFile alone(nullptr, false);
    EXPECT_TRUE(alone.restoreAttributes(stored));
    EXPECT_TRUE(LimitationReports::takeTexts().empty());
}
