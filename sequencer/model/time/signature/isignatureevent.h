// `ISignatureEvent`, what each time-signature event offers besides its event interfaces: its
// numerator and denominator, and the one way to set both.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ISignatureEvent : public FUnknown {
public:
    // {6E0B5C29-8A41-4F37-B2D5-93C1E47A0F18}
    static constexpr TUID iid = makeTUID(0x6E0B5C29, 0x8A414F37, 0xB2D593C1, 0xE47A0F18);

    virtual int16 getNumerator() = 0;
    virtual int16 getDenominator() = 0;
    // Sets both numbers. Without a target (an `MCommandTarget`), or with one that only executes,
    // the numbers are set at once and the node is told. Otherwise an `MTimeSignatureCommand` for
    // the node that context gives (an `MContext` or the signature node itself) goes to the
    // target; kInvalidArgument, nothing changed, when context gives no signature node.
    // kResultOk otherwise.
    virtual tresult setSignature(FUnknown* context, int16 numerator, int16 denominator, FUnknown* target) = 0;

protected:
    ~ISignatureEvent() = default;
};
