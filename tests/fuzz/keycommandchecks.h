// What the key-command harnesses share: the commands their manager registers and the checks that
// hold whatever a key-command file or an alternative set holds (every key bound to at most one
// command, no macro a step of itself), with the registered bindings to compare after a round trip.
#pragma once

#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "tests/fuzz/fuzzsupport.h"

#include <set>
#include <vector>

namespace keycommandfuzz {

inline const GCommandRow kRows[] = {
    {"File", "Save", 'S', 0, 4, nullptr, nullptr},
    {"File", "Open", 'O', 0, 4, nullptr, nullptr},
    {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
    {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
    {"Quantize Category", "Quantize", 'Q', 0, 0, nullptr, "MIDI"},
};

// Registers the harnesses' commands with macros on.
inline void fill(GCommandManager& manager) {
    manager.registerCommands(kRows, 5);
    manager.setMacrosEnabled(true);
}

inline std::vector<int32> bindingsOf(const GCommandManager& manager) {
    std::vector<int32> packed;
    for (int32 i = 0; i < manager.keyCommands.count(); ++i)
        packed.push_back(static_cast<GKeyCommand*>(manager.keyCommands.at(i))->getPackedKey());
    return packed;
}

// Fails when a key is bound twice or a macro would run itself; the bindings otherwise.
inline std::vector<int32> checkedBindings(const GCommandManager& manager) {
    const std::vector<int32> bound = bindingsOf(manager);
    if (std::set<int32>(bound.begin(), bound.end()).size() != bound.size()) fuzz::fail("a key bound twice");
    if (GCommandCategory* macros = manager.findCategory(GCommandManager::kMacroCategory)) {
        for (int32 i = 0; i < macros->countCommands(); ++i) {
            GCommand* command = macros->getCommand(i);
            if (!command->isTypeOf("GMacroCommand")) continue;
            auto* macro = static_cast<GMacroCommand*>(command);
            for (int32 s = 0; s < macro->countSteps(); ++s)
                if (macro->wouldContainItself(macro->getStep(s))) fuzz::fail("a macro runs itself");
        }
    }
    return bound;
}

} // namespace keycommandfuzz
