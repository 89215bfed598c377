// `StubFilter`: the object side of a bitmap filter for tests that put their own filters in the
// filter factory: a counted `FObject` that answers `IBitmapFilter`, has no parameters and
// refuses every parameter. Tests override the parameter operations they watch. Main (test)
// thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"

class StubFilter : public FObject, public IBitmapFilter {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IBitmapFilter::iid) {
            addRef();
            *obj = static_cast<IBitmapFilter*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 getParameterCount(int32) override { return 0; }
    const char8* getParameterName(int32, int32) override { return nullptr; }
    int32 getParameterType(int32, int32) override { return kFilterParamNone; }
    tresult setParameter(const char8*, const FTaggedValue&) override { return ::kInvalidArgument; }
    tresult getParameter(const char8*, FTaggedValue&, int32) override { return ::kInvalidArgument; }
};
