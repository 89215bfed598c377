// What the display half of the seam tells the message queue and asks of it.
//
// The X module turns events into queue entries (input, paint requests) and offers its
// connection as an event source; the queue asks it for window procedures and whether a
// window exists. Both halves run on the UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

namespace plat::detail {

// An event source beside the eventfd and the watches: the X connection, or a stand-in in
// tests. `buffered` says whether events already sit in the client's buffer, where poll()
// on the descriptor would not see them.
struct EventSource {
    int fd = -1;
    void (*drain)() = nullptr;    // reads and translates everything available, never blocks
    void (*flush)() = nullptr;    // sends what the client buffered before the loop sleeps
    bool (*buffered)() = nullptr; // true when events wait in the client's buffer
};
void setEventSource(const EventSource* source);

// Queues an input message. A WM_MOUSEMOVE that follows another for the same window and
// buttons at the tail of the input queue replaces it.
void pushInput(const Msg& msg);
// Puts a message at the front of the posted queue: the character messages made by
// translateMessage come out right after the key that made them.
void pushFrontPosted(const Msg& msg);
// Window `hwnd` has (or no longer has) something to paint.
void markPaint(HWnd hwnd);
void clearPaint(HWnd hwnd);
// Drops the queued messages, paints and timers of a destroyed window.
void forgetWindow(HWnd hwnd);
// The queue's time stamp and cursor position for new messages.
void setMessagePoint(Point screenPoint);

// Answered by the window module: the procedure of a window, null when it has none.
WndProc windowProcOf(HWnd hwnd);
// Answered by the window module: the frame window that is asked when the session ends;
// 0 when there is none.
HWnd endSessionWindow();
// Called by the window module (UI thread) once it found its display gone: the session ends
// and cannot be refused. The seam runs headless from then on (no window opens). The frame gets
// WM_ENDSESSION (1, ENDSESSION_CRITICAL), whose handler
// finishes the program's work and ends the process; without a frame, or when its handler
// returns, the process ends here with exit code 1 after a line on stderr naming the display.
void displayLost(const char* displayName);
// Answered by the window module: the window validates what it had to paint.
void defaultPaint(HWnd hwnd);
// Opens and closes the window module's display; false when no display was opened.
bool openDisplay(const char* name);
void closeDisplay();

} // namespace plat::detail
