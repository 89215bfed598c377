// The resources built into each module (the program, or a plug-in module): data files that
// `seq_add_resources` assembles into the module's read-only data, listed in one table per
// module. Each module is named by its `__dso_handle`, which is unique per loaded module.
//
// A module's generated source registers its table while static data is initialised and
// removes it when the module unloads. Lookups may come from any thread; the registry is guarded
// by a lock. The data itself is read-only and lives as long as the module.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// A module handle: the address of a module's `__dso_handle`.
using HInstance = const void*;

struct ModuleResourceEntry {
    int16 kind;         // 0 bitmap, 1 cursor, 2 raw data
    int32 id;           // numeric id, or -1 when named
    const char8* name;  // the name (ASCII), or null for a numeric id
    const uint8* begin; // the bytes, followed by one 0 byte that is not counted
    const uint8* end;
};

// Registers a module's table for its lifetime (a static object of the generated source).
class ModuleResources {
public:
    ModuleResources(HInstance module, const ModuleResourceEntry* entries, int32 count);
    ~ModuleResources();
    ModuleResources(const ModuleResources&) = delete;
    ModuleResources& operator=(const ModuleResources&) = delete;

    // The entry of kind (0, 1, or any other value for raw data) with the numeric id or, when
    // name is not null, with that name (compared ignoring ASCII case, as resource names are);
    // null when the module or the resource is unknown.
    static const ModuleResourceEntry* find(HInstance module, int16 kind, int32 id, const char16* name);

    // The program's own module: the one this code is linked into.
    static HInstance programModule();

private:
    HInstance module;
};
