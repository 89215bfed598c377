// Asks a window to close as a window manager's close button does: the client message
// WM_DELETE_WINDOW of the WM_PROTOCOLS the window takes. For the window cases that drive a
// program of their own over their own X connection.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Sends WM_DELETE_WINDOW to window and flushes; false (and nothing sent) when the window does not
// take that protocol.
inline bool requestWindowClose(Display* display, Window window) {
    if (!display) return false;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int count = 0;
    bool takesDelete = false;
    if (XGetWMProtocols(display, window, &list, &count)) {
        for (int i = 0; i < count; ++i) takesDelete = takesDelete || list[i] == deleteWindow;
        XFree(list);
    }
    if (!takesDelete) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return true;
}
