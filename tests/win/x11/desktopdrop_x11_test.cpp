// A project file that another client drops on the desktop's drop target (the frame window's) is
// opened by the application; a file the application does not open is refused before the drop.
// The program's own controller, event handler and path converter run, so the file reaches the
// desktop as the "file" URL the converter makes of it.
#include "tests/support/tempfolder.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/xdnd/foreignsource.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/net/urlpathconverter.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/uapplication.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using seamtest::ForeignSource;

// Opens project files (".rlpr") and keeps the native paths it was asked to open.
class DesktopDropApplication : public UApplication {
public:
    DesktopDropApplication() : UApplication(1, u"Desktop drop test") {}
    bool canOpenFile(const FNPath& path) override {
        String extension;
        return path.getExtension(extension) && extension == String(u"rlpr");
    }
    bool openFile(const FNPath* path, const FNPath*) override {
        std::string native;
        FNFileSystem::toNativePath(path, native);
        opened.push_back(native);
        return true;
    }
    std::vector<std::string> opened;
};

class DesktopDropX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        // The converters the program registers at start-up: a dropped file becomes a "file" URL
        // among the drag's objects.
        registerUrlPathConverter();
        clock = std::make_unique<ScopedTestClock>();
        // The real event handler: it makes the hidden frame with the desktop's drop target.
        application = new DesktopDropApplication;
        ASSERT_NE(application->getController(), nullptr);
        frame = MsEventHandler::getFrameWindow();
        ASSERT_NE(frame, 0u);
    }
    void TearDown() override {
        if (application) {
            application->getController()->idle(false);
            application->release();
        }
        application = nullptr;
        clock.reset();
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }
    // Another client drags the file list in, to a point of the screen where no window of ours is.
    void dropFiles(const std::string& list, ForeignSource*& out) {
        source = std::make_unique<ForeignSource>(frame, plat::Point{40, 40},
                                                 std::vector<std::string>{"text/uri-list"}, list, true);
        out = source.get();
        std::thread peer([this] { source->run(); });
        EXPECT_TRUE(seamtest::pumpProgramLoop([this] { return source->done.load(); }, 6000));
        peer.join();
    }

    std::unique_ptr<ScopedTestClock> clock;
    DesktopDropApplication* application = nullptr;
    plat::HWnd frame = 0;
    std::unique_ptr<ForeignSource> source;
};

TEST_F(DesktopDropX11, aProjectFileDroppedOnTheDesktopIsOpenedByTheApplication) {
    TempFolder folder("desktopdrop");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("Gala.rlpr", "<project/>");
    folder.writeFile("notes.txt", "x");
    ForeignSource* peer = nullptr;
    dropFiles("file://" + folder.nativeOf("notes.txt") + "\r\nfile://" + folder.nativeOf("Gala.rlpr") +
                  "\r\n",
              peer);
    EXPECT_TRUE(peer->accepted);
    EXPECT_TRUE(peer->finishedAccepted) << "the drop answered a copy";
    EXPECT_EQ(application->opened, (std::vector<std::string>{folder.nativeOf("Gala.rlpr")}));
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
}

TEST_F(DesktopDropX11, aFileTheApplicationDoesNotOpenIsRefused) {
    TempFolder folder("desktopdrop");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("notes.txt", "x");
    ForeignSource* peer = nullptr;
    dropFiles("file://" + folder.nativeOf("notes.txt") + "\r\n", peer);
    EXPECT_FALSE(peer->accepted);
    EXPECT_TRUE(application->opened.empty());
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
}

} // namespace
