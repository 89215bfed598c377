// What the GDI and GDI+ factories answer alike: their two interfaces, and the bitmap filter
// factory each makes on first use with itself as the filters' context.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

namespace Graphics {

// The answer for IFactory and IDeviceFactory (a reference taken), the object's own answer for
// any other id.
tresult queryFactoryInterface(FObject* object, IFactory* factory, IDeviceFactory* devices, const TUID& id,
                              void** obj);

// The filter factory held, made first when there is none (held then keeps its one reference);
// null without memory, so that a later call tries again.
FUnknown* heldFilterFactory(FUnknown*& held, IFactory* context);

} // namespace Graphics
