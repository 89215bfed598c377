// Settings files (`loadSettingsTree`): the input is the user's settings file "Fuzz" in a
// settings folder of its own; a tree that reads is saved through the atomic save and read back.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Fuzz.xml", data, size);
    auto* tree = new FAttributes;
    if (loadSettingsTree(u"Fuzz", "Settings", tree) && saveSettingsTree(u"Fuzz", "Settings", tree, false)) {
        auto* again = new FAttributes;
        loadSettingsTree(u"Fuzz", "Settings", again);
        again->release();
    }
    tree->release();
    return 0;
}
