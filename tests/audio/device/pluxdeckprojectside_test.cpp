// The multitrack device's default project side: the project manager's active project is the
// deck's current document, its folder is the one that holds the project file, and the deck's
// listener hears each activation as a document opened and each deactivation as its close.
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A project document with a file (or none).
class FileDocument : public IProjectDocument {
public:
    void rootChanged(IRoot*, int32) override {}
    const char16* getTitle() override { return u"Song"; }
    void setTitle(const char16*) override {}
    const FNPath* getFilePath() override { return file.get(); }
    void setChanged() override {}
    void filePathChanged(const FNPath& path) override { file = std::make_unique<FNPath>(path); }

    std::unique_ptr<FNPath> file;
};

// The installed project manager with one root owned by a document.
class ProjectSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new MProject;
        MProject::setInstance(manager);
        root = new MRoot(&document);
    }
    void TearDown() override {
        if (manager->getProjects().containsIdentical(root)) manager->removeProject(root);
        MProject::setInstance(nullptr);
        manager->release();
        root->release();
    }

    FileDocument document;
    MProject* manager = nullptr;
    MRoot* root = nullptr;
};

TEST_F(ProjectSideTest, noDocumentWithoutAnActiveProject) {
    EXPECT_EQ(deckProjectSide()->getCurrentDocument(), nullptr);
    manager->addProject(root);
    EXPECT_EQ(deckProjectSide()->getCurrentDocument(), nullptr) << "open, but not active";
}

TEST_F(ProjectSideTest, theActiveProjectsFileNamesTheDocumentsFolder) {
    struct Case {
        const char8* file;
        bool hasFolder;
        const char8* folder;
    };
    const Case cases[] = {
        {"/tmp/songs/Take One.mlp", true, "/tmp/songs"},
        {"/Take One.mlp", true, "/"},
        {nullptr, false, ""},
    };
    ASSERT_TRUE(manager->setActiveProject(root));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        document.file.reset();
        if (c.file)
            document.file =
                std::make_unique<FNPath>(FNFileSystem::fromNativePath(c.file).text16(), FPath::kFile);
        IDeckDocument* current = deckProjectSide()->getCurrentDocument();
        ASSERT_NE(current, nullptr);
        FNPath folder(FPath::kFolder);
        ASSERT_EQ(current->getFolder(folder), c.hasFolder);
        if (!c.hasFolder) continue;
        std::string native = nativeText(folder);
        // A folder's text may end with its separator.
        if (native.size() > 1 && native.back() == '/') native.pop_back();
        EXPECT_EQ(native, c.folder);
        EXPECT_EQ(current->getAttributes(), nullptr) << "no stored attributes yet";
    }
}

// Writes "opened <folder>" and "closed <folder>".
class DocumentLog : public IDeckProjectListener {
public:
    void documentOpened(IDeckDocument* document) override { log.push_back("opened " + folderOf(document)); }
    void documentClosed(IDeckDocument* document) override { log.push_back("closed " + folderOf(document)); }

    std::vector<std::string> log;

private:
    static std::string folderOf(IDeckDocument* document) {
        FNPath folder(FPath::kFolder);
        if (!document || !document->getFolder(folder)) return "none";
        std::string native = nativeText(folder);
        if (native.size() > 1 && native.back() == '/') native.pop_back();
        return native;
    }
};

// The fixture's project in /tmp/a and a second one in /tmp/b.
struct TwoProjects {
    explicit TwoProjects(FileDocument& first) : second(new MRoot(&secondDocument)) {
        first.file =
            std::make_unique<FNPath>(FNFileSystem::fromNativePath("/tmp/a/A.mlp").text16(), FPath::kFile);
        secondDocument.file =
            std::make_unique<FNPath>(FNFileSystem::fromNativePath("/tmp/b/B.mlp").text16(), FPath::kFile);
    }
    ~TwoProjects() { second->release(); }

    FileDocument secondDocument;
    MRoot* second;
};

TEST_F(ProjectSideTest, theListenerHearsActivationsUntilItIsWithdrawn) {
    TwoProjects projects(document);
    MRoot* second = projects.second;
    DocumentLog listener;
    deckProjectSide()->setListener(&listener);
    ASSERT_TRUE(manager->setActiveProject(root));
    ASSERT_TRUE(manager->setActiveProject(second));
    deckProjectSide()->setListener(nullptr);
    ASSERT_TRUE(manager->setActiveProject(root));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"opened /tmp/a", "closed /tmp/a", "opened /tmp/b"}));
    manager->removeProject(second);
}

// Removing the active project closes its document; removing another one closes nothing.
TEST_F(ProjectSideTest, removingTheActiveProjectClosesItsDocument) {
    TwoProjects projects(document);
    MRoot* second = projects.second;
    ASSERT_TRUE(manager->setActiveProject(root));
    manager->addProject(second);
    DocumentLog listener;
    deckProjectSide()->setListener(&listener);
    manager->removeProject(second);
    EXPECT_TRUE(listener.log.empty()) << "not the active one";
    manager->removeProject(root);
    deckProjectSide()->setListener(nullptr);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"closed /tmp/a"}));
}

} // namespace
