// A windowed child program for the window-finder tests: maps one top-level window on the
// display named by its argument, names its own process id on it (_NET_WM_PID) and runs until it
// is ended. A .cc file, so that the test glob leaves it out.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    Display* display = XOpenDisplay(argv[1]);
    if (!display) return 101;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 200, 120, 0, 0, 0xffffff);
    XStoreName(display, window, "window helper");
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
