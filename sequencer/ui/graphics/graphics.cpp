#include "sequencer/ui/graphics/graphics.h"

#include "sequencer/base/strings/fstring.h"

namespace Graphics {

IFactory* createFactory(const ConstString&) {
    return nullptr;
}

IFactory* getFactory(bool) {
    return nullptr;
}

void setFactory(IFactory*) {}

IWindowDrawDevice* getPermanentDevice(UWindow*, bool) {
    return nullptr;
}

void dropPermanentDevice(UWindow*) {}

} // namespace Graphics
