/*
 * Sets up and takes down a globally installed project manager with one active project in a
 * temporary folder, beside an audio device, take counter and name handler. A test can open a
 * second project, which becomes the active one and is cleaned up with the first.
 */
#include "tests/app/live/rlrecordtesting.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/ualertcontroller.h"

void RecordNamingTest::SetUp() {
    ASSERT_TRUE(folder.ok());
    folder.makeFolder("Show");
    UAlertController::setAnswer(1);
    manager = new MProject;
    MProject::setInstance(manager);
    // The audio device, whose name provider the handler becomes.
    deck = new PluxDeck;
    takes = new RLTakeCountHolder;
    handler = new RLRecordNameHandler;
    document = new RecordTestDocument(folder.path("Show/Show.rlpr"));
    root = new MRoot(document);
    manager->addProject(root);
    ASSERT_TRUE(manager->setActiveProject(root));
}

void RecordNamingTest::TearDown() {
    // A test may have removed a project itself, and other stays null unless a second one was
    // opened.
    for (MRoot* project : {root, other})
        if (project && manager->getProjects().containsIdentical(project)) manager->removeProject(project);
    if (handler) handler->release();
    takes->release();
    MProject::setInstance(nullptr);
    manager->release();
    deck->release();
    for (MRoot* project : {root, other})
        if (project) project->release();
    // The roots were built on these documents, so they go only after the roots are released.
    delete document;
    delete otherDocument;
}

std::string RecordNamingTest::nameOf(const FNPath* path) {
    if (!path) return std::string();
    std::string native;
    FNFileSystem::toNativePath(path, native);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    return native.substr(native.rfind('/') + 1);
}

MRoot* RecordNamingTest::openOtherProject(const std::string& name) {
    folder.makeFolder(name);
    otherDocument = new RecordTestDocument(folder.path(name + "/" + name + ".rlpr"));
    other = new MRoot(otherDocument);
    manager->addProject(other);
    EXPECT_TRUE(manager->setActiveProject(other));
    return other;
}
