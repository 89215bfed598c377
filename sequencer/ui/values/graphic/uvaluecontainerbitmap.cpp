// `UValueContainer::addBitmapValue`, defined beside the bitmap value it makes: the container is
// window-free, the bitmap value holds a bitmap of the drawing and builds with the window side.
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/graphic/ubitmapvalue.h"

UBitmapValue* UValueContainer::addBitmapValue(CmObject* controller, int32 tag, const char8* name) {
    return static_cast<UBitmapValue*>(addValue(new UBitmapValue, controller, tag, name));
}
