// The XDND client message one test peer sends the other: the sender's window in the first data
// word, then the four words of the message type.
#pragma once

#include <X11/Xlib.h>

namespace xdndtest {

inline void sendXdndMessage(Display* display, Window to, Window from, const char* type, long l1, long l2,
                            long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(from);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace xdndtest
