// Drag and drop of the program's windows with other X clients and among themselves: a file list
// dragged in by another client reaches the view under the mouse as paths, a drag of the program
// delivers text or files to another client's target and ends on Escape, and over the program's
// own windows the drag image follows the mouse at 80 % alpha while Control makes the drop a copy.
// The program's own controller and event handler run.
#include "tests/support/tempfolder.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/waitfor.h"
#include "tests/support/windowpicture.h"
#include "tests/support/xdnd/foreignsource.h"
#include "tests/support/xdnd/foreigntarget.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/window/oledropsource.h"

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using seamtest::ForeignSource;
using seamtest::ForeignTarget;
using seamtest::TypedWindow;

// Takes every drag and keeps what the drop brought: the paths (with their kinds) and the text.
class DropZone : public UView {
public:
    explicit DropZone(const FRect& frame) : UView(URect(frame), u"zone") {}
    // Returning true takes the drag. The count lets the driving thread see that the drag has
    // arrived over this view.
    bool onDragEnter(const UPoint&, UDragPack*) override {
        entered++;
        // As a view that shows where the drop would go: drawn again while the drag runs.
        invalidate();
        return true;
    }
    bool draw(const URect& update) override {
        drawn++;
        return UView::draw(update);
    }
    bool onDragInside(const UPoint&, UDragPack*) override { return true; }
    // Records the drop and answers with what the pack asks for; startDrag later returns that to
    // the drag's caller, 2 for a copy and 1 for a move. Without data the object count is 0 and the
    // loop doesn't run. Paths are appended, so a second drop would add to the first one's.
    int32 onDrop(const UPoint&, UDragPack* pack) override {
        IDataSource* data = pack->getData();
        objects = data ? data->objectCount() : 0;
        for (int32 i = 0; data && i < data->fileCount(); i++) {
            FPath* path = data->fileAt(i);
            if (!path) continue;
            // The kind goes in front of the native path, as in "folder /tmp/Session", so that one
            // string comparison checks both. typeNames gets its entry in the same pass and stays
            // parallel to paths.
            std::string native;
            FNFileSystem::toNativePath(path, native);
            paths.push_back((path->isFolder() ? "folder " : "file ") + native);
            typeNames.push_back(path->getClassName());
        }
        return pack->isCopy() ? UDragPack::kCopied : UDragPack::kMoved;
    }
    // Atomic because the thread that moves the mouse polls these counts while the program's thread
    // runs the drag. The plain members below are written in onDrop and read by the test's own
    // thread after the loop has returned.
    std::atomic<int> entered{0};
    std::atomic<int> drawn{0};
    std::vector<std::string> paths;
    std::vector<std::string> typeNames;
    int32 objects = 0;
};

// Control copies.
class ControlCopies : public UDragModifierFilter {
public:
    // Bit 4 is the one the Control key sets; other modifiers leave the drop a move.
    bool isCopy(int32 modifiers) override { return (modifiers & 4) != 0; }
    bool isConstrain(int32) override { return false; }
};

// Fixture with a program window that holds a drop zone. The drag blocks the thread it is started
// on, so drag() runs the user's side, mouse and keys, on a second thread, and the two meet through
// polled state.
class OleDragDropX11 : public seamtest::X11Test {
protected:
    // The graphics factory, an empty modal stack and the test clock are set up before the
    // controller and the window that work with them. TearDown undoes this in its own fixed order
    // and checks for null, since a skipped test leaves here early.
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        factory->release();
        ModalWindowStack::reset();
        clock = std::make_unique<ScopedTestClock>();
        controller = new UController(1);
        window = new TypedWindow(UWindow::kDocument, 0, FRect(300, 300, 600, 560));
        ASSERT_TRUE(window->open());
        // The test keeps a reference of its own, so the pointer stays good after close() until
        // TearDown releases it.
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; })) << "the window was never painted";
        // 240 by 200 pixels, leaving a strip of the window below it where drags can start outside
        // the zone.
        zone = new DropZone(FRect(20, 20, 260, 220));
        window->addSubView(zone);
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
    }
    // The window is closed while the controller still exists, the controller gets one idle round
    // before it is deleted, and the window's last reference held here goes after that. The clock
    // outlives them both.
    void TearDown() override {
        if (window && window->isWindowOpen()) window->close();
        if (controller) {
            controller->idle(false);
            delete controller;
        }
        if (window) window->release();
        clock.reset();
        ModalWindowStack::reset();
        Graphics::setFactory(nullptr);
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 2000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    // Turns a point of the zone into screen coordinates. The point may lie outside the zone: (5,
    // 215) is below its height of 200, at (25, 235) in the window, which is inside the source view
    // some tests put at (0, 230, 40, 250).
    UPoint zonePoint(int32 x, int32 y) {
        UPoint p(x, y);
        zone->clientToScreen(p);
        return p;
    }
    // The drag of ours has started once it owns XdndSelection.
    bool dragRunning() {
        return XGetSelectionOwner(tester, XInternAtom(tester, "XdndSelection", False)) != 0;
    }
    // Presses at start, runs the drag of data (with image and offset) while driver moves, and
    // answers what it returned.
    int32 drag(IDataSource* data, UPoint start, const std::function<void()>& driver, UBitmap* image = nullptr,
               const UPoint* offset = nullptr, UDragPack* pack = nullptr) {
        // The button has to be down before the drag starts, since letting it go is what ends the
        // drag as a drop.
        moveMouse(start.x, start.y);
        button(1, true);
        // Waits for the drag to own the selection before driving, because moves sent earlier would
        // not belong to the drag. If it never starts, the driver isn't run.
        std::thread thread([&] {
            if (waitFor([&] { return dragRunning(); })) driver();
        });
        // A pack brings its own data, so data is ignored when pack is given, and callers then pass
        // null for it.
        const int32 result = pack ? pack->startDrag(image, offset) : doDragDrop(nullptr, data, image, offset);
        // The driver writes to variables of the calling test by reference, so it must have ended
        // before the result is returned and they are read.
        thread.join();
        // Lets go of the button for drivers that end the drag another way, such as with Escape.
        // After a drop this repeats the release.
        button(1, false);
        return result;
    }

    std::unique_ptr<ScopedTestClock> clock;
    UController* controller = nullptr;
    TypedWindow* window = nullptr;
    DropZone* zone = nullptr;
    plat::HWnd hwnd = 0;
};

TEST_F(OleDragDropX11, aFileListDraggedInFromAnotherClientArrivesAsOnePathPerFile) {
    TempFolder folder("oledrop");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("take 1.wav", "x");
    folder.makeFolder("Session");
    // The list is percent-encoded with CRLF line ends: "take%201.wav" has to arrive as "take
    // 1.wav". The third entry is no file URL and must leave no path, so two paths are expected
    // from three lines.
    const std::string list = "file://" + folder.nativeOf("take%201.wav") + "\r\nfile://" +
                             folder.nativeOf("Session") + "\r\nhttp://example.com/x.wav\r\n";
    const UPoint at = zonePoint(50, 50);
    ForeignSource source(hwnd, {static_cast<int16>(at.x), static_cast<int16>(at.y)}, {"text/uri-list"}, list,
                         true);
    // The other client runs its side on a thread of its own, while this one keeps the program's
    // loop turning to answer it. Running both on one thread would leave each waiting for the
    // other.
    std::thread peer([&source] { source.run(); });
    EXPECT_TRUE(pump([&source] { return source.done.load(); }, 6000));
    peer.join();
    EXPECT_TRUE(source.accepted);
    EXPECT_TRUE(source.finishedAccepted);
    EXPECT_EQ(zone->paths, (std::vector<std::string>{"file " + folder.nativeOf("take 1.wav"),
                                                     "folder " + folder.nativeOf("Session")}));
    EXPECT_EQ(zone->typeNames, (std::vector<std::string>{"FNPath", "FNPath"}));
    // Once the drop is over, no pack may remain as the current one.
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
}

TEST_F(OleDragDropX11, aDragOfTheProgramDeliversFilesOrTextToAnotherClientAndEscapeCancels) {
    struct Case {
        std::vector<std::string> wants;
        std::string form;
        std::string data;
    };
    // The data offered is the same in both cases, text and a file; what the target wants decides
    // the form delivered. The file's space becomes %20, and U+00E9 becomes the two UTF-8 bytes C3
    // A9.
    const Case cases[] = {
        {{"text/uri-list"}, "text/uri-list", "file:///tmp/take%201.wav\r\n"},
        {{"UTF8_STRING"}, "UTF8_STRING", "Take \xC3\xA9"},
    };
    for (const Case& c : cases) {
        // The target covers x 700 to 900 and the program's window ends at 600, so a move to (750,
        // 150) leaves the program's window and enters the other client's.
        ForeignTarget target({700, 100, 900, 250}, c.wants);
        std::thread peer([&] { target.run(); });
        ASSERT_TRUE(waitFor([&] { return target.ready.load(); }));
        IMutableDataSource* data = MemoryDataSource::create();
        data->setText(String(u"Take \u00e9"));
        data->addFile(new FNPath(u"/tmp/take 1.wav", FPath::kFile));
        // Each move waits until the target has counted a position, so the button is let go over a
        // target that already knows of the drag. Releasing at once could end the drag before the
        // target was reached.
        const int32 result = drag(data, zonePoint(5, 215), [&] {
            moveMouse(750, 150);
            waitFor([&] { return target.positions.load() > 0; });
            moveMouse(760, 160);
            waitFor([&] { return target.positions.load() > 1; });
            button(1, false);
        });
        EXPECT_TRUE(waitFor([&] { return target.finished.load(); }));
        // The target's thread is stopped and joined before its form and data are read.
        target.stop = true;
        peer.join();
        data->release();
        EXPECT_EQ(result, 2) << c.form; // the client took a copy
        EXPECT_EQ(target.readForm(), c.form);
        EXPECT_EQ(target.readData(), c.data);
    }
    ForeignTarget target({700, 100, 900, 250}, {"UTF8_STRING"});
    std::thread peer([&] { target.run(); });
    ASSERT_TRUE(waitFor([&] { return target.ready.load(); }));
    IMutableDataSource* data = MemoryDataSource::create();
    data->setText(String("Take"));
    // The mouse reaches the target first, so that Escape cancels a drag the target already knows:
    // it must see the drag leave, get no drop, and the drag must answer 0. The button stays down
    // here until drag() lets it go.
    const int32 result = drag(data, zonePoint(5, 215), [&] {
        moveMouse(750, 150);
        waitFor([&] { return target.positions.load() > 0; });
        key(XK_Escape, true);
        key(XK_Escape, false);
    });
    EXPECT_TRUE(waitFor([&] { return target.left.load(); }));
    target.stop = true;
    peer.join();
    data->release();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(target.dropped);
}

TEST_F(OleDragDropX11, overOurWindowsTheImageFollowsTheMouseAtFourFifthsAlphaAndControlCopies) {
    auto* source = new UView(URect(FRect(0, 230, 40, 250)), u"source");
    window->addSubView(source);
    for (const bool withControl : {true, false}) {
        SCOPED_TRACE(withControl ? "Control held" : "no modifier");
        // The zone serves both passes, so the count has to start at 0 again; otherwise the second
        // pass would not wait for its own drag to enter.
        zone->entered = 0;
        IMutableDataSource* data = MemoryDataSource::create();
        data->setText(String("Take"));
        auto* pack = new UDragPack(static_cast<IDataSource*>(data), source, UDragPack::kAllowCopy);
        pack->setModifierFilter(new ControlCopies);
        UBitmap* image = makeFilledBitmap(16, 12, 0xFFFFFFFF); // opaque white
        const UPoint offset(5, 7); // shown 20 pixels to the right: the offset is raised to 20
        const UPoint at = zonePoint(60, 60);
        std::vector<uint32> seen, followed;
        bool paintedDuringDrag = false;
        const int32 result = drag(
            nullptr, zonePoint(5, 215),
            [&] {
                // Read before the move, so that a draw counted later was caused by the drag.
                // Entering the zone invalidates it, and the draw has to come while the drag's own
                // loop is running.
                const int drawnBefore = zone->drawn;
                moveMouse(at.x, at.y);
                waitFor([&] { return zone->entered > 0; });
                paintedDuringDrag = waitFor([&] { return zone->drawn > drawnBefore; });
                // Where the image should be: beside the mouse, at 80 % of white over black, as the
                // server shows an ARGB window without a compositor (premultiplied).
                waitFor([&] {
                    // Reads the 16 by 12 pixels where the image belongs and compares the first and
                    // the last, so position and size are both checked. 80 % of 0xFF is 204, which
                    // is 0xCC in each channel.
                    seen =
                        seamtest::readPixels(tester, DefaultRootWindow(tester), at.x + 20, at.y + 7, 16, 12);
                    return !seen.empty() && seen[0] == 0xCCCCCC && seen.back() == 0xCCCCCC;
                });
                // Control goes down before the next move, so that this move already reports it.
                if (withControl) key(XK_Control_L, true);
                moveMouse(at.x + 2, at.y + 2);
                // It follows the mouse: its far corner moved on by the same two pixels.
                waitFor([&] {
                    // After the move by two, the image starts at x + 22 and y + 9, and its last
                    // pixel is at x + 22 + 15 = 37 and y + 9 + 11 = 20. Before the move it ended
                    // at x + 35 and y + 18, so an image that stayed put would not cover this
                    // pixel.
                    followed =
                        seamtest::readPixels(tester, DefaultRootWindow(tester), at.x + 37, at.y + 20, 1, 1);
                    return !followed.empty() && followed[0] == 0xCCCCCC;
                });
                // Nothing here tells the driver that the drag has taken in the last position and
                // modifier, so a fixed pause comes before the release.
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
                button(1, false);
            },
            image, &offset, pack);
        // Let go after the drag has returned, so that Control is held through the drop, and before
        // the next pass, which needs it up.
        if (withControl) key(XK_Control_L, false);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0xCCCCCCu);
        EXPECT_EQ(seen.back(), 0xCCCCCCu);
        EXPECT_TRUE(paintedDuringDrag) << "the view under the mouse was drawn while the drag ran";
        ASSERT_FALSE(followed.empty());
        EXPECT_EQ(followed[0], 0xCCCCCCu);
        if (withControl) {
            ASSERT_TRUE(makeFolderPath(SEQ_FRAME_ARTEFACTS_DIR));
            seamtest::savePng(
                std::string(SEQ_FRAME_ARTEFACTS_DIR) + "/drag-feedback.png",
                seamtest::readPixels(tester, DefaultRootWindow(tester), at.x - 10, at.y - 10, 60, 40), 60,
                40);
        }
        // The same numbers DropZone answers with: 2 for copied with Control held, 1 for moved
        // without.
        EXPECT_EQ(result, withControl ? 2 : 1);
        pack->release();
        image->release();
    }
}

TEST_F(OleDragDropX11, aProgramObjectWithNoFormForOtherClientsStillDragsOntoOurWindows) {
    auto* source = new UView(URect(FRect(0, 230, 40, 250)), u"source");
    window->addSubView(source);
    // An object of the program that no converter turns into text, files or a picture: other
    // clients are offered nothing, our own windows get the object.
    IMutableDataSource* data = MemoryDataSource::create();
    auto* object = new FObject;
    data->addObject(object);
    // Gives up the test's own reference; the data source has to keep the object until the drop,
    // where the zone counts it.
    object->release();
    // The flags are 0, so this pack isn't given kAllowCopy as the one in the previous test is.
    auto* pack = new UDragPack(static_cast<IDataSource*>(data), source, 0);
    const UPoint at = zonePoint(60, 60);
    const int32 result = drag(
        nullptr, zonePoint(5, 215),
        [&] {
            moveMouse(at.x, at.y);
            // Entering proves that the drag started and reached the window even though there is
            // nothing to offer other clients.
            waitFor([&] { return zone->entered > 0; });
            moveMouse(at.x + 2, at.y + 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            button(1, false);
        },
        nullptr, nullptr, pack);
    EXPECT_GT(zone->entered, 0);
    EXPECT_EQ(zone->objects, 1);
    EXPECT_EQ(result, 1); // moved: no modifier asked for a copy
    pack->release();
}

} // namespace
