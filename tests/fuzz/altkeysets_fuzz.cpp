// The user's alternative key sets: the input is a set file in "Alt_Keycommands" of the settings
// folder, applied by "Toggle Alternate Key Commands". Whatever it holds, every key stays bound to
// at most one command, no macro becomes a step of itself, the set folder holds only files
// directly inside it, and the assignment stored as a set again reads back the same.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/standard/galternatekeysets.h"
#include "tests/fuzz/keycommandchecks.h"

#include <filesystem>
#include <string>
#include <vector>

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
    keycommandfuzz::fill(manager);
    GAlternateKeySets::loadNext(manager);
    const std::vector<int32> bound = keycommandfuzz::checkedBindings(manager);
    FAttributes written;
    manager.storeAttributes(written);
    FNPath file;
    if (!GAlternateKeySets::pathFor(String(u"Again"), file)) fuzz::fail("no set file for a plain name");
    if (!GAlternateKeySets::write(file, written)) fuzz::fail("a set could not be stored");
    GCommandManager again;
    keycommandfuzz::fill(again);
    if (!GAlternateKeySets::apply(again, file)) fuzz::fail("a stored set did not read");
    if (keycommandfuzz::bindingsOf(again) != bound) fuzz::fail("a stored set read back otherwise");
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(temp.nativeOf("config/Tolvane/Fuzz_64/Alt_Keycommands"), error))
        if (!entry.is_regular_file(error)) fuzz::fail("the set folder holds something else than files");
    return 0;
}
