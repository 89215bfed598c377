/*
 * Checks the emulated Windows message queue and the loop that serves it, without a display. Tests
 * fill it from several sides: postMessage for posted messages, detail::pushInput for input,
 * detail::markPaint for paint requests, setTimer for ticks and addWatch for file descriptors.
 * getMessage waits for the next message and peekMessage looks without waiting; both hand out
 * posted messages first, then input, paints and timers. A paint request stays marked until
 * detail::clearPaint, so loops that empty the queue must clear it. Tests with timers measure real
 * time through getTickCount.
 */
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/keytranslator.h"
#include "sequencer/win/plat/queuebackend.h"
#include "sequencer/win/plat/virtualkeys.h"
#include "sequencer/win/plat/window.h"
#include "tests/support/headlessseam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace plat;

namespace {

class EventLoop : public HeadlessSeamTest {
protected:
    // Builds a message stamped with the current tick count but does not queue it; callers hand it
    // to detail::pushInput or translateMessage.
    static Msg input(HWnd hwnd, uint32 message, uint64 wParam = 0, int64 lParam = 0) {
        Msg msg;
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = getTickCount();
        return msg;
    }
    // Empties the queue and returns the message numbers in the order they came out.
    static std::vector<uint32> drainMessages() {
        std::vector<uint32> kinds;
        Msg msg;
        while (peekMessage(msg, 0, 0, 0, PM_REMOVE)) {
            kinds.push_back(msg.message);
            // Taking a WM_PAINT does not remove the request; without this the same paint would
            // come back and the loop would not end.
            if (msg.message == WM_PAINT) detail::clearPaint(msg.hwnd);
        }
        return kinds;
    }
};

// No window is created for these handles; the tests use them as values to tell messages apart.
constexpr HWnd kWindowA = 0x400001;
constexpr HWnd kWindowB = 0x400002;

} // namespace

TEST_F(EventLoop, handsOutPostedThenInputThenPaintThenTimer) {
    // The sources are filled in the reverse of the expected order, so arrival order cannot explain
    // the result.
    ASSERT_NE(setTimer(kWindowA, 1, 10, nullptr), 0u);
    detail::markPaint(kWindowA);
    detail::pushInput(input(kWindowA, WM_KEYDOWN, 65));
    ASSERT_TRUE(postMessage(kWindowA, WM_USER + 1, 0, 0));
    std::vector<uint32> order;
    Msg msg;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(getMessage(msg));
        order.push_back(msg.message);
        // A paint still marked would be handed out again ahead of the timer.
        if (msg.message == WM_PAINT) detail::clearPaint(msg.hwnd);
    }
    EXPECT_EQ(order, (std::vector<uint32>{WM_USER + 1, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
    // msg still holds the fourth message, the tick, whose wParam is the timer id.
    EXPECT_EQ(msg.hwnd, kWindowA);
    EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(EventLoop, coalescesMouseMovesOnlyWithTheQueueTail) {
    struct Case {
        const char* name;
        std::vector<Msg> pushed;
        std::vector<int32> expectedX; // x of every message that comes out
    };
    auto move = [](HWnd h, int32 x, uint64 buttons = 0) {
        return input(h, WM_MOUSEMOVE, buttons, makeLParam(x, 0));
    };
    auto press = [](HWnd h, int32 x) { return input(h, WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(x, 0)); };
    const Case cases[] = {
        {"three moves become the last", {move(kWindowA, 1), move(kWindowA, 2), move(kWindowA, 3)}, {3}},
        {"a press keeps the moves apart",
         {move(kWindowA, 1), press(kWindowA, 2), move(kWindowA, 3)},
         {1, 2, 3}},
        {"other window is not merged", {move(kWindowA, 1), move(kWindowB, 2)}, {1, 2}},
        {"other buttons are not merged", {move(kWindowA, 1), move(kWindowA, 2, MK_LBUTTON)}, {1, 2}},
    };
    // The inner loop takes everything out, so each case starts with an empty queue.
    for (const Case& c : cases) {
        for (const Msg& m : c.pushed) detail::pushInput(m);
        std::vector<int32> xs;
        Msg msg;
        while (peekMessage(msg, 0, 0, 0, PM_REMOVE)) xs.push_back(lowSigned(msg.lParam));
        EXPECT_EQ(xs, c.expectedX) << c.name;
    }
}

TEST_F(EventLoop, peekFiltersByWindowRangeAndKindAndKeepsWithoutRemove) {
    detail::pushInput(input(kWindowA, WM_MOUSEMOVE));
    detail::pushInput(input(kWindowB, WM_KEYDOWN));
    detail::markPaint(kWindowB);
    postMessage(kWindowA, WM_USER, 0, 0);

    Msg msg;
    // The posted message belongs to window A and is passed over; for window B input comes before
    // its paint.
    ASSERT_TRUE(peekMessage(msg, kWindowB, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_KEYDOWN));
    // The key is still there, because the peek before did not remove it.
    ASSERT_TRUE(peekMessage(msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, kWindowB);
    EXPECT_FALSE(peekMessage(msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    // Asking for paints alone lets the paint overtake both the posted message and the mouse move.
    ASSERT_TRUE(peekMessage(msg, 0, 0, 0, PM_REMOVE | PM_QS_PAINT));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_PAINT));
    ASSERT_TRUE(peekMessage(msg, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, kWindowA);
    // Window B's paint is still marked, but a posted message goes first.
    ASSERT_TRUE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_USER));
}

// A window whose handler does not validate gets one WM_PAINT per pass, behind the others.
TEST_F(EventLoop, paintsEachWindowOncePerPass) {
    detail::markPaint(kWindowA);
    detail::markPaint(kWindowB);
    detail::markPaint(kWindowA); // a second request for the same window adds nothing
    std::vector<HWnd> painted;
    Msg msg;
    // The paints are not cleared here, so without the limit of 4 this loop would not end.
    for (int i = 0; i < 4 && peekMessage(msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
        painted.push_back(msg.hwnd);
    EXPECT_EQ(painted, (std::vector<HWnd>{kWindowA, kWindowB, kWindowA, kWindowB}));
    detail::clearPaint(kWindowA);
    detail::clearPaint(kWindowB);
    EXPECT_FALSE(peekMessage(msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE));
}

// The long-operation flush takes timers, then paints, then moves, and posts keys and
// button-ups back: they must come out again in their original order, ahead of later input.
TEST_F(EventLoop, repostedInputKeepsItsOrderAheadOfLaterInput) {
    detail::pushInput(input(kWindowA, WM_KEYDOWN, 'A'));
    detail::pushInput(input(kWindowA, WM_LBUTTONUP));
    detail::pushInput(input(kWindowA, WM_KEYUP, 'A'));
    Msg msg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
        ASSERT_TRUE(repost(msg));
    }
    detail::pushInput(input(kWindowA, WM_MOUSEMOVE));
    EXPECT_EQ(drainMessages(), (std::vector<uint32>{WM_KEYDOWN, WM_LBUTTONUP, WM_KEYUP, WM_MOUSEMOVE}));
}

TEST_F(EventLoop, timerTicksOnceHoweverLongTheLoopWasHeldUp) {
    // With no window the id passed in is not used: the timer gets a fresh one, returned here and
    // found in wParam.
    const uint64 id = setTimer(0, 0, 10, nullptr);
    ASSERT_NE(id, 0u);
    const uint32 start = getTickCount();
    Msg msg;
    ASSERT_TRUE(getMessage(msg));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, 0u);
    EXPECT_EQ(msg.wParam, id);
    // Ticks are whole milliseconds and start is read after the timer was set, so an interval of 10
    // may measure as 9.
    EXPECT_GE(getTickCount() - start, 9u);
    // Hold the loop up for many intervals: one tick is waiting, not a burst.
    const uint32 heldUntil = getTickCount() + 50;
    while (static_cast<int32>(getTickCount() - heldUntil) < 0) std::this_thread::yield();
    ASSERT_TRUE(peekMessage(msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(peekMessage(msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
}

namespace {
// Shared by the timer procedures, which are plain functions without a context; each test using it
// sets it to 0 first.
int gTicks = 0;
// Stops its own timer while that timer's tick is being dispatched.
void countAndStop(HWnd hwnd, uint32, uint64 id, uint32) {
    ++gTicks;
    killTimer(hwnd, id);
}
void eventLoopCountTick(HWnd, uint32, uint64, uint32) {
    ++gTicks;
}
} // namespace

TEST_F(EventLoop, timerProcedureStoppedFromItsOwnTickNeverTicksAgain) {
    gTicks = 0;
    const uint64 stopping = setTimer(0, 0, 10, countAndStop);
    const uint64 other = setTimer(0, 0, 30, eventLoopCountTick);
    ASSERT_NE(stopping, other);
    Msg msg;
    int otherTicks = 0;
    // Three ticks of the 30 ms timer take about 90 ms, time enough for the 10 ms timer to tick
    // again if stopping it had failed.
    while (otherTicks < 3) {
        ASSERT_TRUE(getMessage(msg));
        ASSERT_EQ(msg.message, static_cast<uint32>(WM_TIMER));
        if (msg.wParam == other) ++otherTicks;
        dispatchMessage(msg);
    }
    EXPECT_EQ(gTicks, 1 + 3);
    // The procedure has already removed the timer, so there is nothing left to stop.
    EXPECT_FALSE(killTimer(0, stopping));
}

// A WM_TIMER posted by anyone with a procedure address must not be called through.
TEST_F(EventLoop, dispatchCallsOnlyProceduresOfRunningTimers) {
    gTicks = 0;
    // A WM_TIMER carries its procedure in lParam. No timer has the id 77, so dispatching this one
    // must call nothing.
    const int64 forged = static_cast<int64>(reinterpret_cast<intptr_t>(&eventLoopCountTick));
    postMessage(0, WM_TIMER, 77, forged);
    Msg msg;
    ASSERT_TRUE(getMessage(msg));
    dispatchMessage(msg);
    EXPECT_EQ(gTicks, 0);
    const uint64 id = setTimer(0, 0, 10, eventLoopCountTick);
    // The same message now names a running timer, and the procedure is called at once, without
    // waiting for the interval.
    msg.wParam = id;
    dispatchMessage(msg);
    EXPECT_EQ(gTicks, 1);
}

TEST_F(EventLoop, restartingAWindowTimerKeepsOneTimer) {
    EXPECT_EQ(setTimer(kWindowA, 5, 10, nullptr), 5u);
    // The same window and id replace the interval instead of adding a timer, so just one killTimer
    // succeeds below.
    EXPECT_EQ(setTimer(kWindowA, 5, 20, nullptr), 5u);
    EXPECT_EQ(setTimer(kWindowA, 0, 20, nullptr), 0u); // a window timer needs an id
    EXPECT_TRUE(killTimer(kWindowA, 5));
    EXPECT_FALSE(killTimer(kWindowA, 5));
}

TEST_F(EventLoop, postsArrivingWhileATimerIsDueComeFirst) {
    setTimer(0, 0, 10, nullptr);
    Msg msg;
    ASSERT_TRUE(getMessage(msg)); // the first tick: the timer is due from now on
    // Waits a full interval without reading the queue, so the tick is due before the two messages
    // arrive.
    const uint32 dueAt = getTickCount() + 10;
    while (static_cast<int32>(getTickCount() - dueAt) < 0) std::this_thread::yield();
    postMessage(0, WM_USER, 0, 0);
    detail::pushInput(input(kWindowA, WM_KEYDOWN));
    EXPECT_EQ(drainMessages(), (std::vector<uint32>{WM_USER, WM_KEYDOWN, WM_TIMER}));
}

TEST_F(EventLoop, postsFromOtherThreadsWakeTheLoopInOrder) {
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (uint64 t = 0; t < 2; ++t) {
        threads.emplace_back([t] {
            // wParam names the sending thread and lParam counts its posts. The 1000 posts of both
            // threads stay below the queue limit, so none should be refused.
            for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(postMessage(0, WM_USER, t, i));
        });
    }
    int64 next[2] = {0, 0};
    Msg msg;
    for (int received = 0; received < 2 * kPerThread; ++received) {
        ASSERT_TRUE(getMessage(msg));
        ASSERT_EQ(msg.message, static_cast<uint32>(WM_USER));
        ASSERT_LT(msg.wParam, 2u);
        // The two threads may interleave freely; order is checked for each sender separately.
        EXPECT_EQ(msg.lParam, next[msg.wParam]++);
    }
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(EventLoop, wakeFromAnotherThreadEndsAWaitWithoutAMessage) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    struct Seen {
        bool readable = false;
    } seen;
    addWatch(
        fds[0], 0x001 /* POLLIN */,
        [](int fd, uint32, void* context) {
            char c;
            [[maybe_unused]] ssize_t n = ::read(fd, &c, 1);
            // The callback has read the byte, so the pipe is no longer readable and does not
            // trigger it again.
            static_cast<Seen*>(context)->readable = true;
            postMessage(0, WM_USER + 7, 0, 0);
        },
        &seen);
    std::thread writer([&] {
        // A wake brings no message, so getMessage must go back to waiting; what it finally returns
        // is the message posted by the watch callback.
        wake();
        [[maybe_unused]] ssize_t n = ::write(fds[1], "x", 1);
    });
    Msg msg;
    ASSERT_TRUE(getMessage(msg));
    writer.join();
    EXPECT_TRUE(seen.readable);
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_USER + 7));
    ::close(fds[0]);
    ::close(fds[1]);
}

namespace {
std::vector<uint32> gNested;
// Runs a second message loop inside a timer procedure. The timer is stopped first so that its
// ticks do not mix with the messages read here. The first message makes the loop post its own end
// marker, and the last post is left for the outer loop.
void runNestedLoop(HWnd hwnd, uint32, uint64 id, uint32) {
    killTimer(hwnd, id);
    postMessage(0, WM_USER + 1, 0, 0);
    Msg msg;
    // A modal loop inside a handler reads the same queue until its own end marker.
    while (getMessage(msg)) {
        gNested.push_back(msg.message);
        if (msg.message == WM_USER + 2) break;
        if (msg.message == WM_USER + 1) postMessage(0, WM_USER + 2, 0, 0);
    }
    postMessage(0, WM_USER + 3, 0, 0);
}
} // namespace

TEST_F(EventLoop, nestedLoopReadsTheSameQueueAndOuterLoopGoesOn) {
    gNested.clear();
    setTimer(0, 0, 10, runNestedLoop);
    Msg msg;
    ASSERT_TRUE(getMessage(msg));
    ASSERT_EQ(msg.message, static_cast<uint32>(WM_TIMER));
    dispatchMessage(msg);
    // The nested loop read WM_USER + 1, posted WM_USER + 2 in answer and ended on it.
    EXPECT_EQ(gNested, (std::vector<uint32>{WM_USER + 1, WM_USER + 2}));
    ASSERT_TRUE(getMessage(msg));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_USER + 3));
    EXPECT_FALSE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
}

// Stand-in for Xlib: a handler's round trip leaves an event in the client buffer after the
// loop drained the connection, and the socket itself never becomes readable again.
namespace {
struct FakeConnection {
    // Nothing is written to this pipe, so its read end does not become readable, like a socket
    // already drained.
    int pipe[2] = {-1, -1};
    // Plays the client buffer: true while an event waits that polling the descriptor cannot show.
    bool bufferedEvent = false;
    int flushes = 0;
};
// Global because the lambdas of the event source capture nothing.
FakeConnection gConnection;
} // namespace

TEST_F(EventLoop, doesNotSleepOnEventsAlreadyInTheClientBuffer) {
    gConnection = FakeConnection{};
    int trigger[2];
    ASSERT_EQ(::pipe(gConnection.pipe), 0);
    ASSERT_EQ(::pipe(trigger), 0);
    // The source consists of the descriptor to poll, a drain that turns the buffered event into
    // input, a flush, and the question whether something is still buffered.
    static const detail::EventSource source{
        gConnection.pipe[0],
        [] {
            if (!gConnection.bufferedEvent) return;
            gConnection.bufferedEvent = false;
            detail::pushInput(input(kWindowA, WM_KEYDOWN));
        },
        [] { ++gConnection.flushes; },
        [] { return gConnection.bufferedEvent; },
    };
    detail::setEventSource(&source);
    addWatch(
        trigger[0], 0x001,
        [](int fd, uint32, void*) {
            char c;
            [[maybe_unused]] ssize_t n = ::read(fd, &c, 1);
            gConnection.bufferedEvent = true; // the round trip read an event into the buffer
        },
        nullptr);
    [[maybe_unused]] ssize_t n = ::write(trigger[1], "x", 1);
    // Should the loop sleep in poll(), only this timer would wake it, a second later.
    setTimer(0, 0, 1000, nullptr);
    const uint32 start = getTickCount();
    Msg msg;
    ASSERT_TRUE(getMessage(msg));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_KEYDOWN));
    // Returning before the 1000 ms timer shows that the loop asked for buffered events again after
    // the watch ran.
    EXPECT_LT(getTickCount() - start, 900u); // well before the timer
    EXPECT_GE(gConnection.flushes, 1);
    // The source is taken out before its descriptors are closed, so that the loop does not go on
    // polling them.
    detail::setEventSource(nullptr);
    for (int fd : {gConnection.pipe[0], gConnection.pipe[1], trigger[0], trigger[1]}) ::close(fd);
}

TEST_F(EventLoop, watchRemovedFromItsCallbackIsNotCalledAgain) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The callback reads neither byte, so the pipe stays readable and the removal alone can keep
    // the count at 1.
    [[maybe_unused]] ssize_t n = ::write(fds[1], "xy", 2);
    // Static so that the lambda can use them without a capture; calls is set back to 0 below
    // because statics outlive a run of the test.
    static int calls;
    static uint32 watch;
    calls = 0;
    watch = addWatch(
        fds[0], 0x001, [](int, uint32, void*) { ++calls, removeWatch(watch); }, nullptr);
    ASSERT_NE(watch, 0u);
    Msg msg;
    // Even a peek that removes nothing serves the watches.
    peekMessage(msg, 0, 0, 0, PM_NOREMOVE);
    peekMessage(msg, 0, 0, 0, PM_NOREMOVE); // still readable, but the watch is gone
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(removeWatch(watch));
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(EventLoop, queueStatusReportsPresentKindsAndNewArrivalsOnce) {
    EXPECT_EQ(getQueueStatus(QS_ALLINPUT), 0u);
    detail::pushInput(input(kWindowA, WM_LBUTTONDOWN));
    postMessage(kWindowA, WM_USER, 0, 0);
    const uint32 first = getQueueStatus(QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_KEY);
    // The high word lists the kinds now in the queue, the low word those that arrived since they
    // were last asked for. QS_KEY is asked for too, but no key is waiting.
    EXPECT_EQ(first >> 16, static_cast<uint32>(QS_MOUSEBUTTON | QS_POSTMESSAGE));
    EXPECT_EQ(first & 0xFFFF, static_cast<uint32>(QS_MOUSEBUTTON | QS_POSTMESSAGE));
    const uint32 second = getQueueStatus(QS_MOUSEBUTTON | QS_POSTMESSAGE);
    EXPECT_EQ(second >> 16, static_cast<uint32>(QS_MOUSEBUTTON | QS_POSTMESSAGE));
    // Both kinds are still queued, but the call before has used up their news.
    EXPECT_EQ(second & 0xFFFF, 0u);
    // Only the asked kinds are reported and reset.
    EXPECT_EQ(getQueueStatus(QS_KEY), 0u);
}

TEST_F(EventLoop, quitComesAfterPostedMessagesAndInput) {
    postMessage(0, WM_USER, 0, 0);
    postQuitMessage(3);
    detail::pushInput(input(kWindowA, WM_KEYDOWN));
    Msg msg;
    // The first two calls return the posted message and the key, although the key came after the
    // quit request.
    EXPECT_TRUE(getMessage(msg));
    EXPECT_TRUE(getMessage(msg));
    // getMessage answers false for WM_QUIT but still fills msg, which carries the exit code 3.
    EXPECT_FALSE(getMessage(msg));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(EventLoop, destroyedWindowLosesItsMessagesPaintsAndTimers) {
    postMessage(kWindowA, WM_USER, 0, 0);
    postMessage(kWindowB, WM_USER, 0, 0);
    detail::pushInput(input(kWindowA, WM_KEYDOWN));
    detail::markPaint(kWindowA);
    setTimer(kWindowA, 1, 10, nullptr);
    // Drops everything queued for window A, from each of the four sources; the message for window
    // B must survive.
    detail::forgetWindow(kWindowA);
    EXPECT_FALSE(killTimer(kWindowA, 1));
    Msg msg;
    ASSERT_TRUE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, kWindowB);
    EXPECT_FALSE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(EventLoop, refusesPostsBeyondTheQueueLimit) {
    int accepted = 0;
    while (accepted < 20000 && postMessage(0, WM_USER, 0, 0)) ++accepted;
    // The loop could go on to 20000, so stopping at 10000 is the queue's own limit.
    EXPECT_EQ(accepted, 10000);
    Msg msg;
    ASSERT_TRUE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
    // Taking one message out made room for one more.
    EXPECT_TRUE(postMessage(0, WM_USER, 0, 0));
}

TEST_F(EventLoop, closedSeamRefusesPostsAndWaits) {
    plat::close();
    Msg msg;
    EXPECT_FALSE(postMessage(0, WM_USER, 0, 0));
    EXPECT_FALSE(getMessage(msg));
    // While the seam is closed, even the thread that opened it does not count as the main thread.
    EXPECT_FALSE(isMainThread());
    // Answers false, yet the seam is open again afterwards, as the next line shows.
    ASSERT_FALSE(plat::open(nullptr));
    EXPECT_TRUE(isMainThread());
    bool fromOther = true;
    std::thread([&] { fromOther = isMainThread(); }).join();
    EXPECT_FALSE(fromOther);
}

// Other threads ask whether they are the main thread and post while the main thread closes and
// opens the seam again: they never count as the main thread, and a post either lands or is
// refused. (The flags they read are atomics; ThreadSanitizer reports a plain flag here.)
TEST_F(EventLoop, otherThreadsReadTheOpenStateWhileTheMainThreadClosesAndOpens) {
    std::atomic<bool> stop{false};
    std::atomic<bool> sawMain{false};
    std::thread other([&] {
        while (!stop.load()) {
            if (isMainThread()) sawMain = true;
            // The result is ignored because landing and being refused are both allowed here.
            postMessage(0, WM_USER, 0, 0);
        }
    });
    for (int i = 0; i < 200; ++i) {
        plat::close();
        ASSERT_FALSE(plat::open(nullptr));
        EXPECT_TRUE(isMainThread());
    }
    stop = true;
    other.join();
    EXPECT_FALSE(sawMain.load());
    // How many posts landed is left to chance; emptying the queue makes the next post the first
    // one out.
    drainMessages();
    ASSERT_TRUE(postMessage(0, WM_USER + 1, 0, 0));
    Msg msg;
    ASSERT_TRUE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, uint32(WM_USER + 1));
}

TEST_F(EventLoop, translatedCharactersComeRightAfterTheirKey) {
    // The current translator is shared by the process, so the test resets it at the end.
    KeyTranslator::setCurrent(KeyTranslator::fromNames("us"));
    ASSERT_TRUE(KeyTranslator::current());
    constexpr uint32 kKeycodeA = 38;
    // Posted before the key is translated, so the character has to overtake it.
    postMessage(kWindowA, WM_USER, 0, 0);
    Msg key =
        input(kWindowA, WM_KEYDOWN, 'A', KeyTranslator::keyLParam(kKeycodeA, false, false, false, false));
    EXPECT_TRUE(translateMessage(key));
    Msg msg;
    ASSERT_TRUE(getMessage(msg));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_CHAR));
    EXPECT_EQ(msg.wParam, static_cast<uint64>('a'));
    // The character keeps the lParam of the key press it came from.
    EXPECT_EQ(msg.lParam, key.lParam);
    ASSERT_TRUE(getMessage(msg));
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_USER));
    // Keys that type nothing, and key-ups, make no character.
    EXPECT_FALSE(translateMessage(
        input(kWindowA, WM_KEYDOWN, VK_SHIFT, KeyTranslator::keyLParam(50, false, false, false, false))));
    key.message = WM_KEYUP;
    EXPECT_FALSE(translateMessage(key));
    KeyTranslator::setCurrent(nullptr);
}
