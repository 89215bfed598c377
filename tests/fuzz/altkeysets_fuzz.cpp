// The user's alternative key sets: the input is a set file in "Alt_Keycommands" of the settings
// folder, applied by "Toggle Alternate Key Commands". Whatever it holds, every key stays bound to
// at most one command, no macro becomes a step of itself, the set folder holds only files
// directly inside it, and the assignment stored as a set again reads back the same.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/standard/galternatekeysets.h"
#include "tests/fuzz/fuzzsupport.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const GCommandRow kSetRows[] = {
    {"File", "Save", 'S', 0, 4, nullptr, nullptr},
    {"File", "Open", 'O', 0, 4, nullptr, nullptr},
    {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
    {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
    {"Quantize Category", "Quantize", 'Q', 0, 0, nullptr, "MIDI"},
};

std::vector<int32> setBindingsOf(const GCommandManager& manager) {
    std::vector<int32> packed;
    for (int32 i = 0; i < manager.keyCommands.count(); ++i)
        packed.push_back(static_cast<GKeyCommand*>(manager.keyCommands.at(i))->getPackedKey());
    return packed;
}

void checkSetMacros(const GCommandManager& manager) {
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

void fillSetManager(GCommandManager& manager) {
    manager.registerCommands(kSetRows, 5);
    manager.setMacrosEnabled(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    TempFolder& temp = fuzz::folder();
    for (const char* part :
         {"config", "config/Tolvane", "config/Tolvane/Fuzz_64", "config/Tolvane/Fuzz_64/Alt_Keycommands"})
        temp.makeFolder(part);
    temp.writeFile("config/Tolvane/Fuzz_64/Alt_Keycommands/Input.xml",
                   std::string(reinterpret_cast<const char*>(data), size));
    GAlternateKeySets::setCyclingIndex(0);
    GCommandManager manager;
    fillSetManager(manager);
    GAlternateKeySets::loadNext(manager);
    const std::vector<int32> bound = setBindingsOf(manager);
    if (std::set<int32>(bound.begin(), bound.end()).size() != bound.size()) fuzz::fail("a key bound twice");
    checkSetMacros(manager);
    FAttributes written;
    manager.storeAttributes(written);
    FNPath file;
    if (!GAlternateKeySets::pathFor(String(u"Again"), file)) fuzz::fail("no set file for a plain name");
    if (!GAlternateKeySets::write(file, written)) fuzz::fail("a set could not be stored");
    GCommandManager again;
    fillSetManager(again);
    if (!GAlternateKeySets::apply(again, file)) fuzz::fail("a stored set did not read");
    if (setBindingsOf(again) != bound) fuzz::fail("a stored set read back otherwise");
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(temp.nativeOf("config/Tolvane/Fuzz_64/Alt_Keycommands"), error))
        if (!entry.is_regular_file(error)) fuzz::fail("the set folder holds something else than files");
    return 0;
}
