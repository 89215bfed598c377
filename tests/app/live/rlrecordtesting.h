// The fixture of the record naming tests: an installed project manager with one active project
// whose file lies in a temporary folder, the application's take counter and a record name
// handler following the manager, with the audio device whose name provider it is.
// Alerts are answered by their test hook. Main (test) thread only.
#pragma once

#include "sequencer/app/live/rlrecordnamehandler.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/project/iroot.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

class MProject;
class PluxDeck;
class MRoot;

// The document of the test project: its file is "<folder>/Show/Show.rlpr".
class RecordTestDocument : public IProjectDocument {
public:
    explicit RecordTestDocument(const FNPath& file) : file(file) {}
    void rootChanged(IRoot*, int32) override {}
    const char16* getTitle() override { return u"Show"; }
    void setTitle(const char16*) override {}
    const FNPath* getFilePath() override { return &file; }
    void setChanged() override {}
    void filePathChanged(const FNPath& path) override { file = path; }

    FNPath file;
};

class RecordNamingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The native path of the project's folder and of a file in it.
    std::string projectFolder() const { return folder.nativeOf("Show"); }
    std::string inProject(const std::string& relative) const { return projectFolder() + "/" + relative; }
    // The file name of a path the handler made (its name and extension).
    static std::string nameOf(const FNPath* path);
    // Makes another project active (its file "<folder>/<name>/<name>.rlpr") and answers it.
    MRoot* openOtherProject(const std::string& name);

    TempFolder folder{"rlrecord"};
    MProject* manager = nullptr;
    PluxDeck* deck = nullptr;
    RecordTestDocument* document = nullptr;
    RecordTestDocument* otherDocument = nullptr;
    MRoot* root = nullptr;
    MRoot* other = nullptr;
    RLTakeCountHolder* takes = nullptr;
    RLRecordNameHandler* handler = nullptr;
};
