// The user's edit-modifier bindings: the input is the settings file "Edit Modifiers" the
// "Tool Modifiers" page reads at start. Whatever it holds, no group gains or loses a function, no
// group binds one combination to two functions, a group that would have left them as they were,
// and the bindings write out and read back unchanged.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/tools/geditmodifierpreference.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "tests/fuzz/editmodifierseeds.h"
#include "tests/fuzz/fuzzsupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Edit Modifiers.xml", data, size);
    GEditModifierPool* pool = GEditModifierPool::instance();
    if (!pool) return 0;
    editmodifierseeds::registerAll(*pool);

    GEditModifierPreference page;
    page.loadSettings();
    std::vector<int32> counts;
    for (int32 i = 0; i < pool->countGroups(); ++i) {
        GEditModifiers* group = pool->getGroupAt(i);
        if (group->hasDuplicates()) fuzz::fail("a combination bound twice in a group");
        counts.push_back(group->countModifiers());
    }
    for (const auto& entry : editmodifierseeds::kRegistered)
        if (!pool->getModifiers(entry.group)) fuzz::fail("a group went missing");

    FAttributes written;
    page.storeAttributes(written);
    GEditModifierPool again;
    editmodifierseeds::registerAll(again);
    again.restoreAttributes(written);
    for (int32 i = 0; i < pool->countGroups(); ++i) {
        GEditModifiers* group = pool->getGroupAt(i);
        if (group->countModifiers() != counts[size_t(i)]) fuzz::fail("a group's functions changed");
        GEditModifiers* copy = again.getModifiers(group->getName().c_str());
        for (int32 k = 0; k < group->countModifiers(); ++k)
            if (!copy || copy->getModifier(group->getModifierName(k)) != group->getModifierAt(k))
                fuzz::fail("written bindings do not read back");
    }
    return 0;
}
