// An editor's tool configuration: the input is the settings file "Defaults" as the program loads
// it at start, whose editor group keeps the tools' options and the selected tool under
// "Tool Configuration". Whatever it holds, the selected tool is one of the editor's tools and
// both viewers carry a copy of it, every option index is one of its tool's, and what the editor
// stores again restores the same tool and options in a fresh editor.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/toolconfigurationseeds.h"

#include <vector>

namespace {

// The selected index and every tool's option index.
std::vector<int32> toolStateOf(toolconfigurationseeds::Editor& editor) {
    std::vector<int32> state{editor.controller->getToolIndexValue()->getValue()};
    for (int32 i = 0; i < editor.unit->countTools(); ++i)
        state.push_back(editor.unit->getToolAt(i)->getOptionIndex());
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::loadDefaults(data, size);
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool->getDefaults(toolconfigurationseeds::kGroup, 0, false);
    CmObject* stored = group ? group->getObject(GEditController::kToolConfiguration, "FAttributes") : nullptr;
    if (!stored) return 0;

    toolconfigurationseeds::Editor editor;
    editor.controller->restoreToolConfiguration(*static_cast<FAttributes*>(stored));
    const int32 index = editor.controller->getToolIndexValue()->getValue();
    if (index < 0 || index >= toolconfigurationseeds::kToolCount)
        fuzz::fail("the selected tool is none of the editor's");
    GTool* current = editor.unit->getCurrentTool();
    if (current != editor.unit->getToolAt(index)) fuzz::fail("the units' tool is not the selected one");
    for (GViewer* viewer : editor.viewers) {
        GTool* own = viewer->getOwnTool();
        if (!own || own == current || !own->isA(current->getClassName()) ||
            own->getOptionIndex() != current->getOptionIndex())
            fuzz::fail("a viewer does not carry a copy of the selected tool");
    }
    for (int32 i = 0; i < editor.unit->countTools(); ++i) {
        GTool* tool = editor.unit->getToolAt(i);
        const int32 option = tool->getOptionIndex();
        if (option < -1 || option >= tool->countOptions() || (tool->countOptions() > 0 && option < 0))
            fuzz::fail("an option index outside its tool's options");
    }

    auto* written = new FAttributes;
    if (!editor.controller->storeToolConfiguration(*written)) fuzz::fail("the configuration is not stored");
    toolconfigurationseeds::Editor fresh;
    if (!fresh.controller->restoreToolConfiguration(*written))
        fuzz::fail("the stored configuration is refused");
    if (toolStateOf(fresh) != toolStateOf(editor)) fuzz::fail("the stored configuration does not read back");
    written->release();
    return 0;
}
