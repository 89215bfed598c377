// What the main controller tests share: open projects of an installed project manager, a controller that
// records the messages it is sent and answers what a test asks, and editors' hooks that hand out such a
// controller as the project editor and remember what they were asked.
#pragma once

#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/app/live/rlrecordtesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace maincontrollertest {

class RecordingController : public FController {
public:
    int32 handleMessage(FMessage* message) override {
        messages.emplace_back(message->getID());
        auto found = answers.find(message->getID());
        return found != answers.end() ? found->second : 0;
    }
    bool received(const char8* id) const {
        for (const std::string& seen : messages)
            if (seen == id) return true;
        return false;
    }

    MRoot* root = nullptr;
    std::vector<std::string> messages;
    std::map<std::string, int32> answers;
};

// Installed while it lives. Every project editor it makes stays alive (a reference of its own),
// so that a test can look at it after the main controller let it go.
class FakeEditorHooks : public IEditorHooks {
public:
    FakeEditorHooks() { EditorHooks::install(this); }
    ~FakeEditorHooks() override {
        EditorHooks::install(nullptr);
        for (RecordingController* made : editors) made->release();
    }
    RecordingController* lastEditor() const { return editors.empty() ? nullptr : editors.back(); }

    FController* createProjectEditor(MRoot* root, int32 offset) override {
        timeScaleOffsets.push_back(offset);
        auto* editor = new RecordingController;
        editor->root = root;
        if (closeAnswer != 0) editor->answers[WindowMessage::kCloseRequest] = closeAnswer;
        editor->addRef();
        editors.push_back(editor);
        return editor;
    }
    void appendTitle(FController*, String& title) override { title.append(u" - Show"); }
    MRoot* getEditorRoot(FController* editor) override {
        auto* made = dynamic_cast<RecordingController*>(editor);
        return made ? made->root : nullptr;
    }
    UView* createTrackView(FController*, const URect&) override { return nullptr; }
    double meterPositionOfLevel(double) override { return 0.0; }
    void installMeterColours(const MeterColourBreakpoint*, int32) override {}
    UView* createChannelMeterView(const URect&, UValue*) override { return nullptr; }
    void deselectAllTracks(MRoot*) override {}
    void selectTrack(MRoot*, MTrackEvent*, bool) override {}
    void showTrackSelection(MRoot*) override {}
    bool selectOnlyTrack(FController*, MTrackEvent* track) override {
        selected.push_back(track);
        return true;
    }

    std::vector<RecordingController*> editors;
    std::vector<int32> timeScaleOffsets;
    std::vector<MTrackEvent*> selected;
    // What a project editor answers to "MsgCloseRequest" (0: nothing).
    int32 closeAnswer = 0;
};

// Open projects of an installed project manager; a root's file is "<folder>/<name>.rlpr".
struct OpenProjects {
    OpenProjects() {
        manager = new MProject;
        MProject::setInstance(manager);
    }
    ~OpenProjects() {
        for (MRoot* root : roots)
            if (manager->getProjects().containsIdentical(root)) manager->removeProject(root);
        MProject::setInstance(nullptr);
        manager->release();
        for (MRoot* root : roots) root->release();
        for (RecordTestDocument* document : documents) delete document;
    }
    MRoot* open(const std::string& name, bool activate = true) {
        documents.push_back(new RecordTestDocument(folder.path(name + ".rlpr")));
        MRoot* root = new MRoot(documents.back());
        roots.push_back(root);
        manager->addProject(root);
        if (activate) {
            EXPECT_TRUE(manager->setActiveProject(root));
        }
        return root;
    }

    TempFolder folder{"rlmain"};
    MProject* manager = nullptr;
    std::vector<MRoot*> roots;
    std::vector<RecordTestDocument*> documents;
};

} // namespace maincontrollertest
