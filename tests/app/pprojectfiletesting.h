// What the project file tests share: an application that answers its questions from a script
// and records every text it was asked to show, new project documents with what a save needs, and
// the chunk form taken apart into its chunks and put together again, so that a fixture changes one
// chunk of a file the program wrote.
#pragma once

#include "sequencer/app/project/pappversion.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "tests/app/psequencerapplicationtesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// The live product's version rules over the family's application, with scripted answers.
class ProjectApplication : public RecordingApplication {
public:
    ProjectApplication() : RecordingApplication(u"Marrick Live") {}

    // With cancelAfterParse the progress window is cancelled here, that is once the whole XML file
    // has been parsed; with familyVersionRules the family's own test answers.
    bool canReadVersion(const PAppVersion* version) const override {
        if (cancelAfterParse) cancelProgress = true;
        if (duringRead) duringRead();
        return familyVersionRules ? RecordingApplication::canReadVersion(version)
                                  : acceptsLiveVersion(version, getInternalVersion());
    }
    bool isCurrentVersion(const PAppVersion* version) const override {
        return isCurrentLiveVersion(version, getInternalVersion());
    }
    const FFileType& getDocumentFileType() const override { return PProjectFileTypes::liveProject(); }
    // The answers are taken in order; when they run out every question gets the first button.
    int32 askProjectQuestion(const ConstString& text, int32, const char16*, const char16* button2,
                             const char16* button3) override {
        texts.push_back(utf8(text));
        int32 answer = 1;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        int32 buttons = button3 ? 3 : button2 ? 2 : 1;
        return answer > buttons ? buttons : answer;
    }
    FNPath* selectPackTarget(const FNPath&) override {
        return packTarget ? new FNPath(*packTarget) : nullptr;
    }
    // A progress window whose cancel flag is cancelProgress; its title, text and range are kept.
    UProgressNotifier* beginProjectProgress(const ConstString& title, const ConstString& text,
                                            int32 range) override {
        progressShown.push_back(utf8(title) + " | " + utf8(text) + " | " + std::to_string(range));
        auto* progress = new UProgressNotifier;
        progress->setCancelFlag(&cancelProgress);
        return progress;
    }
    void endProjectProgress(UProgressNotifier* progress) override {
        if (progress) progress->release();
    }
    void showProjectNotification(const ConstString& text, int32 durationMs) override {
        notifications.push_back(utf8(text) + " | " + std::to_string(durationMs));
    }
    void endProjectNotification() override { notifications.push_back("end"); }
    // The conversions a read runs, in order; they still run as the family runs them.
    void convertLegacyMixer(PArrangement* document) override {
        conversions.push_back("legacy mixer");
        RecordingApplication::convertLegacyMixer(document);
    }
    void removeUnconnectedTracks(PArrangement* document) override {
        conversions.push_back("unconnected tracks");
        RecordingApplication::removeUnconnectedTracks(document);
    }
    bool readExtraRoots(FXmlRootArchive& archive) override {
        ++extraRootReads;
        return RecordingApplication::readExtraRoots(archive);
    }
    // With storeNothing the content is "stored" without a byte written.
    bool storeProjectContent(FStream& file, PArrangement* document, bool xml, bool templateSave,
                             bool autoSave) override {
        return storeNothing ||
               RecordingApplication::storeProjectContent(file, document, xml, templateSave, autoSave);
    }

    std::vector<std::string> texts;
    std::deque<int32> answers;
    FNPath* packTarget = nullptr; // not owned
    std::vector<std::string> progressShown;
    mutable std::atomic<bool> cancelProgress{false};
    bool cancelAfterParse = false;
    // Runs while the file is read (when its version record is judged).
    std::function<void()> duringRead;
    bool familyVersionRules = false;
    bool storeNothing = false;
    std::vector<std::string> notifications;
    std::vector<std::string> conversions;
    int32 extraRootReads = 0;
};

// A new project of folder whose root has the device record a chunk-form save needs.
PArrangement* newSavableProject(const FNPath& folder, const char16* author = u"Author");

// The chunk form taken apart. Integers are big-endian 32-bit.
std::string be32(uint32 value);
uint32 readBe32(const std::string& bytes, size_t at);
struct Chunk {
    std::string id;
    std::string payload;
};
// The form type and the chunks of a whole container; false when the sizes do not add up to the
// file exactly (no pad bytes, header length = file length minus 12).
bool splitContainer(const std::string& bytes, std::string& formType, std::vector<Chunk>& chunks);
std::string joinContainer(const std::string& formType, const std::vector<Chunk>& chunks);
// A "ROOT" payload: the name and the class name, each with its byte length before it.
std::string rootPayload(const std::string& name, const std::string& className);
// The name of a "ROOT" payload.
std::string rootName(const std::string& payload);
// An "ARCH" payload holding the version record, as the writer stores it.
std::string versionPayload(const char16* application, const char16* version, int32 internalNumber);

// A temporary folder with the project folder "Show", the application and its private settings.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Show");
    }
    void TearDown() override {
        PSequencerApplication::setUnstableAfterCrash(false);
        while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
        // Activating a project posts "UpdateEditMenus" to the application; a message left queued
        // would keep the application alive past the test, until the messenger goes at exit.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelMessages(static_cast<CmObject*>(app.get()));
    }

    FNPath folder() const { return temp.path("Show", FPath::kFolder); }
    // A new project saved at relative; the document stays the test's (one reference).
    PArrangement* savedProject(const std::string& relative, const char16* author = u"Author") {
        PArrangement* document = newSavableProject(folder(), author);
        EXPECT_TRUE(app->writeProject(document, temp.path(relative))) << relative << ": " << lastText();
        return document;
    }
    // Opens relative and hands the document to the test (null when nothing opened).
    PArrangement* open(const std::string& relative) {
        FNPath path = temp.path(relative);
        return app->openProject(&path, 0, nullptr);
    }
    std::string lastText() const { return app->texts.empty() ? std::string() : app->texts.back(); }

    PrivateSettingsFolders settings;
    TempFolder temp{"project-files"};
    SharedPtr<ProjectApplication> app = SharedPtr<ProjectApplication>::adopt(new ProjectApplication);
};
