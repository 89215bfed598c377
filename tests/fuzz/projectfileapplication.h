// The application object the project file harnesses read through: the family's application with
// the live product's version rules, answering every question with its first button. One for the
// whole run (made on first use, never released, so that it stays reachable); main thread only.
#pragma once

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/project/pappversion.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/fuzz/fuzzsupport.h"

namespace fuzz {

class ProjectFileApplication : public PSequencerApplication {
public:
    ProjectFileApplication() : PSequencerApplication(u"Marrick Live") {
        // Every test starts with an empty recent list.
        if (GRecentDocumentPaths* recent = getRecentDocuments()) recent->removeAll();
    }
    void loadEditionTable() override {}
    bool canReadVersion(const PAppVersion* version) const override {
        return acceptsLiveVersion(version, getInternalVersion());
    }
    bool isCurrentVersion(const PAppVersion* version) const override {
        return isCurrentLiveVersion(version, getInternalVersion());
    }
    int32 askProjectQuestion(const ConstString&, int32, const char16*, const char16*,
                             const char16*) override {
        return 1;
    }
    FNPath* selectPackTarget(const FNPath&) override { return nullptr; }
    FNPath* selectProjectFile() override { return nullptr; }
};

inline ProjectFileApplication& projectFileApplication() {
    static ProjectFileApplication* application = [] {
        useSettingsFolder();
        return new ProjectFileApplication;
    }();
    return *application;
}

// The file name a harness's choice byte gives its input: the live, the family's and the sibling
// product's extension.
inline const char* projectFileName(uint8_t choice) {
    static const char* const names[] = {"P.rlpr", "P.mpr", "P.bpr"};
    return names[choice % 3];
}

} // namespace fuzz
