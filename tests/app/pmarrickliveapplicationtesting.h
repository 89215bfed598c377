// What the live application's tests share: the live application object over the fake platform and
// private settings folders, with its windows and waits answered by the test (the folder a new
// project goes into, the transport's and the recorder's state, the recovery of interrupted
// takes, the questions it shows, the waits between timecode reads), and a fixture that takes it
// down as the program would, after delivering what the test left queued.
#pragma once

#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/app/psequencerapplicationtesting.h"
#include "tests/support/stagedskin.h"
#include "tests/support/standardfolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class TestLiveApplication : public PMarrickLiveApplication {
public:
    TestLiveApplication() {
        // Every test starts with an empty recent list.
        if (GRecentDocumentPaths* recent = getRecentDocuments()) recent->removeAll();
    }

    FNPath* selectNewProjectFolder(FNPath* start) override {
        ++folderChoices;
        startFolder = start ? utf8(pathText(*start)) : std::string();
        return chosenFolder ? new FNPath(*chosenFolder) : nullptr;
    }
    FNPath* selectProjectFile() override {
        ++fileChoices;
        return chosenFile ? new FNPath(*chosenFile) : nullptr;
    }
    int32 recoverInterruptedTakes(MRoot&) override {
        ++recoveries;
        return recovered;
    }
    bool saveDocument(GDocument* document, const FNPath* path, int32 flags = 0) override {
        ++saves;
        return PMarrickLiveApplication::saveDocument(document, path, flags);
    }
    int32 askProjectQuestion(const ConstString& text, int32, const char16*, const char16*,
                             const char16*) override {
        texts.push_back(utf8(text));
        return questionAnswer;
    }
    int32 handleMessage(FMessage* message) override {
        if (message) delivered.emplace_back(message->getID());
        return PMarrickLiveApplication::handleMessage(message);
    }

    // The folder the selector answers (null: cancelled); not owned.
    const FNPath* chosenFolder = nullptr;
    int32 folderChoices = 0;
    // The file the "Open Project" selector answers (null: cancelled); not owned.
    const FNPath* chosenFile = nullptr;
    int32 fileChoices = 0;
    std::string startFolder;
    int32 recovered = 0;
    int32 recoveries = 0;
    int32 saves = 0;
    std::vector<std::string> texts;
    // The button the questions answer (1 = the first, 0 = the box was closed).
    int32 questionAnswer = 1;
    std::vector<std::string> delivered;
    bool transportRunning = false;
    bool recorderBusy = false;
    std::vector<int32> waits;
    std::function<void()> onWait;

protected:
    bool isTransportRunning() const override { return transportRunning; }
    bool isRecorderBusy() const override { return recorderBusy; }
    void waitMilliseconds(int32 milliseconds) override {
        waits.push_back(milliseconds);
        if (onWait) onWait();
    }
    void renewPreparedRecordFiles() override {
        ++renewals;
        PMarrickLiveApplication::renewPreparedRecordFiles();
    }

public:
    int32 renewals = 0;
};

class LiveApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.temp.ok());
        app = new TestLiveApplication;
    }
    void TearDown() override {
        RLAudioPortHandler::setRecordingQuery(nullptr);
        // The projects go while the application still lives, as they do when the program ends.
        while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
        if (GActionProcessorBase* processor = app->getActionProcessor()) processor->clear();
        if (FMessenger* messenger = FMessenger::instance()) {
            messenger->dispatchMessages();
            messenger->cancelMessages(static_cast<CmObject*>(app));
        }
        app->release();
        PArrangement::setLiveMode(false);
        // The faces the project notifications drew with leave the process-wide cache, as the
        // program's shut-down empties it: this program never runs that shut-down.
        UFontFaceCache::clear();
    }

    // A new project made through the application in the folder name below projects (made when
    // missing), as the user makes one: the document, held by the application's list.
    PArrangement* makeLiveProject(const std::string& name) {
        if (!projects.exists(name)) projects.makeFolder(name);
        FNPath chosen = projects.path(name, FPath::kFolder);
        app->chosenFolder = &chosen;
        GDocument* made = app->newDocument(0);
        app->chosenFolder = nullptr;
        return made && made->isTypeOf("PArrangement") ? static_cast<PArrangement*>(made) : nullptr;
    }

    // Every message posted so far is delivered.
    static void deliverPosted() {
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
    }

    PrivateSettingsFolders settings;
    // The program folder holds the program's skin, as the build staged it.
    StandardFoldersAt programFolder{stagedProgramFolder()};
    TempFolder projects{"b1-live"};
    TestLiveApplication* app = nullptr;
};
