// Files dropped on the desktop (the frame window's drop target): the desktop accepts a drag that
// carries an item the application can open, brings the application to the front and opens each
// such item, answering a copy when any opened.
#include "sequencer/ui/window/desktop/udesktop.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/udataconverter.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens project files (".rlpr") and records what it opened.
class ProjectOpeningApplication : public UApplication {
public:
    bool canOpenFile(const FNPath& path) override {
        String extension;
        return path.getExtension(extension) && extension == String(u"rlpr");
    }
    bool openFile(const FNPath* path, const FNPath*) override {
        opened.push_back(std::string(path->getName().text8()));
        return true;
    }
    std::vector<std::string> opened;
};

class DesktopDrop : public ::testing::Test {
protected:
    // Foreign data as the drop target hands it on: a converter over the dropped files (and text),
    // in which files also count as objects.
    static IDataSource* dropped(const std::vector<const char16*>& files, const char16* text = nullptr) {
        IMutableDataSource* data = MemoryDataSource::create();
        for (const char16* file : files) data->addFile(new FNPath(file, FPath::kFile));
        if (text) data->setText(String(text));
        auto* converter = new UDataConverter(data, UDataConverter::kConvertAll);
        data->release();
        return converter;
    }

    FakeEventHandler platform;
    FakePlatformWindowFactory factory;
    SharedPtr<ProjectOpeningApplication> application =
        SharedPtr<ProjectOpeningApplication>::adopt(new ProjectOpeningApplication);
};

TEST_F(DesktopDrop, aDroppedProjectFileIsOpenedByTheApplication) {
    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(desktop, nullptr);
    struct Case {
        const char* name;
        std::vector<const char16*> files;
        const char16* text;
        bool accepted;
        int32 result;
        std::vector<std::string> opened;
    } cases[] = {
        {"a project file", {u"/shows/Gala.rlpr"}, nullptr, true, 2, {"Gala.rlpr"}},
        {"a project among other files",
         {u"/shows/notes.txt", u"/shows/Gala.rlpr", u"/shows/Matinee.rlpr"},
         nullptr,
         true,
         2,
         {"Gala.rlpr", "Matinee.rlpr"}},
        {"nothing the application opens", {u"/shows/notes.txt"}, u"plain text", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        application->opened.clear();
        UDragPack* pack = UDragPack::dragEnter(dropped(c.files, c.text), desktop);
        ASSERT_NE(pack, nullptr);
        const UPoint where(5, 5); // no window there: the desktop itself is under the mouse
        pack->dragOver(where, 0, false);
        EXPECT_EQ(pack->getTarget(), desktop);
        EXPECT_EQ(pack->isAccepted(), c.accepted);
        EXPECT_EQ(pack->drop(where, 0), c.result);
        EXPECT_EQ(application->opened, c.opened);
        EXPECT_EQ(UDragPack::getCurrent(), nullptr);
    }
}

TEST_F(DesktopDrop, withoutAPackOrAnApplicationNothingOpens) {
    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(desktop->onDragEnter(UPoint(), nullptr));
    EXPECT_FALSE(desktop->onDragInside(UPoint(), nullptr));
    EXPECT_EQ(desktop->onDrop(UPoint(), nullptr), 0);
}

} // namespace
