/*
 * Has a second X client, a ForeignSource on its own thread, drag data over a window while the test
 * thread pumps the event loop. The registered RecordingTarget logs the calls that reach it, and
 * the source keeps the answers it got back. The tests compare both ends for an accepted drop, a
 * refused drag, a drop whose data never comes and a window with no target left. The source's
 * results are read after its thread is joined, apart from the done flag, which the pumping loop
 * polls.
 */
#include "tests/support/xdnd/foreignsource.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/plat/droplist.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <atomic>
#include <string>
#include <thread>

using namespace plat;

namespace {

using seamtest::ForeignSource;

struct RecordingTarget : DropTarget {
    uint32 answer = DROPEFFECT_COPY;
    std::vector<std::string> calls;
    std::vector<std::string> offered;
    Point enteredAt;
    std::vector<std::u16string> paths;
    bool dataRead = false;

    uint32 dragEnter(HWnd, const DropOffer& offer, uint32, Point point, uint32 allowed) override {
        calls.push_back("enter");
        offered = offer.targets();
        enteredAt = point;
        // An offer without a URI list is refused here whatever answer says; otherwise answer is
        // cut down to the effects the source allows.
        return offer.offers("text/uri-list") ? answer & allowed : DROPEFFECT_NONE;
    }
    uint32 dragOver(HWnd, uint32, Point, uint32 allowed) override {
        calls.push_back("over");
        return answer & allowed;
    }
    void dragLeave(HWnd) override { calls.push_back("leave"); }
    uint32 drop(HWnd, const DropOffer& offer, uint32, Point, uint32) override {
        calls.push_back("drop");
        std::vector<uint8> bytes;
        // dataRead tells a failed transfer from a list that holds no usable path, since both end
        // in DROPEFFECT_NONE.
        dataRead = offer.getData("text/uri-list", bytes);
        if (!dataRead) return DROPEFFECT_NONE;
        paths = pathsFromUriList(std::string(bytes.begin(), bytes.end()));
        return paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    }
};

class DragDrop : public seamtest::X11Test {};

} // namespace

TEST_F(DragDrop, uriListDroppedByAnotherClientArrivesWhileTheLoopRuns) {
    const HWnd hwnd = makeWindow({100, 100, 300, 300}, Role::Normal);
    RecordingTarget target;
    ASSERT_TRUE(registerDragDrop(hwnd, &target));
    EXPECT_FALSE(registerDragDrop(hwnd, &target)); // one target per window
    ForeignSource source(hwnd, {150, 160}, {"text/uri-list", "UTF8_STRING"},
                         "file:///tmp/take%201.wav\r\nhttp://example.com/x\r\n", true);
    std::thread thread([&] { source.run(); });
    const bool finished = pumpUntil([&] { return source.done.load(); }, 5000);
    // Joined before the assertion: a failed ASSERT_TRUE returns at once, and destroying a
    // std::thread that is still joinable ends the process.
    thread.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "drop"}));
    EXPECT_EQ(target.offered, (std::vector<std::string>{"text/uri-list", "UTF8_STRING"}));
    // The point arrives in screen coordinates; counted from the window's corner at (100, 100) it
    // would be (50, 60).
    EXPECT_EQ(target.enteredAt, (Point{150, 160}));
    EXPECT_TRUE(source.accepted);
    EXPECT_TRUE(source.statusAction);
    EXPECT_TRUE(target.dataRead);
    // %20 is decoded to a space, and the http line of the list gives no path.
    EXPECT_EQ(target.paths, std::vector<std::u16string>{u"/tmp/take 1.wav"});
    EXPECT_TRUE(source.finishedAccepted);
    EXPECT_TRUE(revokeDragDrop(hwnd));
}

TEST_F(DragDrop, refusedDragIsLeftAndASourceWithoutDataFinishesUnaccepted) {
    const HWnd hwnd = makeWindow({100, 100, 300, 300}, Role::Normal);
    RecordingTarget target;
    target.answer = DROPEFFECT_NONE;
    ASSERT_TRUE(registerDragDrop(hwnd, &target));
    {
        ForeignSource source(hwnd, {150, 160}, {"text/uri-list", "UTF8_STRING"}, "file:///tmp/a\r\n", true);
        std::thread thread([&] { source.run(); });
        ASSERT_TRUE(pumpUntil([&] { return target.calls.size() == 2; }, 5000));
        thread.join();
        EXPECT_FALSE(source.accepted);
        EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "leave"}));
    }
    // The target stays registered for the second source, so the log has to start empty again.
    target.calls.clear();
    target.answer = DROPEFFECT_COPY;
    {
        ForeignSource source(hwnd, {150, 160}, {"text/uri-list", "UTF8_STRING"}, "",
                             false); // accepts the drop, then refuses the data
        std::thread thread([&] { source.run(); });
        const bool finished = pumpUntil([&] { return source.done.load(); }, 5000);
        thread.join();
        ASSERT_TRUE(finished);
        EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "drop"}));
        EXPECT_FALSE(target.dataRead);
        EXPECT_FALSE(source.finishedAccepted);
    }
    // A window without a target gets no drags: enter is not answered at all.
    revokeDragDrop(hwnd);
    target.calls.clear();
    ForeignSource ignored(hwnd, {150, 160}, {"text/uri-list", "UTF8_STRING"}, "file:///tmp/a\r\n", true);
    std::thread thread([&] { ignored.run(); });
    // The predicate is never true, so the loop is pumped for the whole time limit and a stray
    // enter would have time to show up in the log.
    pumpUntil([] { return false; }, 200);
    ignored.done = true;
    thread.join();
    EXPECT_TRUE(target.calls.empty());
    EXPECT_FALSE(ignored.accepted);
}
