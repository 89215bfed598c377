// Additional interpreters of the project window's named actions (menu items, key commands).
//
// The project window tries its own interpreter first; an action it does not handle goes to the
// process-wide list of `MProjectActionInterpreter`s, asked in registration order until one
// handles it. Components register interpreters in the list, which owns them from then on; the
// shut-down procedure "MProjectActionInterpreter" (level 50) deletes them. The program as shipped
// registers none, so the list answers "not handled". Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FObject;

class MProjectActionInterpreter {
public:
    virtual ~MProjectActionInterpreter() = default;
    // Nonzero when the action was handled.
    virtual int32 interpret(FObject* target, FObject* action, bool flag) = 0;
};

// Name and level of the shut-down procedure that deletes the registered interpreters.
inline constexpr const char8* kProjectActionInterpreterProcedure = "MProjectActionInterpreter";
inline constexpr int32 kProjectActionInterpreterLevel = 50;

// Appends interpreter (null is ignored); the list owns it from now on.
void registerProjectActionInterpreter(MProjectActionInterpreter* interpreter);
// The first nonzero answer of the interpreters in registration order; 0 when none handles the
// action or none is registered.
int32 interpretProjectAction(FObject* target, FObject* action, bool flag);
// Deletes every registered interpreter; true. The shut-down procedure runs this; nothing may use
// the list afterwards, except a test that registers anew.
bool deleteProjectActionInterpreters();
