// What the command manager binds, in the forms tests compare: the keys of a command in binding
// order, their packed values, and the registered command a stroke runs.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <vector>

inline std::vector<UKeyCode> boundKeys(const GCommandManager& manager, const char8* category,
                                       const char8* name) {
    std::vector<UKeyCode> keys;
    CmLinkedList found;
    manager.findKeys(category, name, found);
    for (const CmLink* link = found.getHead(); link; link = link->next)
        keys.push_back(static_cast<GKeyCommand*>(link->object)->getKey());
    return keys;
}

inline int32 countBoundKeys(const GCommandManager& manager, const char8* category, const char8* name) {
    return static_cast<int32>(boundKeys(manager, category, name).size());
}

// The packed values of the normalized keys, in binding order.
inline std::vector<int32> boundPackedKeys(const GCommandManager& manager, const char8* category,
                                          const char8* name) {
    std::vector<int32> packed;
    for (const UKeyCode& key : boundKeys(manager, category, name))
        packed.push_back(GKeyCommand::packKey(key));
    return packed;
}

// The registered command the stroke is bound to, or null.
inline GCommand* commandForKey(const GCommandManager& manager, const UKeyCode& key) {
    GKeyCommand* entry = manager.findKeyCommand(key);
    return entry ? manager.findCommand(entry->getCategory().text8(), entry->getName().text8()) : nullptr;
}
