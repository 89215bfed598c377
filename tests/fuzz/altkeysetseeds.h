// Seeds of the alternative key sets harness (altkeysets_fuzz.cpp), written with the sets' own
// writer: a whole assignment with keys, a command with two keys and a macro, and a partial set of
// two commands of one category with the macro they name, as a storage-filtered store writes it.
// Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/standard/galternatekeysets.h"

#include <string>
#include <vector>

namespace altkeysetseeds {

using SeedWriter = void (*)(const std::string& harness, const std::string& name, const std::string& bytes);

inline void write(SeedWriter seed) {
    GCommandManager manager;
    const GCommandRow rows[] = {
        {"File", "Save", 'S', 0, 4, nullptr, nullptr},
        {"File", "Open", 'O', 0, 4, nullptr, nullptr},
        {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
        {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
    };
    manager.registerCommands(rows, 4);
    manager.setMacrosEnabled(true);
    if (GMacroCommand* macro = manager.addMacro("Save And Record", u"Save And Record")) {
        macro->appendCommand(manager.findCommand("File", "Save"));
        macro->appendCommand(manager.findCommand("Transport", "Record"));
    }
    std::string bytes;
    {
        FAttributes whole;
        if (manager.storeAttributes(whole) && GAlternateKeySets::format(whole, bytes))
            seed("altkeysets", "whole", bytes);
    }
    {
        FAttributes partial;
        auto* category = new FAttributes;
        category->setString8(GCommandManager::kNameMember, "File");
        for (const char8* name : {"Save", "Open"}) {
            auto* item = new FAttributes;
            if (GCommand* command = manager.findCommand("File", name))
                manager.storeCommandKeys(*command, *item);
            category->addToSubList(GCommandManager::kCommandsMember, item);
        }
        partial.addToSubList(GCommandManager::kCategoriesMember, category);
        std::vector<GCommand*> macros;
        if (GCommand* macro = manager.findCommand(GCommandManager::kMacroCategory, "Save And Record"))
            macros.push_back(macro);
        manager.storeMacros(partial, &macros);
        if (GAlternateKeySets::format(partial, bytes)) seed("altkeysets", "filtered", bytes);
    }
}

} // namespace altkeysetseeds
