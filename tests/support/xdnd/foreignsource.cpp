/*
 * Plays the source side of one XDND drag over a private X connection. It takes ownership of the
 * drag selection, sends one Enter and one Position, then works from the events that come back. The
 * first XdndStatus chooses between drop and leave, and after a drop the loop stays alive to serve
 * the data until XdndFinished. Results leave through the atomic flags, with done written after
 * them, so another thread can wait on it.
 */
#include "tests/support/xdnd/foreignsource.h"

#include "tests/support/xdnd/xdndmessage.h"

#include <X11/Xlib.h>

#include <poll.h>

namespace seamtest {

void ForeignSource::run() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        done = true;
        return;
    }
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, atom("XdndSelection"), source, CurrentTime);
    auto sendToTarget = [&](const char* type, long l1, long l2, long l3, long l4) {
        xdndtest::sendXdndMessage(d, target, source, type, l1, l2, l3, l4);
    };
    // An index past the end gives 0, an empty type slot: one form fills the first slot of Enter
    // and leaves two at zero.
    auto formAtom = [&](size_t i) {
        return i < forms.size() ? static_cast<long>(atom(forms[i].c_str())) : 0L;
    };
    // The top byte of the first word is the protocol version, 5. Its lowest bit stays clear, which
    // says that the types are in this message.
    sendToTarget("XdndEnter", 5L << 24, formAtom(0), formAtom(1), formAtom(2));
    // The point is packed with x in the high 16 bits: (100, 50) becomes 6553600 + 50 = 6553650.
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
                // A later status still updates the flags but must not send a second drop.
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
                // Without data the reply still goes out with its property left at None, the
                // refusal of a selection request, so the requestor is not left waiting.
                if (withData && !forms.empty() && r.target == atom(forms[0].c_str())) {
                    XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()),
                                    static_cast<int>(data.size()));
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

} // namespace seamtest
