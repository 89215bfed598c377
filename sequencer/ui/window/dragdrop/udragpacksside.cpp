// The window side of `IDragPacks`, installed while static data is initialised.
#include "sequencer/ui/window/core/idragpacks.h"

#include "sequencer/ui/window/dragdrop/udragpack.h"

class UDragPacksSide : public IDragPacks {
public:
    UDragPacksSide() { IDragPacks::install(this); }
    // Uninstalling at exit keeps `IDragPacks` from holding a pointer to a destroyed object.
    ~UDragPacksSide() { IDragPacks::install(nullptr); }

    UDragPack* asDragPack(FObject* object) override {
        // The name test guards the static cast: null or an object of another type answers null.
        return object && object->isTypeOf("UDragPack") ? static_cast<UDragPack*>(object) : nullptr;
    }
    FObject* getDragObject(UDragPack* pack, int32 index, const char8* className) override {
        return pack->getDragObject(index, className);
    }
};

namespace {
UDragPacksSide dragPacksSide;
} // namespace
