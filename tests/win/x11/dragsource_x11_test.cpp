/*
 * Starts drags in the program itself and steers them with real mouse and key input. doDragDrop
 * holds the test thread until the drag is over, so the input comes from a driver thread, which
 * waits until the drag first asks its TestSource whether to go on. The drag ends over another
 * client's window, over nothing, or over a window of the program with a LocalTarget. Another
 * client runs on a further thread: it must be ready before the drag starts, and it is stopped and
 * joined before what it read is compared.
 */
#include "tests/support/waitfor.h"
#include "tests/support/xdnd/foreigntarget.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/plat/dragdrop.h"

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace plat;

namespace {

using seamtest::ForeignTarget;

// A drag of ours offering text and a file list, with an OLE-shaped drop source's answers.
struct TestSource : DragSource {
    std::vector<std::string> forms{"text/uri-list", "UTF8_STRING"};
    FUnknown* object = nullptr;
    // Both are written by queryContinue during the drag and polled by the driver thread, hence
    // atomic.
    std::atomic<bool> running{false};
    std::atomic<uint32> lastKeys{0};

    const std::vector<std::string>& targets() const override { return forms; }
    // The result alone says whether the form is offered: for an unknown one, out is still filled
    // with the plain text.
    bool getData(const std::string& target, std::vector<uint8>& out) const override {
        const std::string text = target == "text/uri-list" ? "file:///tmp/take%201.wav\r\n" : "Take 1";
        out.assign(text.begin(), text.end());
        return target == "text/uri-list" || target == "UTF8_STRING";
    }
    FUnknown* localObject() const override { return object; }
    // Escape is tested first, so it cancels even with a button held. Otherwise the drag lasts
    // while the left or right button is down: MK_LBUTTON with MK_CONTROL continues, MK_CONTROL
    // alone drops.
    Step queryContinue(bool escape, uint32 keys) override {
        running = true;
        lastKeys = keys;
        if (escape) return Step::Cancel;
        return (keys & (MK_LBUTTON | MK_RBUTTON)) ? Step::Continue : Step::Drop;
    }
};

struct LocalTarget : DropTarget {
    std::vector<std::string> calls;
    FUnknown* local = nullptr;
    uint32 keys = 0;
    std::string data;
    uint32 dragEnter(HWnd, const DropOffer& offer, uint32 k, Point, uint32 allowed) override {
        calls.push_back("enter");
        local = offer.localObject();
        keys = k;
        return DROPEFFECT_COPY & allowed;
    }
    uint32 dragOver(HWnd, uint32 k, Point, uint32 allowed) override {
        // Repeated overs are logged once, because their number depends on timing. back() needs a
        // non-empty log, so this relies on dragEnter having come first.
        if (calls.back() != "over") calls.push_back("over");
        keys = k;
        return DROPEFFECT_COPY & allowed;
    }
    void dragLeave(HWnd) override { calls.push_back("leave"); }
    uint32 drop(HWnd, const DropOffer& offer, uint32 k, Point, uint32) override {
        calls.push_back("drop");
        keys = k;
        std::vector<uint8> bytes;
        if (offer.getData("UTF8_STRING", bytes)) data.assign(bytes.begin(), bytes.end());
        return DROPEFFECT_COPY;
    }
};

class DragSourceTest : public seamtest::X11Test {
protected:
    // Runs a drag from start while driver moves and releases on its own thread. The button is
    // pressed over a window of ours, as a drag of the program starts: the press's grab is then
    // ours (over the root window a window manager would hold it).
    bool drag(TestSource& source, Point start, const std::function<void()>& driver, uint32& effect) {
        const HWnd from = makeWindow({start.x - 20, start.y - 20, start.x + 20, start.y + 20}, Role::Popup);
        waitUntilShown(from);
        moveMouse(start.x, start.y);
        button(1, true);
        std::thread thread([&] {
            // Input waits for the first queryContinue; a move or release sent earlier could be
            // over before the drag follows the pointer.
            if (waitFor([&] { return source.running.load(); })) driver();
        });
        const bool dropped = doDragDrop(source, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        // The driver uses the caller's source, and often its target, by reference, so it must end
        // before this returns.
        thread.join();
        EXPECT_FALSE(isDragging());
        return dropped;
    }
};

TEST_F(DragSourceTest, aDropOnAnotherClientDeliversTheFormItWants) {
    struct Case {
        std::vector<std::string> wants;
        std::string form;
        std::string data;
    };
    // Each peer wants one of the two forms on offer; the second case shows that the peer's wish
    // decides and not the order of the list.
    const Case cases[] = {
        {{"text/uri-list"}, "text/uri-list", "file:///tmp/take%201.wav\r\n"},
        {{"UTF8_STRING"}, "UTF8_STRING", "Take 1"},
    };
    for (const Case& c : cases) {
        ForeignTarget target({400, 300, 600, 500}, c.wants);
        std::thread peer([&] { target.run(); });
        ASSERT_TRUE(waitFor([&] { return target.ready.load(); }));
        TestSource source;
        // A start value that no expected effect equals, so the check below proves that doDragDrop
        // wrote the result.
        uint32 effect = 99;
        const bool dropped = drag(
            source, {100, 100},
            [&] {
                moveMouse(450, 350);
                // Each move is confirmed by the peer before the next input, so the button is not
                // released before the peer has heard two positions.
                waitFor([&] { return target.positions.load() > 0; });
                moveMouse(460, 360);
                waitFor([&] { return target.positions.load() > 1; });
                button(1, false);
            },
            effect);
        // The peer may still be fetching the data when drag returns; stop is set once it has
        // finished.
        EXPECT_TRUE(waitFor([&] { return target.finished.load(); }));
        target.stop = true;
        peer.join();
        EXPECT_TRUE(dropped) << c.form;
        EXPECT_EQ(effect, DROPEFFECT_COPY);
        EXPECT_EQ(target.offered(), source.forms);
        EXPECT_EQ(target.readForm(), c.form);
        EXPECT_EQ(target.readData(), c.data);
    }
}

TEST_F(DragSourceTest, escapeCancelsAndTheTargetIsLeft) {
    ForeignTarget target({400, 300, 600, 500}, {"UTF8_STRING"});
    std::thread peer([&] { target.run(); });
    ASSERT_TRUE(waitFor([&] { return target.ready.load(); }));
    TestSource source;
    uint32 effect = 99;
    const bool dropped = drag(
        source, {100, 100},
        [&] {
            moveMouse(450, 350);
            waitFor([&] { return target.positions.load() > 0; });
            key(XK_Escape, true);
            key(XK_Escape, false);
        },
        effect);
    // The driver leaves the button down so that only Escape can have ended the drag; it is let go
    // here.
    button(1, false);
    EXPECT_TRUE(waitFor([&] { return target.left.load(); }));
    target.stop = true;
    peer.join();
    EXPECT_FALSE(dropped);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_FALSE(target.dropped);
}

TEST_F(DragSourceTest, releasedWhereNothingTakesItDropsNothing) {
    TestSource source;
    uint32 effect = 99;
    EXPECT_FALSE(drag(
        source, {100, 100},
        [&] {
            // Far outside the small popup around (100, 100) where the drag starts. queryContinue
            // answers Drop on the release, but with no target there the result is still false and
            // no effect.
            moveMouse(700, 700);
            button(1, false);
        },
        effect));
    EXPECT_EQ(effect, DROPEFFECT_NONE);
}

TEST_F(DragSourceTest, ourOwnWindowsAreCalledDirectlyWithTheDragsObject) {
    const HWnd hwnd = makeWindow({300, 300, 500, 500}, Role::Normal);
    waitUntilShown(hwnd);
    LocalTarget target;
    ASSERT_TRUE(registerDragDrop(hwnd, &target));
    TestSource source;
    auto* object = new FObject;
    source.object = object;
    uint32 effect = 99;
    const bool dropped = drag(
        source, {100, 100},
        [&] {
            moveMouse(350, 350);
            key(XK_Control_L, true);
            // Once the source has seen Control, the next move carries it to the target in an over.
            waitFor([&] { return (source.lastKeys.load() & MK_CONTROL) != 0; });
            moveMouse(360, 360);
            // LocalTarget's log is not atomic, so this thread cannot poll it; the pause leaves
            // time for the over to arrive before the release.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            button(1, false);
        },
        effect);
    key(XK_Control_L, false);
    revokeDragDrop(hwnd);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "over", "drop"}));
    // The same pointer, not a copy: a target in the program gets at the dragged object itself.
    EXPECT_EQ(target.local, object);
    EXPECT_TRUE(target.keys & MK_CONTROL);
    EXPECT_EQ(target.data, "Take 1");
    // The test's own reference, kept until the target's bare pointer has been compared.
    object->release();
}

} // namespace
