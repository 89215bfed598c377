// `IParamValueConverter`: turns a value of an older parameter (automation of old projects) into
// the normalized value of the parameter that replaces it. Reference-counted; the mapper that
// hands one out gives the caller its reference. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"

class IParamValueConverter : public FUnknown {
public:
    // {9ECDE989-C636-4ACD-9BA5-A98004825FCA}
    static constexpr TUID iid = makeTUID(0x9ECDE989, 0xC6364ACD, 0x9BA5A980, 0x04825FCA);

    // The converted value; with step, also the normalized size of one step at that point.
    virtual double convert(double value, double* step) = 0;

protected:
    ~IParamValueConverter() = default;
};
