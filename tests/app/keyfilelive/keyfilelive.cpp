// The live program with the user's key-command file switched on, for the window cases that follow
// key bindings across a restart: the live product itself always uses its built-in keys (it
// neither reads nor writes "Key Commands"), the sequencer application underneath reads the file
// after the defaults and writes it when it ends. Everything else is the live program's own main
// function and entry: the crash guard, the command line, the display, the application's run.
#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/win/crash/fcrashhandler.h"
#include "sequencer/win/plat/commandline.h"
#include "sequencer/win/plat/eventloop.h"

#include <cstdio>

int main(int argc, char** argv) {
    new FCrashHandler;
    plat::setCommandLine(argc, argv);
    if (!plat::open("")) {
        std::fputs("cannot open display\n", stderr);
        plat::close();
        FCrashHandler::uninstall();
        return 1;
    }
    PSequencerApplication::setSettingsName();
    auto* application = new PMarrickLiveApplication;
    // The live switches turned the file off in the constructor; the start-up reads it from here on.
    if (GCommandManager* commands = GCommandManager::instance()) commands->setUsesDefaultsHooks(true);
    application->run();
    PMarrickLiveApplication::releaseAfterRun(application);
    plat::close();
    FCrashHandler::uninstall();
    return 0;
}
