#include "sequencer/win/plat/eventloop.h"

#include "sequencer/base/threads/threadtimerqueue.h"
#include "sequencer/base/threads/timerqueue.h"
#include "sequencer/win/crash/fcrashhandler.h"
#include "sequencer/win/plat/queuebackend.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

namespace plat {
namespace {

// Windows refuses posts beyond this; a runaway producer must not eat the memory.
constexpr size_t kMaxPosted = 10000;
constexpr uint32 kMinTimerInterval = 10;

struct Watch {
    uint32 id;
    int fd;
    uint32 events;
    WatchProc proc;
    void* context;
    bool removed;
};

struct Loop {
    // Read by other threads (isMainThread, postMessage) while the main thread opens and closes.
    std::atomic<bool> opened{false};
    bool headless = true;
    std::atomic<std::thread::id> mainThread{};
    std::atomic<int> eventFd{-1};
    int signalFd = -1; // SIGTERM and SIGHUP, read as WM_QUERYENDSESSION for the frame
    sigset_t previousMask;

    std::mutex inboxLock; // guards inbox: posts of other threads wait there
    std::vector<Msg> inbox;

    std::deque<Msg> posted;
    std::deque<Msg> input;
    std::vector<HWnd> paints; // windows with something to paint, oldest request first
    TimerQueue timers;
    std::unordered_map<TimerQueue::Key, TimerProc> timerProcs; // every running timer
    uint64 nextThreadTimerId = 1;
    std::vector<Watch> watches;
    uint32 nextWatchId = 1;
    const detail::EventSource* source = nullptr;

    Msg current;
    Point messagePoint;
    bool quitPosted = false;
    int32 quitCode = 0;
    uint32 arrivedKinds = 0; // QS_* bits that arrived since the last getQueueStatus
};

Loop& loop() {
    static Loop instance;
    return instance;
}

int64 loopNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TimerQueue::Key timerKey(HWnd hwnd, uint64 id) {
    return (static_cast<uint64>(hwnd) << 32) | (id & 0xFFFFFFFFu);
}
HWnd timerWindow(TimerQueue::Key key) {
    return static_cast<HWnd>(key >> 32);
}
uint64 timerId(TimerQueue::Key key) {
    return key & 0xFFFFFFFFu;
}

uint32 inputKind(uint32 message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
    if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
    if (message > WM_MOUSEFIRST && message <= WM_MOUSELAST) return QS_MOUSEBUTTON;
    if (message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONUP) return QS_MOUSEBUTTON;
    return QS_POSTMESSAGE;
}

bool inRange(uint32 message, uint32 min, uint32 max) {
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool matches(const Msg& msg, HWnd hwnd, uint32 min, uint32 max) {
    return (hwnd == 0 || msg.hwnd == hwnd) && inRange(msg.message, min, max);
}

// A message with the time it is queued at, as any thread makes it.
Msg timedMessage(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    Msg msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = getTickCount();
    return msg;
}

// A message queued on the main thread, which also carries the loop's cursor position.
Msg makeMessage(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    Msg msg = timedMessage(hwnd, message, wParam, lParam);
    msg.pt = loop().messagePoint;
    return msg;
}

void moveInbox() {
    Loop& l = loop();
    std::lock_guard<std::mutex> guard(l.inboxLock);
    if (l.inbox.empty()) return;
    for (const Msg& msg : l.inbox) l.posted.push_back(msg);
    l.inbox.clear();
    l.arrivedKinds |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}

// The session ends (SIGTERM, SIGHUP): the frame decides, as Windows asks it with
// WM_QUERYENDSESSION; a refusal keeps the program running. Without a frame to ask, the
// signal does what it does by default.
void endSession(int signal) {
    const HWnd frame = detail::endSessionWindow();
    if (!frame) {
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
        return;
    }
    if (sendMessage(frame, WM_QUERYENDSESSION, 0, 0) != 0) sendMessage(frame, WM_ENDSESSION, 1, 0);
}

void readSignals() {
    signalfd_siginfo info;
    while (::read(loop().signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        endSession(static_cast<int>(info.ssi_signo));
    }
}

// Polls every descriptor once, waiting at most timeoutMs (-1: until something happens),
// then reads what arrived: the eventfd, the event source and the watches.
void collect(int timeoutMs) {
    Loop& l = loop();
    std::vector<pollfd> fds;
    fds.push_back({l.eventFd.load(), POLLIN, 0});
    if (l.source && l.source->fd >= 0) fds.push_back({l.source->fd, POLLIN, 0});
    const size_t firstWatch = fds.size();
    std::vector<uint32> watchIds;
    for (const Watch& w : l.watches) {
        if (w.removed) continue;
        fds.push_back({w.fd, static_cast<short>(w.events), 0});
        watchIds.push_back(w.id);
    }
    const size_t signalIndex = fds.size();
    if (l.signalFd >= 0) fds.push_back({l.signalFd, POLLIN, 0});
    int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        uint64 count;
        [[maybe_unused]] ssize_t n = ::read(fds[0].fd, &count, sizeof count);
    }
    if (ready > 0 && signalIndex < fds.size() && (fds[signalIndex].revents & POLLIN)) readSignals();
    moveInbox();
    if (l.source && l.source->drain) l.source->drain();
    if (ready > 0) {
        for (size_t i = 0; i < watchIds.size(); ++i) {
            const short revents = fds[firstWatch + i].revents;
            if (!revents) continue;
            // A callback may add or remove watches, so look the watch up again each time.
            for (const Watch& w : l.watches) {
                if (w.id != watchIds[i]) continue;
                if (!w.removed) w.proc(w.fd, static_cast<uint32>(revents), w.context);
                break;
            }
        }
    }
    std::erase_if(l.watches, [](const Watch& w) { return w.removed; });
}

// One procedure call for the crash handler's exception guard.
struct Dispatch {
    WndProc proc;
    const Msg& msg;
    int64 result;
    static void run(void* context) {
        auto* call = static_cast<Dispatch*>(context);
        call->result = call->proc(call->msg.hwnd, call->msg.message, call->msg.wParam, call->msg.lParam);
    }
};

struct TimerDispatch {
    TimerProc proc;
    const Msg& msg;
    static void run(void* context) {
        auto* call = static_cast<TimerDispatch*>(context);
        call->proc(call->msg.hwnd, WM_TIMER, call->msg.wParam, getTickCount());
    }
};

struct TimerFilter {
    HWnd hwnd;
};

bool acceptTimer(TimerQueue::Key key, void* context) {
    return timerWindow(key) == static_cast<TimerFilter*>(context)->hwnd;
}

bool takeQueued(std::deque<Msg>& queue, Msg& msg, HWnd hwnd, uint32 min, uint32 max, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!matches(*it, hwnd, min, max)) continue;
        msg = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

// Looks through the queue in Windows' order: posted, input, quit, paint, timer.
bool take(Msg& msg, HWnd hwnd, uint32 min, uint32 max, uint32 flags) {
    Loop& l = loop();
    const bool remove = (flags & PM_REMOVE) != 0;
    uint32 kinds = flags >> 16;
    if (kinds == 0) kinds = QS_ALLINPUT;

    if ((kinds & QS_POSTMESSAGE) && takeQueued(l.posted, msg, hwnd, min, max, remove)) return true;
    if ((kinds & QS_INPUT) && takeQueued(l.input, msg, hwnd, min, max, remove)) return true;
    if (l.quitPosted && hwnd == 0 && inRange(WM_QUIT, min, max)) {
        msg = makeMessage(0, WM_QUIT, static_cast<uint64>(static_cast<int64>(l.quitCode)), 0);
        if (remove) l.quitPosted = false;
        return true;
    }
    if ((kinds & QS_PAINT) && inRange(WM_PAINT, min, max)) {
        for (auto it = l.paints.begin(); it != l.paints.end(); ++it) {
            if (hwnd != 0 && *it != hwnd) continue;
            msg = makeMessage(*it, WM_PAINT, 0, 0);
            // A window whose handler does not validate must not starve the others: it
            // goes behind them until its region is cleared.
            if (remove) std::rotate(it, it + 1, l.paints.end());
            return true;
        }
    }
    if ((kinds & QS_TIMER) && inRange(WM_TIMER, min, max)) {
        const int64 now = loopNowMs();
        TimerQueue::Key key;
        TimerFilter filter{hwnd};
        const bool due =
            hwnd == 0 ? l.timers.firstDue(now, key) : l.timers.firstDue(now, key, acceptTimer, &filter);
        // The UI thread's own timers (`Timer`, without a window) share the slot; the
        // earlier deadline goes first. They are rearmed when dispatched, not when taken.
        const int64 threadDeadline = hwnd == 0 ? ThreadTimerQueue::nextDeadline() : -1;
        if (threadDeadline >= 0 && threadDeadline <= now &&
            (!due || threadDeadline < l.timers.nextDeadline())) {
            msg = makeMessage(0, WM_TIMER, 0, 0);
            return true;
        }
        if (due) {
            const TimerProc proc = l.timerProcs[key];
            msg = makeMessage(timerWindow(key), WM_TIMER, timerId(key),
                              static_cast<int64>(reinterpret_cast<intptr_t>(proc)));
            if (remove) l.timers.rearm(key, now);
            return true;
        }
    }
    return false;
}

int timeoutUntilNextTimer() {
    int64 deadline = loop().timers.nextDeadline();
    const int64 threadDeadline = ThreadTimerQueue::nextDeadline();
    if (deadline < 0 || (threadDeadline >= 0 && threadDeadline < deadline)) deadline = threadDeadline;
    if (deadline < 0) return -1;
    const int64 wait = deadline - loopNowMs();
    // Called after the queue had nothing for the caller: a timer that is already due was
    // filtered out (another window's, in a loop that waits for one window), and a zero
    // wait would spin until the caller's message comes. The loop checks again at the
    // frame tick's pace instead.
    if (wait <= 0) return static_cast<int>(kMinTimerInterval);
    return static_cast<int>(std::min<int64>(wait, 1 << 30));
}

// Sleeps until something may have arrived. Xlib may hold events already read from the
// socket (a round trip in some handler reads them), and poll() would sleep on them.
void waitForEvents() {
    Loop& l = loop();
    if (l.source && l.source->flush) l.source->flush();
    if (l.source && l.source->buffered && l.source->buffered()) {
        collect(0);
        return;
    }
    collect(timeoutUntilNextTimer());
}

void resetQueue() {
    Loop& l = loop();
    {
        std::lock_guard<std::mutex> guard(l.inboxLock);
        l.inbox.clear();
    }
    l.posted.clear();
    l.input.clear();
    l.paints.clear();
    for (const auto& [key, proc] : l.timerProcs) l.timers.stop(key);
    l.timerProcs.clear();
    l.watches.clear();
    l.source = nullptr;
    l.current = Msg{};
    l.messagePoint = Point{};
    l.quitPosted = false;
    l.arrivedKinds = 0;
}

} // namespace

bool open(const char* display) {
    Loop& l = loop();
    if (l.opened) close();
    resetQueue();
    l.mainThread = std::this_thread::get_id();
    l.eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Blocked here, before the program starts its threads, so that every thread inherits
    // the mask and the signals reach the loop only.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &endSignals, &l.previousMask);
    l.signalFd = ::signalfd(-1, &endSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    l.opened = true;
    l.headless = true;
    if (display && detail::openDisplay(display)) l.headless = false;
    return !l.headless;
}

void close() {
    Loop& l = loop();
    if (!l.opened) return;
    if (!l.headless) detail::closeDisplay();
    resetQueue();
    l.opened = false;
    l.headless = true;
    const int fd = l.eventFd.exchange(-1);
    if (fd >= 0) ::close(fd);
    if (l.signalFd >= 0) ::close(l.signalFd);
    l.signalFd = -1;
    pthread_sigmask(SIG_SETMASK, &l.previousMask, nullptr);
}

bool isHeadless() {
    return loop().headless;
}

bool getMessage(Msg& msg, HWnd hwnd, uint32 min, uint32 max) {
    Loop& l = loop();
    if (!l.opened) return false;
    collect(0);
    while (!take(msg, hwnd, min, max, PM_REMOVE)) {
        waitForEvents();
    }
    l.current = msg;
    return msg.message != WM_QUIT;
}

bool peekMessage(Msg& msg, HWnd hwnd, uint32 min, uint32 max, uint32 flags) {
    Loop& l = loop();
    if (!l.opened) return false;
    collect(0);
    if (!take(msg, hwnd, min, max, flags)) return false;
    if (flags & PM_REMOVE) l.current = msg;
    return true;
}

int64 dispatchMessage(const Msg& msg) {
    Loop& l = loop();
    if (msg.message == WM_TIMER && msg.hwnd == 0 && msg.wParam == 0 && msg.lParam == 0) {
        // A tick of the thread's own timers: only a timer that is due runs, so a posted
        // copy of this message cannot make one tick early.
        FCrashHandler::guardedDispatch([](void*) { ThreadTimerQueue::dispatchNext(loopNowMs()); }, nullptr);
        return 0;
    }
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        // Only the procedure of a running timer is called: a posted WM_TIMER must not be
        // able to make the loop jump to an address of its choosing.
        auto it = l.timerProcs.find(timerKey(msg.hwnd, msg.wParam));
        if (it == l.timerProcs.end() || !it->second ||
            reinterpret_cast<intptr_t>(it->second) != static_cast<intptr_t>(msg.lParam))
            return 0;
        TimerDispatch call{it->second, msg};
        FCrashHandler::guardedDispatch(&TimerDispatch::run, &call);
        return 0;
    }
    if (msg.hwnd == 0) return 0;
    const WndProc proc = detail::windowProcOf(msg.hwnd);
    if (!proc) return 0;
    Dispatch call{proc, msg, 0};
    // An exception a handler lets out is logged and costs this one message only; the loop
    // (and every nested loop) goes on, as the program did under its structured handler.
    if (!FCrashHandler::guardedDispatch(&Dispatch::run, &call)) return 0;
    return call.result;
}

const Msg& currentMessage() {
    return loop().current;
}

bool postMessage(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    Loop& l = loop();
    if (!l.opened) return false;
    if (isMainThread()) {
        moveInbox(); // posts of other threads that came first stay first
        if (l.posted.size() >= kMaxPosted) return false;
        l.posted.push_back(makeMessage(hwnd, message, wParam, lParam));
        l.arrivedKinds |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        return true;
    }
    const Msg msg = timedMessage(hwnd, message, wParam, lParam);
    {
        std::lock_guard<std::mutex> guard(l.inboxLock);
        if (l.inbox.size() >= kMaxPosted) return false;
        l.inbox.push_back(msg);
    }
    wake();
    return true;
}

bool repost(const Msg& msg) {
    Loop& l = loop();
    if (!l.opened || !isMainThread() || l.posted.size() >= kMaxPosted) return false;
    l.posted.push_back(msg);
    l.arrivedKinds |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    return true;
}

void postQuitMessage(int32 exitCode) {
    Loop& l = loop();
    l.quitPosted = true;
    l.quitCode = exitCode;
}

int64 sendMessage(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (hwnd == 0 || !isMainThread()) return 0;
    const WndProc proc = detail::windowProcOf(hwnd);
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

uint32 getQueueStatus(uint32 flags) {
    Loop& l = loop();
    if (!l.opened) return 0;
    collect(0);
    uint32 present = 0;
    if (!l.posted.empty()) present |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    for (const Msg& msg : l.input) present |= inputKind(msg.message);
    if (!l.paints.empty()) present |= QS_PAINT;
    TimerQueue::Key key;
    const int64 threadDeadline = ThreadTimerQueue::nextDeadline();
    if (l.timers.firstDue(loopNowMs(), key) || (threadDeadline >= 0 && threadDeadline <= loopNowMs()))
        present |= QS_TIMER;
    flags &= 0xFFFF;
    const uint32 arrived = (l.arrivedKinds | (present & QS_TIMER)) & flags;
    l.arrivedKinds &= ~flags;
    return ((present & flags) << 16) | arrived;
}

uint64 setTimer(HWnd hwnd, uint64 id, uint32 milliseconds, TimerProc proc) {
    Loop& l = loop();
    if (!l.opened || !isMainThread() || id > 0xFFFFFFFFu) return 0;
    if (hwnd == 0) {
        if (id == 0 || !l.timerProcs.count(timerKey(0, id))) {
            do {
                id = l.nextThreadTimerId++;
                if (l.nextThreadTimerId > 0xFFFFFFFFu) l.nextThreadTimerId = 1;
            } while (l.timerProcs.count(timerKey(0, id)));
        }
    } else if (id == 0) {
        return 0;
    }
    const TimerQueue::Key key = timerKey(hwnd, id);
    l.timers.start(key, std::max(milliseconds, kMinTimerInterval), loopNowMs());
    l.timerProcs[key] = proc;
    return id;
}

bool killTimer(HWnd hwnd, uint64 id) {
    Loop& l = loop();
    if (id > 0xFFFFFFFFu) return false;
    const TimerQueue::Key key = timerKey(hwnd, id);
    if (!l.timerProcs.erase(key)) return false;
    l.timers.stop(key);
    return true;
}

uint32 addWatch(int fd, uint32 events, WatchProc proc, void* context) {
    Loop& l = loop();
    if (!l.opened || fd < 0 || !proc || !isMainThread()) return 0;
    const uint32 id = l.nextWatchId++;
    l.watches.push_back({id, fd, events, proc, context, false});
    return id;
}

bool removeWatch(uint32 watchId) {
    for (Watch& w : loop().watches) {
        if (w.id != watchId || w.removed) continue;
        w.removed = true; // erased after the current poll round, which may still walk it
        return true;
    }
    return false;
}

void wake() {
    const int fd = loop().eventFd.load();
    if (fd < 0) return;
    const uint64 one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

uint32 getTickCount() {
    return static_cast<uint32>(loopNowMs());
}

bool isMainThread() {
    const Loop& l = loop();
    return l.opened.load() && std::this_thread::get_id() == l.mainThread.load();
}

bool isOpen() {
    return loop().opened;
}

namespace detail {

void setEventSource(const EventSource* source) {
    loop().source = source;
}

void pushInput(const Msg& msg) {
    Loop& l = loop();
    if (msg.message == WM_MOUSEMOVE && !l.input.empty()) {
        Msg& tail = l.input.back();
        if (tail.message == WM_MOUSEMOVE && tail.hwnd == msg.hwnd && tail.wParam == msg.wParam) {
            tail = msg;
            return;
        }
    }
    l.input.push_back(msg);
    l.arrivedKinds |= inputKind(msg.message);
}

void pushFrontPosted(const Msg& msg) {
    Loop& l = loop();
    l.posted.push_front(msg);
    l.arrivedKinds |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}

void markPaint(HWnd hwnd) {
    Loop& l = loop();
    if (std::find(l.paints.begin(), l.paints.end(), hwnd) != l.paints.end()) return;
    l.paints.push_back(hwnd);
    l.arrivedKinds |= QS_PAINT;
}

void clearPaint(HWnd hwnd) {
    std::erase(loop().paints, hwnd);
}

void forgetWindow(HWnd hwnd) {
    Loop& l = loop();
    auto ofWindow = [hwnd](const Msg& m) { return m.hwnd == hwnd; };
    std::erase_if(l.posted, ofWindow);
    std::erase_if(l.input, ofWindow);
    {
        std::lock_guard<std::mutex> guard(l.inboxLock);
        std::erase_if(l.inbox, ofWindow);
    }
    clearPaint(hwnd);
    for (auto it = l.timerProcs.begin(); it != l.timerProcs.end();) {
        if (timerWindow(it->first) == hwnd) {
            l.timers.stop(it->first);
            it = l.timerProcs.erase(it);
        } else {
            ++it;
        }
    }
}

void setMessagePoint(Point screenPoint) {
    loop().messagePoint = screenPoint;
}

void displayLost(const char* displayName) {
    // Nothing of the display can be read any more: the loop waits on its other sources only,
    // and the seam runs headless, so that no window opens and no modal loop starts that
    // nobody could answer (a question asked now counts as closed without a choice).
    setEventSource(nullptr);
    loop().headless = true;
    if (const HWnd frame = endSessionWindow()) sendMessage(frame, WM_ENDSESSION, 1, ENDSESSION_CRITICAL);
    // The frame's handler ends the process; without one the seam does. Static destruction
    // would run under threads that still use the program's objects: the process ends at once.
    std::fprintf(stderr, "%s: the connection to the X display \"%s\" was lost; the program ends.\n",
                 program_invocation_short_name, displayName ? displayName : "");
    std::fflush(stderr);
    ::_exit(1);
}

} // namespace detail
} // namespace plat
