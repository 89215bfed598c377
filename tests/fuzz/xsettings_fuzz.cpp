// XSETTINGS as the seam reads them (`plat::doubleClickTime`): the input is the settings
// manager's _XSETTINGS_SETTINGS property. A second connection plays the manager: it owns the
// screen's settings selection with a window of its own and replaces the property with each
// input. The seam must answer a time it accepts (1 to 5000 ms) or its 500 ms default.
//
// Needs an X display; without one the harness ends at once with exit code 77, which the replay
// test reports as skipped.
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Display* manager = nullptr;
Window owner = 0;
Atom property = 0;

void closeDisplays() {
    if (manager) {
        XDestroyWindow(manager, owner);
        XCloseDisplay(manager);
        manager = nullptr;
    }
    plat::close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!plat::open("") || !(manager = XOpenDisplay(nullptr))) {
        std::fprintf(stderr, "xsettings: no X display, nothing to do\n");
        plat::close();
        std::exit(77);
    }
    owner = XCreateSimpleWindow(manager, DefaultRootWindow(manager), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection =
        XInternAtom(manager, ("_XSETTINGS_S" + std::to_string(DefaultScreen(manager))).c_str(), False);
    property = XInternAtom(manager, "_XSETTINGS_SETTINGS", False);
    XSetSelectionOwner(manager, selection, owner, CurrentTime);
    XSync(manager, False);
    std::atexit(closeDisplays);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!manager) return 0;
    // X requests carry at most a few hundred kilobytes; a settings block is far smaller.
    if (size > 65536) return 0;
    static const unsigned char none = 0;
    XChangeProperty(manager, owner, property, property, 8, PropModeReplace, size ? data : &none,
                    static_cast<int>(size));
    XSync(manager, False);
    const uint32 time = plat::doubleClickTime();
    if (time == 0 || time > 5000) {
        std::fprintf(stderr, "double-click time %u from the settings manager\n", time);
        std::abort();
    }
    return 0;
}
