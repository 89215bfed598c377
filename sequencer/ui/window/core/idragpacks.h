// `IDragPacks`: the drag packs (`UDragPack`, one drag with its items) as the layers below the
// window system see them, without the pack's header: an object taken as a pack, and a pack's
// items. The window side installs it while static data is initialised; without the window side
// (headless) `instance` answers null, and no drag pack exists either. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FObject;
class UDragPack;

class IDragPacks {
public:
    // The installed window side, or null.
    static IDragPacks* instance() { return installed; }
    // The window side installs itself; null takes it away. Not owned.
    static void install(IDragPacks* packs) { installed = packs; }

    // The object as the drag pack it is, or null when it is none.
    virtual UDragPack* asDragPack(FObject* object) = 0;
    // The pack's item at index, of the class when one is named; no reference added; null.
    virtual FObject* getDragObject(UDragPack* pack, int32 index, const char8* className) = 0;

protected:
    ~IDragPacks() = default;

private:
    static inline IDragPacks* installed = nullptr;
};
