// `IValueScale`: the plain unit of a value whose normalized position (0 to 1) stands for a
// quantity on another scale, such as a fader's level in decibels. Asked of a value by its
// interface id; values without one are linear in their normalized position.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IValueScale : public FUnknown {
public:
    // {4E1B7C52-9A3D-4F06-8B21-73D5C0E94A18}
    static constexpr TUID iid = makeTUID(0x4E1B7C52, 0x9A3D4F06, 0x8B2173D5, 0xC0E94A18);

    // The plain quantity of a normalized position, and the position of a plain quantity.
    virtual float toPlain(float normalized) = 0;
    virtual float toNormalized(float plain) = 0;

protected:
    ~IValueScale() = default;
};
