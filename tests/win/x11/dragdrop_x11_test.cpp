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

// A drag source of another client, on its own connection and thread, so that it can answer
// the data request that the seam sends (and waits for) from inside the drop.
class ForeignSource {
public:
    ForeignSource(HWnd target, Point at, std::string uriList, bool withData)
        : target(target), at(at), uriList(std::move(uriList)), withData(withData) {}

    void run() {
        Display* d = XOpenDisplay(nullptr);
        if (!d) {
            done = true;
            return;
        }
        auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
        const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, atom("XdndSelection"), source, CurrentTime);
        auto sendToTarget = [&](const char* type, long l1, long l2, long l3, long l4) {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = target;
            ev.xclient.message_type = atom(type);
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = static_cast<long>(source);
            ev.xclient.data.l[1] = l1;
            ev.xclient.data.l[2] = l2;
            ev.xclient.data.l[3] = l3;
            ev.xclient.data.l[4] = l4;
            XSendEvent(d, target, False, NoEventMask, &ev);
            XFlush(d);
        };
        sendToTarget("XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")),
                     static_cast<long>(atom("UTF8_STRING")), 0);
        sendToTarget("XdndPosition", 0, (static_cast<long>(at.x) << 16) | at.y, CurrentTime,
                     static_cast<long>(atom("XdndActionCopy")));
        bool dropped = false;
        for (int rounds = 0; rounds < 500 && !done; ++rounds) {
            while (XPending(d) > 0) {
                XEvent ev;
                XNextEvent(d, &ev);
                if (ev.type == ClientMessage && ev.xclient.message_type == atom("XdndStatus")) {
                    accepted = (ev.xclient.data.l[1] & 1) != 0;
                    statusAction = static_cast<Atom>(ev.xclient.data.l[4]) == atom("XdndActionCopy");
                    if (!dropped) {
                        dropped = true;
                        sendToTarget(accepted ? "XdndDrop" : "XdndLeave", 0, CurrentTime, 0, 0);
                        if (!accepted) done = true;
                    }
                } else if (ev.type == ClientMessage && ev.xclient.message_type == atom("XdndFinished")) {
                    finishedAccepted = (ev.xclient.data.l[1] & 1) != 0;
                    done = true;
                } else if (ev.type == SelectionRequest) {
                    const XSelectionRequestEvent& r = ev.xselectionrequest;
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = r.requestor;
                    reply.xselection.selection = r.selection;
                    reply.xselection.target = r.target;
                    reply.xselection.time = r.time;
                    if (withData && r.target == atom("text/uri-list")) {
                        XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(uriList.data()),
                                        static_cast<int>(uriList.size()));
                        reply.xselection.property = r.property;
                    }
                    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                    XFlush(d);
                }
            }
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            ::poll(&fd, 1, 10);
        }
        XDestroyWindow(d, source);
        XCloseDisplay(d);
        done = true;
    }

    const HWnd target;
    const Point at;
    const std::string uriList;
    const bool withData;
    std::atomic<bool> done{false};
    std::atomic<bool> accepted{false};
    std::atomic<bool> statusAction{false};
    std::atomic<bool> finishedAccepted{false};
};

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
    ForeignSource source(hwnd, {150, 160}, "file:///tmp/take%201.wav\r\nhttp://example.com/x\r\n", true);
    std::thread thread([&] { source.run(); });
    const bool finished = pumpUntil([&] { return source.done.load(); }, 5000);
    thread.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "drop"}));
    EXPECT_EQ(target.offered, (std::vector<std::string>{"text/uri-list", "UTF8_STRING"}));
    EXPECT_EQ(target.enteredAt, (Point{150, 160}));
    EXPECT_TRUE(source.accepted);
    EXPECT_TRUE(source.statusAction);
    EXPECT_TRUE(target.dataRead);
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
        ForeignSource source(hwnd, {150, 160}, "file:///tmp/a\r\n", true);
        std::thread thread([&] { source.run(); });
        ASSERT_TRUE(pumpUntil([&] { return target.calls.size() == 2; }, 5000));
        thread.join();
        EXPECT_FALSE(source.accepted);
        EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "leave"}));
    }
    target.calls.clear();
    target.answer = DROPEFFECT_COPY;
    {
        ForeignSource source(hwnd, {150, 160}, "", false); // accepts the drop, then refuses the data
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
    ForeignSource ignored(hwnd, {150, 160}, "file:///tmp/a\r\n", true);
    std::thread thread([&] { ignored.run(); });
    pumpUntil([] { return false; }, 200);
    ignored.done = true;
    thread.join();
    EXPECT_TRUE(target.calls.empty());
    EXPECT_FALSE(ignored.accepted);
}
