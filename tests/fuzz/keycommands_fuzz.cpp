// The user's key commands: the input is the settings file "Key Commands" read at start. Whatever
// it holds, every key stays bound to at most one command, no macro becomes a step of itself, and
// the bindings write out again and read back the same.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "tests/fuzz/fuzzsupport.h"

#include <set>
#include <vector>

namespace {

const GCommandRow kRows[] = {
    {"File", "Save", 'S', 0, 4, nullptr, nullptr},
    {"File", "Open", 'O', 0, 4, nullptr, nullptr},
    {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
    {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
    {"Quantize Category", "Quantize", 'Q', 0, 0, nullptr, "MIDI"},
};

std::vector<int32> bindingsOf(const GCommandManager& manager) {
    std::vector<int32> packed;
    for (int32 i = 0; i < manager.keyCommands.count(); ++i)
        packed.push_back(static_cast<GKeyCommand*>(manager.keyCommands.at(i))->getPackedKey());
    return packed;
}

void checkMacros(const GCommandManager& manager) {
    GCommandCategory* macros = manager.findCategory(GCommandManager::kMacroCategory);
    if (!macros) return;
    for (int32 i = 0; i < macros->countCommands(); ++i) {
        GCommand* command = macros->getCommand(i);
        if (!command->isTypeOf("GMacroCommand")) continue;
        auto* macro = static_cast<GMacroCommand*>(command);
        for (int32 s = 0; s < macro->countSteps(); ++s)
            if (macro->wouldContainItself(macro->getStep(s))) fuzz::fail("a macro runs itself");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Key Commands.xml", data, size);
    GCommandManager manager;
    manager.registerCommands(kRows, 5);
    manager.setMacrosEnabled(true);
    manager.loadKeyCommandsFile();
    const std::vector<int32> bound = bindingsOf(manager);
    if (std::set<int32>(bound.begin(), bound.end()).size() != bound.size()) fuzz::fail("a key bound twice");
    checkMacros(manager);
    FAttributes written;
    manager.storeAttributes(written);
    GCommandManager again;
    again.registerCommands(kRows, 5);
    again.setMacrosEnabled(true);
    again.restoreAttributes(written);
    // Keys of commands not registered are pending, not bound: compare the registered ones.
    if (bindingsOf(again) != bound) fuzz::fail("written key commands read back otherwise");
    return 0;
}
