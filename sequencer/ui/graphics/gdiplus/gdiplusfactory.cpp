#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"

namespace Graphics {

IFactory* createGdiPlusFactory() {
    return nullptr;
}

} // namespace Graphics
