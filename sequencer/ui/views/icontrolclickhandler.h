// `IControlClickHandler`: the interface a value's controller may offer to hear about clicks on the
// controls bound to its values (switches tell it when they are pressed by mouse or key). No class
// of the program implements it; components and plug-ins from outside may.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IValuePlug;

class IControlClickHandler : public FUnknown {
public:
    // {4D675C54-8A93-4D4C-A071-DF0584A61872}
    static constexpr TUID iid = makeTUID(0x4D675C54, 0x8A934D4C, 0xA071DF05, 0x84A61872);

    // A control bound to value was clicked while the modifier keys (1 Shift, 2 Alt, 4 Ctrl, 8 Meta)
    // were held.
    virtual void onControlClicked(IValuePlug* value, int32 modifiers) = 0;

protected:
    ~IControlClickHandler() = default;
};
