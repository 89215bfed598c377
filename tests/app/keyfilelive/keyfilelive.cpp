// The live program with the user's key-command file switched on, for the window cases that follow
// key bindings across a restart: the live product itself always uses its built-in keys (it
// neither reads nor writes "Key Commands"), the sequencer application underneath reads the file
// after the defaults and writes it when it ends. Everything else is the live program's own main
// function and entry: the crash guard, the command line, the display, the application's run.
// With the first argument "--macros" the command manager keeps macros, which the live start-up
// turns off, so that the window cases reach the key-command editor's macro pane.
#include "tests/app/keyfilelive/keyfilelive.h"
#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/win/crash/fcrashhandler.h"
#include "sequencer/win/plat/commandline.h"
#include "sequencer/win/plat/eventloop.h"

#include <cstdio>
#include <cstring>

namespace {

bool macrosWanted = false;

// Runs after the live start-up has turned macros off (its own step, before the procedures of
// level 1 and up) and after the commands are registered.
bool setUpCommands() {
    if (GCommandManager* commands = GCommandManager::instance())
        if (macrosWanted) commands->setMacrosEnabled(true);
    return true;
}

const OneTimeProcedure commandsProcedure(true, &setUpCommands, "KeyFileLiveCommands", 60);

} // namespace

int main(int argc, char** argv) {
    new FCrashHandler;
    // The switch is this program's own: the command line the application reads never holds it.
    if (argc > 1 && std::strcmp(argv[1], keyfilelive::kMacrosSwitch) == 0) {
        macrosWanted = true;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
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
