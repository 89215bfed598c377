/*
 * Plays the target side of XDND in a window of its own. Enter fills the offered forms and picks
 * one, each Position is answered with a status that follows from that pick, and Drop starts a
 * selection conversion whose SelectionNotify ends the drag with Finished. The variables source and
 * chosen carry the drag from one message to the next and stay on the running thread. What tests
 * read goes through atomics or, for the strings, through the mutex.
 */
#include "tests/support/xdnd/foreigntarget.h"

#include "tests/support/xdnd/xdndmessage.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>

namespace seamtest {

// Returns a copy made under the lock, because run() replaces the list on its own thread at each
// Enter.
std::vector<std::string> ForeignTarget::offered() const {
    std::lock_guard<std::mutex> guard(lock);
    return offeredForms;
}

// The form and the data are written under one lock but read under two, so wait for finished before
// comparing them.
std::string ForeignTarget::readForm() const {
    std::lock_guard<std::mutex> guard(lock);
    return form;
}

std::string ForeignTarget::readData() const {
    std::lock_guard<std::mutex> guard(lock);
    return data;
}

void ForeignTarget::run() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        // Set on failure too, so that a test waiting for ready is not held up.
        ready = true;
        return;
    }
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    // Atom 0 gives an empty string. Xlib allocates the name, so it is copied and then given back
    // with XFree.
    auto name = [d](Atom a) {
        char* text = a ? XGetAtomName(d, a) : nullptr;
        std::string out = text ? text : "";
        if (text) XFree(text);
        return out;
    };
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // where it is asked to be, with or without a window manager
    attributes.background_pixel = 0x00808080;
    // StructureNotifyMask brings the MapNotify that the wait below needs; without it the thread
    // would block there for good.
    attributes.event_mask = StructureNotifyMask | PropertyChangeMask;
    const Window window = XCreateWindow(
        d, DefaultRootWindow(d), area.left, area.top, static_cast<unsigned>(area.right - area.left),
        static_cast<unsigned>(area.bottom - area.top), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    // Xlib takes format 32 data as an array of longs, so the version needs a variable of that
    // width and not a 32-bit integer.
    const Atom version = 5;
    // Advertised before the window is mapped, so a source that finds it on screen can already see
    // that it takes drags.
    XChangeProperty(d, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XMapRaised(d, window);
    XSync(d, False);
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapNotify && ev.xmap.window == window) break;
    }
    ready = true;

    Window source = 0;
    std::string chosen;
    auto reply = [&](const char* type, long l1, long l2, long l3, long l4) {
        xdndtest::sendXdndMessage(d, source, window, type, l1, l2, l3, l4);
    };
    const Atom property = atom("SEQ_TEST_DROP");
    while (!stop) {
        while (XPending(d) > 0) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == ClientMessage && ev.xclient.window == window) {
                const Atom type = ev.xclient.message_type;
                if (type == atom("XdndEnter")) {
                    source = static_cast<Window>(ev.xclient.data.l[0]);
                    std::vector<std::string> forms;
                    // The lowest bit says that the types are in a property of the source window
                    // instead of the message. The read covers up to 256 atoms.
                    if (ev.xclient.data.l[1] & 1) {
                        Atom actual = 0;
                        int format = 0;
                        unsigned long count = 0, after = 0;
                        unsigned char* list = nullptr;
                        if (XGetWindowProperty(d, source, atom("XdndTypeList"), 0, 256, False, XA_ATOM,
                                               &actual, &format, &count, &after, &list) == Success &&
                            list && format == 32) {
                            for (unsigned long i = 0; i < count; ++i)
                                forms.push_back(name(reinterpret_cast<Atom*>(list)[i]));
                        }
                        if (list) XFree(list);
                    } else {
                        // Words 2 to 4 hold up to three types, and a zero marks an unused slot.
                        for (int i = 2; i < 5; ++i)
                            if (ev.xclient.data.l[i])
                                forms.push_back(name(static_cast<Atom>(ev.xclient.data.l[i])));
                    }
                    chosen.clear();
                    // The outer loop runs over the wanted forms, so their order decides: wanting b
                    // then a, with a and b offered, chooses b.
                    for (const std::string& want : wants)
                        if (chosen.empty() && std::find(forms.begin(), forms.end(), want) != forms.end())
                            chosen = want;
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        offeredForms = forms;
                    }
                    entered = true;
                } else if (type == atom("XdndPosition") && source) {
                    positions++;
                    reply("XdndStatus", chosen.empty() ? 0 : 1, 0, 0,
                          chosen.empty() ? 0 : static_cast<long>(atom("XdndActionCopy")));
                } else if (type == atom("XdndLeave")) {
                    left = true;
                    source = 0;
                } else if (type == atom("XdndDrop") && source) {
                    dropped = true;
                    // The drop's own timestamp goes into the conversion, which ties the request to
                    // the selection as it was owned at the drop. The data comes later, as a
                    // SelectionNotify.
                    const Time time = static_cast<Time>(ev.xclient.data.l[2]);
                    XConvertSelection(d, atom("XdndSelection"), atom(chosen.c_str()), property, window, time);
                    XFlush(d);
                }
            } else if (ev.type == SelectionNotify && ev.xselection.requestor == window) {
                bool ok = false;
                // A property of None means that the owner refused; ok then stays false and
                // Finished reports failure.
                if (ev.xselection.property) {
                    Atom actual = 0;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* bytes = nullptr;
                    // The length counts 4-byte units, so 1 << 24 allows 64 MiB. True deletes the
                    // property once it has been read to its end, leaving it clear for the next
                    // drop.
                    if (XGetWindowProperty(d, window, property, 0, 1 << 24, True, AnyPropertyType, &actual,
                                           &format, &count, &after, &bytes) == Success &&
                        bytes && format == 8) {
                        std::lock_guard<std::mutex> guard(lock);
                        form = chosen;
                        data.assign(reinterpret_cast<const char*>(bytes), count);
                        ok = true;
                    }
                    if (bytes) XFree(bytes);
                }
                // Sent before source is reset, because reply takes its destination from that
                // variable.
                reply("XdndFinished", ok ? 1 : 0, ok ? static_cast<long>(atom("XdndActionCopy")) : 0, 0, 0);
                finished = true;
                source = 0;
            }
        }
        // Waits at most 10 ms once the queue is empty, so a change of stop is noticed soon even
        // when no events arrive.
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        ::poll(&fd, 1, 10);
    }
    XDestroyWindow(d, window);
    XCloseDisplay(d);
}

} // namespace seamtest
