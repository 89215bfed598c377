// The process's main function, linked only into executables (never into a library that tests
// link whole): the crash guard first, the command line, the display, the application entry,
// then everything taken down in the reverse order. The entry's answer is the exit code.
#include "sequencer/win/applicationentry.h"
#include "sequencer/win/crash/fcrashhandler.h"
#include "sequencer/win/plat/commandline.h"
#include "sequencer/win/plat/eventloop.h"

#include <cstdio>

namespace {

// Takes the crash guard down also when an exception leaves the entry.
struct CrashGuardScope {
    CrashGuardScope() { new FCrashHandler; }
    ~CrashGuardScope() { FCrashHandler::uninstall(); }
    CrashGuardScope(const CrashGuardScope&) = delete;
    CrashGuardScope& operator=(const CrashGuardScope&) = delete;
};

} // namespace

int main(int argc, char** argv) {
    CrashGuardScope guard;
    plat::setCommandLine(argc, argv);
    // An empty name is $DISPLAY. Without a display there is nothing the program can show.
    if (!plat::open("")) {
        std::fputs("cannot open display\n", stderr);
        plat::close();
        return 1;
    }
    const int result = applicationEntry();
    plat::close();
    return result;
}
