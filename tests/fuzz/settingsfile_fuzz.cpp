// Settings files (`loadSettingsTree`): the input is the user's settings file "Fuzz" in a
// settings folder of its own. Every entry the document names is asked for the way the
// program's readers ask (as an object, made by its class name and restored, and as numbers);
// a tree that reads is saved through the atomic save and read back.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Fuzz.xml", data, size);
    auto* tree = new FAttributes;
    if (loadSettingsTree(u"Fuzz", "Settings", tree)) {
        for (const std::string& name :
             fuzz::nameValuesIn(std::string(reinterpret_cast<const char*>(data), size))) {
            if (CmObject* object = tree->getObject(name.c_str())) object->release();
            int64 number = 0;
            tree->getInt(name.c_str(), number);
            double value = 0;
            tree->getFloat(name.c_str(), value);
            String text;
            tree->getString(name.c_str(), text);
        }
        if (saveSettingsTree(u"Fuzz", "Settings", tree, false)) {
            auto* again = new FAttributes;
            loadSettingsTree(u"Fuzz", "Settings", again);
            again->release();
        }
    }
    tree->release();
    return 0;
}
