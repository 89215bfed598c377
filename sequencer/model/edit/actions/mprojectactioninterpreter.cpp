#include "sequencer/model/edit/actions/mprojectactioninterpreter.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/onetimeprocedure.h"

namespace {

// Built on first use, so registrations made during static initialisation find it; never freed,
// so a registration from another file's static data after shut-down still finds a list.
TArray<MProjectActionInterpreter*>& projectActionInterpreters() {
    static auto* list = new TArray<MProjectActionInterpreter*>(0, 10);
    return *list;
}

const OneTimeProcedure projectActionInterpreterShutDown(false, &deleteProjectActionInterpreters,
                                                        kProjectActionInterpreterProcedure,
                                                        kProjectActionInterpreterLevel);

} // namespace

void registerProjectActionInterpreter(MProjectActionInterpreter* interpreter) {
    if (!interpreter) return;
    if (!projectActionInterpreters().add(interpreter)) delete interpreter;
}

int32 interpretProjectAction(FObject* target, FObject* action, bool flag) {
    TArray<MProjectActionInterpreter*>& list = projectActionInterpreters();
    for (int32 i = 0; i < list.total(); i++)
        if (const int32 handled = list.at(i)->interpret(target, action, flag)) return handled;
    return 0;
}

bool deleteProjectActionInterpreters() {
    TArray<MProjectActionInterpreter*>& list = projectActionInterpreters();
    for (int32 i = 0; i < list.total(); i++) delete list.at(i);
    // Emptied, so a second run (or a later interpretation) touches no deleted interpreter.
    list.removeAll();
    return true;
}
