// A project's window layout on the fake platform: every save captures the windows that have a
// factory as the root "WindowLayouts", and opening the project applies it around the project's
// own window, in both file forms.
#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/app/pprojectfiletesting.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int32 projectWindowsOpened = 0;

// The project's window as the document opens it.
UWindow* openLayoutProjectWindow(PArrangement*, const char8*) {
    ++projectWindowsOpened;
    auto* window = new JournalWindow("project", UWindow::kDocument, FRect(50, 50, 850, 650));
    window->open();
    return window;
}

// Windows labelled with the factory's ID; the project window's factory only finds the open one,
// the tool windows' makes new ones.
class ProjectLayoutFactory : public UWindowFactory {
public:
    ProjectLayoutFactory(const char* id, const char* label, bool tools)
        : id(id), label(label), tools(tools) {}
    const char8* getFactoryID() override { return id.c_str(); }
    bool isFactoryOf(UWindow* window) override {
        auto* journal = dynamic_cast<JournalWindow*>(window);
        return journal && journal->label == label;
    }
    bool isDisposable(UWindow*, FObject*) override { return tools; }
    UWindow* createWindow(FObject* context) override {
        restoreContext = context;
        return tools ? new JournalWindow(label.c_str(), UWindow::kFloating, FRect(0, 0, 200, 100),
                                         UWindow::kSizable)
                     : nullptr;
    }
    bool storeWindowState(UWindow* window, FAttributes& state, FObject* context) override {
        captureContext = context;
        return UWindowFactory::storeWindowState(window, state, context);
    }

    std::string id;
    std::string label;
    bool tools;
    FObject* captureContext = nullptr;
    FObject* restoreContext = nullptr;
};

class ProjectLayoutTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Show");
        platform.setMonitors({FRect(0, 0, 1920, 1080)});
        desktop->updateScreenRect();
        PArrangement::setOpenWindowHook(&openLayoutProjectWindow);
        projectWindowsOpened = 0;
        factories = {new ProjectLayoutFactory("TestProjectWindow", "project", false),
                     new ProjectLayoutFactory("TestTool", "tool", true)};
    }
    void TearDown() override {
        while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelMessages(static_cast<CmObject*>(app.get()));
        PArrangement::setOpenWindowHook(nullptr);
        for (UWindowFactory* factory : factories) {
            UWindowManager::instance()->unregisterFactory(factory);
            factory->release();
        }
        app = nullptr;
        WindowTest::TearDown();
    }
    UWindow* windowLabelled(const std::string& label) {
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            if (auto* journal = dynamic_cast<JournalWindow*>(desktop->getWindowAt(i)))
                if (journal->label == label) return journal;
        return nullptr;
    }
    // The file's "WindowLayouts" root (chunk form), one reference; null when there is none.
    UWindowLayout* storedLayout(const std::string& relative) {
        std::ifstream in(temp.nativeOf(relative), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FMemoryStream stream;
        stream.setByteOrder(1); // project files are big-endian
        stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
        stream.rewind();
        return static_cast<UWindowLayout*>(
            FRootArchive::readRootFrom(&stream, PSequencerApplication::kWindowLayoutsRoot, "UWindowLayout"));
    }

    PrivateSettingsFolders settings;
    TempFolder temp{"project-layouts"};
    SharedPtr<ProjectApplication> app = SharedPtr<ProjectApplication>::adopt(new ProjectApplication);
    std::vector<UWindowFactory*> factories;
};

TEST_F(ProjectLayoutTest, aSavedProjectReopensWithItsToolWindowsAroundItsWindow) {
    for (const char* name : {"Show/Show.mpr", "Show/Show.rlpr"}) {
        SCOPED_TRACE(name);
        PArrangement* document = newSavableProject(temp.path("Show", FPath::kFolder));
        UWindow* projectWindow = document->openWindow(0);
        ASSERT_NE(projectWindow, nullptr);
        UWindow* tool = openWindow("tool", UWindow::kFloating, UWindow::kSizable, FRect(300, 200, 500, 300));
        ASSERT_TRUE(app->writeProject(document, temp.path(name))) << app->texts.back();
        if (std::string(name).find(".mpr") != std::string::npos) {
            UWindowLayout* layout = storedLayout(name);
            ASSERT_NE(layout, nullptr) << "every save captures the windows";
            EXPECT_EQ(layout->countStates(), 2);
            EXPECT_EQ(layout->getScreenWidth(), 1920) << "captured as a document layout";
            layout->release();
        }
        auto* toolFactory = static_cast<ProjectLayoutFactory*>(factories[1]);
        EXPECT_EQ(toolFactory->captureContext, static_cast<FObject*>(document->getRoot()))
            << "a save captures with the project's root";
        tool->close();
        projectWindow->close();
        document->release();
        while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
        ASSERT_EQ(windowLabelled("tool"), nullptr);

        projectWindowsOpened = 0;
        FNPath path = temp.path(name);
        PArrangement* opened = app->openProject(&path, 0, nullptr);
        ASSERT_NE(opened, nullptr) << app->texts.back();
        EXPECT_EQ(projectWindowsOpened, 1) << "the project window is opened once, by the document";
        UWindow* back = windowLabelled("tool");
        ASSERT_NE(back, nullptr) << "the tool window came back";
        EXPECT_EQ(toolFactory->restoreContext, static_cast<FObject*>(opened))
            << "the layout is restored with the document";
        UPoint position;
        back->getPosition(position);
        EXPECT_EQ(std::make_pair(position.x, position.y), std::make_pair(300, 200));
        EXPECT_FALSE(UWindowManager::instance()->isRestoring());
        if (UWindow* window = windowLabelled("project")) window->close();
        back->close();
        app->removeDocument(opened);
        opened->release();
    }
}

} // namespace
