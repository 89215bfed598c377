/*
 * Loads a module's image resource through the graphics factory and keeps it as the bitmap's
 * back-end image; a failure at any step just ends the constructor early. The copy constructor
 * builds on the other bitmap and its resource reference and does not load again.
 */
#include "sequencer/ui/graphics/bitmaps/ubitmapresource.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/resources/moduleresources.h"

#include <cstdint>

CMOBJECT_REGISTER(UBitmapResource, UBitmap, 0)

namespace {

// The integer resource name of id: its low 16 bits in the pointer itself.
const char16* integerResourceName(int32 id) {
    // Higher bits are dropped by the cast: 65537 asks for resource 1.
    return reinterpret_cast<const char16*>(static_cast<uintptr_t>(static_cast<uint16>(id)));
}

} // namespace

UBitmapResource::UBitmapResource(int32 id, void* module) : resource(0, id, module) {
    Graphics::IFactory* factory = Graphics::getFactory(true);
    Graphics::IBitmapFactory* bitmaps = factory ? factory->getBitmapFactory() : nullptr;
    if (!bitmaps) return;
    const char16* name = resource.name ? resource.name : integerResourceName(resource.id);
    const void* owner = resource.module ? resource.module : ModuleResources::programModule();
    auto instance = reinterpret_cast<Graphics::HINSTANCE>(const_cast<void*>(owner));
    Graphics::IBitmap* image = bitmaps->loadResource(instance, name);
    if (!image) return;
    setNativeBitmap(image);
    // The bitmap holds its own reference by now, so the one from loadResource is given back.
    image->release();
}

UBitmapResource::UBitmapResource(const UBitmapResource& other) : UBitmap(other), resource(other.resource) {}
