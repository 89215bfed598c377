// What the application tests share: private settings folders (so that no test reads or writes
// the user's own settings) and an application object that records the document operations and
// the dialog seam it is asked for instead of showing windows.
#pragma once

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <functional>
#include <string>
#include <vector>

// $XDG_CONFIG_HOME and $XDG_DATA_DIRS below a temporary folder for as long as the object lives,
// and the fake platform, which lets the application start headless and scripts the keys held.
struct PrivateSettingsFolders {
    FakeEventHandler platform;
    TempFolder temp{"app-settings"};
    ScopedEnv config{"XDG_CONFIG_HOME", temp.native + "/config"};
    ScopedEnv data{"XDG_DATA_DIRS", temp.native + "/share"};
};

class RecordingApplication : public PSequencerApplication {
public:
    explicit RecordingApplication(const char16* name = u"Show") : PSequencerApplication(name) {
        // Every test starts with an empty recent list.
        if (GRecentDocumentPaths* recent = getRecentDocuments()) recent->removeAll();
    }

    void loadEditionTable() override { ++editionLoads; }
    GDocument* newDocument(int32 mode) override {
        calls.push_back("newDocument " + std::to_string(mode));
        return nullptr;
    }
    GDocument* openDocument(const FNPath* path, bool reopen) override {
        calls.push_back("openDocument " + (path ? utf8(pathText(*path)) : std::string("null")) + " " +
                        std::to_string(reopen ? 1 : 0));
        return nullptr;
    }
    // Journaled as the template open it stands for.
    GDocument* openDefaultTemplate() override {
        calls.push_back("openDocument template");
        return nullptr;
    }
    using PSequencerApplication::openDocument;
    bool openFile(const FNPath* path, const FNPath* folder) override {
        calls.push_back("openFile " + (path ? utf8(pathText(*path)) : std::string("null")) + " " +
                        (folder ? utf8(pathText(*folder)) : std::string("null")));
        return true;
    }
    FMessage* runOpenOptionsDialog() override {
        ++dialogRuns;
        return dialogAnswer ? dialogAnswer() : nullptr;
    }

    int32 editionLoads = 0;
    int32 dialogRuns = 0;
    // What the open-options dialog answers (a new message, or null for no choice).
    std::function<FMessage*()> dialogAnswer;
    std::vector<std::string> calls;
};
