// `PluxCtrlCompressor`: the built-in channel compressor. It publishes "bypass" (tag 4102); a
// channel makes it bypassed. Its further controls come with its DSP; until then, and without an
// effect operator, the chain passes audio unchanged.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/processors/pluxctrlprocessor.h"

class PluxCtrlCompressor : public PluxCtrlProcessor {
public:
    CMOBJECT_CLASS(PluxCtrlCompressor, PluxCtrlProcessor)

    enum Tag : int32 { kTagBypass = 4102 };

    PluxCtrlCompressor();
    // Parameters; no operator.
    PluxCtrlCompressor(const PluxCtrlCompressor& other);
    ~PluxCtrlCompressor() override;

    CmObject* clone() const override { return new PluxCtrlCompressor(*this); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;

private:
    UValue* bypass;
};
