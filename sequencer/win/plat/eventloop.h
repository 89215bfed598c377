// The message queue and event loop of the platform seam.
//
// One queue per process, run by the UI thread: the thread that called `plat::open`. It
// hands out messages in the order Windows does: posted messages, then input, then WM_PAINT
// for the first window that needs it, then WM_TIMER for the earliest due timer (window
// timers, the seam's hwnd-0 timers and the UI thread's `ThreadTimerQueue` alike; a tick of
// the latter is a WM_TIMER with hwnd, wParam and lParam 0 that dispatchMessage runs). While
// nothing is ready it sleeps in poll() over the X connection, the wake-up eventfd and the
// registered watches, until the next timer deadline.
//
// Every operation is for the UI thread only, except `postMessage`, `wake`, `getTickCount`,
// `isMainThread` and `isOpen`, which any thread may call.
#pragma once

#include "sequencer/win/plat/plattypes.h"

namespace plat {

// Starts the seam on the calling thread, which becomes the UI thread. A null name stays
// headless: the queue, timers and watches work and createWindow gives 0. An empty name
// means $DISPLAY. False when no display was opened (also when one was asked for and the
// connection failed: the seam then runs headless).
bool open(const char* display);
// Drops every window, timer, watch and queued message and closes the display.
void close();
bool isHeadless();

// Waits for the next message (any window when hwnd is 0, messages min..max when not both
// 0). False when the message is WM_QUIT.
bool getMessage(Msg& msg, HWnd hwnd = 0, uint32 min = 0, uint32 max = 0);
// Looks for a message without waiting; PM_REMOVE takes it out, PM_QS_* limit the kinds.
bool peekMessage(Msg& msg, HWnd hwnd, uint32 min, uint32 max, uint32 flags);
// Calls the window procedure of the message's window (or the timer procedure) and answers
// its result; 0 for a window that does not exist.
int64 dispatchMessage(const Msg& msg);
// The message most recently taken from the queue.
const Msg& currentMessage();

// Appends to the posted queue; false when the queue is full (10000 messages) or the seam
// is not open. Any thread.
bool postMessage(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
// Puts a message taken from the queue back at the end of the posted queue, keeping its
// time and point, so that it is handled later in the order it came.
bool repost(const Msg& msg);
// Makes getMessage answer false once the queue holds no posted messages or input.
void postQuitMessage(int32 exitCode);
// Calls the window procedure now; 0 for an unknown window or from another thread.
int64 sendMessage(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
// High word: the kinds (QS_*) now in the queue; low word: the kinds that arrived since the
// last call. Only the kinds in flags are reported.
uint32 getQueueStatus(uint32 flags);

// Starts or restarts a timer. With hwnd 0 the id is chosen here unless it names a running
// thread timer; the answer is the id, 0 on failure. Intervals below 10 ms count as 10 ms.
uint64 setTimer(HWnd hwnd, uint64 id, uint32 milliseconds, TimerProc proc);
bool killTimer(HWnd hwnd, uint64 id);

// Watches a file descriptor: the callback runs on the UI thread, from inside the loop,
// whenever poll() reports one of the events (POLLIN, POLLOUT, ...) on it. 0 on failure.
using WatchProc = void (*)(int fd, uint32 revents, void* context);
uint32 addWatch(int fd, uint32 events, WatchProc proc, void* context);
bool removeWatch(uint32 watchId);

// Ends a wait of the UI thread. Any thread.
void wake();
// Milliseconds of the monotonic clock, wrapping after 49.7 days. Any thread.
uint32 getTickCount();
// Any thread.
bool isMainThread();
// Whether the seam is open, so that there is a UI thread. Any thread.
bool isOpen();

} // namespace plat
