// `IComponentClassListener`: hears about each plug-in class the component registry restores from
// the module cache or registers from a newly scanned module. Listeners are added with
// `FComponentRegistry::addClassListener` and are not owned by the registry; main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FDefaults;
class FModule;
struct ClassInfoWide;

// Hears about each plug-in class the registry adds; not owned by the registry.
class IComponentClassListener {
public:
    virtual ~IComponentClassListener() = default;
    virtual void classRestored(FModule* module, const ClassInfoWide& info, int32 index,
                               FDefaults* cacheEntry) = 0;
    virtual void classRegistered(FModule* module, const ClassInfoWide& info, int32 index,
                                 FDefaults* cacheEntry) = 0;
};
