// `MsResource`: names one resource of a module (by kind and by name or numeric id) and reads it:
// its size, or a read-only stream over the bytes in place. The skin, translation and category-
// tree loaders and the bitmap resources make these descriptors on the stack.
//
// Plain object owned by its creator; the name is not copied and must outlive the descriptor.
// Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/win/resources/moduleresources.h"

class FMemoryStream;

class MsResource {
public:
    enum Kind : int16 { kBitmap = 0, kCursor = 1, kData = 2 };

    // A null module means the program's own module. A numeric id counts with its low 16 bits.
    MsResource(int16 kind, int32 id, HInstance module);
    MsResource(int16 kind, const char16* name, HInstance module);
    virtual ~MsResource() = default;

    // A cursor resource as a cursor of the display (a plat::HCursor, alive until the display
    // closes; the same resource gives the same cursor). 0 for other kinds, a missing
    // resource, data that is no cursor file, or without a display.
    uint32 loadCursor();
    // The size in bytes, looked up once and cached; 0 when the resource is not found.
    int32 getSize();
    // A new stream (one reference, released by the caller) that reads the bytes in place; it
    // refuses every write, since the bytes are the module's read-only data. Null when the
    // resource is not found.
    FMemoryStream* openStream();

    int16 kind;
    int32 id;
    const char16* name;
    HInstance module;
    int32 size = 0;

private:
    const ModuleResourceEntry* findEntry() const;
};
