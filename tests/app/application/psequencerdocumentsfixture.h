// The fixture of the document and auto-save tests: an application object of the family over the
// fake platform, a temporary folder, and project documents in it. The application answers its
// questions itself and can stand in for the project writer: a stand-in save writes a small file
// that names the save, so the rotation of backup copies shows in the files' contents, and can be
// told to fail. The "GApplication" defaults group is emptied before and after each test. Main
// (test) thread only.
#pragma once

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class DocumentsTestApplication : public PSequencerApplication {
public:
    DocumentsTestApplication() : PSequencerApplication(u"Marrick Live") {
        // Every test starts with an empty recent list.
        if (GRecentDocumentPaths* recent = getRecentDocuments()) recent->removeAll();
    }

    void loadEditionTable() override {}

    // The live product's document type, as its application object gives it.
    const FFileType& getDocumentFileType() const override { return PProjectFileTypes::liveProject(); }

    int32 askProjectQuestion(const ConstString& text, int32, const char16*, const char16*,
                             const char16*) override {
        questions.push_back(std::u16string(text.text16(), static_cast<size_t>(text.length())));
        return 1;
    }

    bool saveDocument(GDocument* document, const FNPath* path, int32 flags = 0) override {
        if (!fakeSaves) return PSequencerApplication::saveDocument(document, path, flags);
        String full;
        if (path) path->getFullPath(full);
        savedTo.push_back(std::u16string(full.text16(), static_cast<size_t>(full.length())));
        wasAutoSave.push_back((getProjectWriteFlags() & kAutoSaveInProgress) != 0);
        if (failingSaves > 0) {
            --failingSaves;
            return false;
        }
        if (path && folder) folder->writeFile(nameIn(*path), "save " + std::to_string(savedTo.size()));
        if (document) document->setModified(false);
        return true;
    }

    // The "Open Project" selector: runs the test's step (when given) and answers the file of
    // the folder the test names, or is cancelled.
    FNPath* selectProjectFile() override {
        ++selectorRuns;
        if (onSelectProjectFile) onSelectProjectFile();
        return !selectorAnswer.empty() && folder ? new FNPath(folder->path(selectorAnswer)) : nullptr;
    }

    bool openFile(const FNPath* path, const FNPath* projectFolder) override {
        ++openFileCalls;
        return PSequencerApplication::openFile(path, projectFolder);
    }

    // The family's own progress window, watched by the test when it begins and before it ends.
    UProgressNotifier* beginProjectProgress(const ConstString& title, const ConstString& text,
                                            int32 range) override {
        UProgressNotifier* progress = PSequencerApplication::beginProjectProgress(title, text, range);
        if (onProgressBegin) onProgressBegin(progress);
        return progress;
    }
    void endProjectProgress(UProgressNotifier* progress) override {
        if (onProgressEnd) onProgressEnd(progress);
        PSequencerApplication::endProjectProgress(progress);
    }

    // The name of a path inside the folder, as the folder's helpers take it.
    static std::string nameIn(const FNPath& path) {
        String name(path.getName());
        return std::string(name.text8());
    }

    bool fakeSaves = true;
    int failingSaves = 0;
    const TempFolder* folder = nullptr;
    std::vector<std::u16string> savedTo;
    std::vector<bool> wasAutoSave;
    std::vector<std::u16string> questions;
    int selectorRuns = 0;
    std::function<void()> onSelectProjectFile;
    std::string selectorAnswer;
    int openFileCalls = 0;
    std::function<void(UProgressNotifier*)> onProgressBegin;
    std::function<void(UProgressNotifier*)> onProgressEnd;
};

class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        clearSettings();
        UAlertController::setAnswer(1);
        app = new DocumentsTestApplication;
        app->folder = &folder;
    }
    void TearDown() override {
        for (PArrangement* document : documents) {
            app->removeDocument(document);
            document->release();
        }
        documents.clear();
        // Projects the test opened through the application go as well.
        while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
        // The undo history is emptied and what the test left queued is delivered while the
        // receivers live, as an idle step before the program ends would; a message still queued
        // for the application would keep it alive past the test.
        if (GActionProcessorBase* processor = app->getActionProcessor()) processor->clear();
        if (FMessenger* messenger = FMessenger::instance()) {
            messenger->dispatchMessages();
            messenger->cancelMessages(static_cast<CmObject*>(app));
        }
        app->release();
        clearSettings();
    }

    static void clearSettings() {
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->removeDefaults(PSequencerApplication::kSettingsGroup);
    }

    // A project of the folder, listed with the application; file names the project file inside
    // the folder (none when empty).
    PArrangement* makeProject(const std::string& file, const char16* name = u"Show") {
        FNPath projectFolder = folder.folder();
        PArrangement* document = new PArrangement(&projectFolder);
        document->setTitle(ConstString(name));
        if (!file.empty()) {
            // The document holds a reference on its path.
            FNPath* path = new FNPath(folder.path(file));
            document->setPath(path);
            path->release();
        }
        // Built, as after a read and the first activation: auto-save skips a root that is
        // still being built.
        if (MRoot* root = document->getRoot()) root->setQueueingChanges(true);
        app->addDocument(document);
        documents.push_back(document);
        return document;
    }

    std::string contentOf(const std::string& name) const {
        return folder.exists(name) ? folder.readFile(name) : "-";
    }

    FakeEventHandler platform;
    TempFolder folder{"documents"};
    // No test reads or writes the user's own settings.
    ScopedEnv config{"XDG_CONFIG_HOME", folder.native + "/config"};
    DocumentsTestApplication* app = nullptr;
    std::vector<PArrangement*> documents;
};
