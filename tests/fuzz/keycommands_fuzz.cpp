// The user's key commands: the input is the settings file "Key Commands" read at start. Whatever
// it holds, every key stays bound to at most one command and the bindings write out again.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "tests/fuzz/fuzzsupport.h"

#include <vector>

namespace {

const GCommandRow kRows[] = {
    {"File", "Save", 'S', 0, 4, nullptr, nullptr},
    {"File", "Open", 'O', 0, 4, nullptr, nullptr},
    {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
    {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
};
const char* const kCommands[][2] = {{"File", "Save"}, {"File", "Open"}, {"Transport", "Record"}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Key Commands.xml", data, size);
    GCommandManager manager;
    manager.registerCommands(kRows, 4);
    manager.setKeyCommandsFileEnabled(true);
    manager.restoreKeyCommands();
    std::vector<UKeyCode> all;
    for (const auto& command : kCommands) manager.getKeyCommands(command[0], command[1], all);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (UKeyCode::isEqual(all[i], all[k])) fuzz::fail("a key bound to two commands");
    FAttributes written;
    manager.storeKeyCommands(written);
    GCommandManager again;
    again.registerCommands(kRows, 4);
    if (!again.restoreKeyCommands(written)) fuzz::fail("written key commands do not read back");
    return 0;
}
