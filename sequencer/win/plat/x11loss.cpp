#include "sequencer/win/plat/x11loss.h"

#include "sequencer/win/plat/eventloop.h"

#include <atomic>

#include <X11/Xlib.h>
// The request buffer's fields, which the drop below resets. Last: it defines min and max.
#include <X11/Xlibint.h>

namespace plat::x11 {
namespace {

std::atomic<bool> broken{false};

int quietIOError(Display*) {
    // The loss is told once, in the program's own words, when the session ends.
    return 0;
}

// Instead of Xlib's exit: any thread may be the one that noticed.
void markBroken(Display*, void*) {
    broken.store(true, std::memory_order_release);
    wake();
}

// Runs after every request (Xlib's after function): once the connection broke, the request
// just built is dropped, so that the buffer never fills.
int dropAfterLoss(Display* display) {
    if (broken.load(std::memory_order_acquire)) display->bufptr = display->buffer;
    return 0;
}

} // namespace

void watchForLoss(Display* display) {
    broken.store(false, std::memory_order_release);
    XSetIOErrorHandler(quietIOError);
    XSetIOErrorExitHandler(display, markBroken, nullptr);
    XSetAfterFunction(display, dropAfterLoss);
}

bool isConnectionBroken() {
    return broken.load(std::memory_order_acquire);
}

} // namespace plat::x11

// Xlibint.h defines min and max as macros: they must not reach the sources that follow this one
// in a translation unit.
#undef min
#undef max
