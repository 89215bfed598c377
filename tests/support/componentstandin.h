// A creator that stands in for the component registry's entry of one category and name for the
// life of the object, then leaves the registry exactly as it found it. When the registry has an
// entry of that name (the one it would pick for a target of that class), the stand-in borrows
// that entry's creator and gives it back; otherwise it registers an entry of its own under a
// fresh class id and removes that entry, and no other, by its id. (Removing by class id alone
// would hit whichever compiled-in entry comes first: they share the null id.) Main thread only.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"

class ComponentStandIn {
public:
    ComponentStandIn(const char8* category, const char8* name, ComponentCreateFunction create) {
        FComponentRegistry& registry = FComponentRegistry::instance();
        borrowed = registry.findComponent(category, String(name));
        if (borrowed) {
            previous = borrowed->createFunction;
            borrowed->createFunction = create;
            return;
        }
        classID.generate();
        registered = registry.registerCompiledIn(category, name, FComponentDescription::kOneInstance, create,
                                                 &classID);
    }
    ~ComponentStandIn() {
        if (borrowed)
            borrowed->createFunction = previous;
        else if (registered)
            FComponentRegistry::instance().removeComponent(classID);
    }
    ComponentStandIn(const ComponentStandIn&) = delete;
    ComponentStandIn& operator=(const ComponentStandIn&) = delete;

    // The registry now makes the stand-in for that category and name.
    bool ok() const { return borrowed || registered; }

private:
    FComponentDescription* borrowed = nullptr;
    ComponentCreateFunction previous = nullptr;
    FUID classID;
    bool registered = false;
};
