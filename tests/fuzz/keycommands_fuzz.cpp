// The user's key commands: the input is the settings file "Key Commands" read at start. Whatever
// it holds, every key stays bound to at most one command, no macro becomes a step of itself, and
// the bindings write out again and read back the same.
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/keycommandchecks.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Key Commands.xml", data, size);
    GCommandManager manager;
    keycommandfuzz::fill(manager);
    manager.loadKeyCommandsFile();
    const std::vector<int32> bound = keycommandfuzz::checkedBindings(manager);
    FAttributes written;
    manager.storeAttributes(written);
    GCommandManager again;
    keycommandfuzz::fill(again);
    again.restoreAttributes(written);
    // Keys of commands not registered are pending, not bound: compare the registered ones.
    if (keycommandfuzz::bindingsOf(again) != bound) fuzz::fail("written key commands read back otherwise");
    return 0;
}
