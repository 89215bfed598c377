// Pixel effects on bitmaps are filter objects made by name: `IBitmapFilter` takes a source bitmap
// and named, typed parameters and renders a new back-end bitmap; `IBitmapFilterFactory` makes
// them from a registry of names and creator functions.
//
// `BitmapFilterFactory` is that registry. Each back-end factory makes one on the first request
// (`Graphics::IFactory::getBitmapFilterFactory`) and keeps it for its lifetime; the filter factory
// keeps its context (the back-end factory) without a reference, since the back-end factory owns
// it. Names compare case-sensitively and keep registration order. Main thread only; no locks.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FTaggedValue;

// Direction argument of the parameter queries: 0 the input parameters, any other value the output
// parameters (of which there is one, "Bitmap").
enum FilterDirection : int32 { kFilterInput = 0, kFilterOutput = 1 };

// Kind of a filter parameter, as `IBitmapFilter::getParameterType` answers it.
enum FilterParamType : int32 {
    kFilterParamFloat = 0,
    kFilterParamInt = 1,
    kFilterParamBitmap = 2, // an object parameter that is not a vector
    kFilterParamVector = 3,
    kFilterParamNone = 0xFFFF // no such parameter
};

// One filter: input parameters, then the rendered output read as the output parameter "Bitmap".
class IBitmapFilter : public FUnknown {
public:
    // The source bitmap's input parameter and the rendered output's parameter.
    static constexpr const char8* kBitmap = "Bitmap";

    // {131FFEDB-8912-478B-A988-A90878950DCD}
    static constexpr TUID iid = makeTUID(0x131FFEDB, 0x8912478B, 0xA988A908, 0x78950DCD);

    // 1 for the output direction, else the number of input parameters.
    virtual int32 getParameterCount(int32 direction) = 0;
    // Output: "Bitmap" for index 0, else null. Input: the name at index, "" out of range.
    virtual const char8* getParameterName(int32 index, int32 direction) = 0;
    // A `FilterParamType`.
    virtual int32 getParameterType(int32 index, int32 direction) = 0;
    // 0, or 0x80070057 for an unknown name, another value kind or an object of the wrong kind.
    virtual tresult setParameter(const char8* name, const FTaggedValue& value) = 0;
    // 0; 0x80070057 for an unknown name; 0x80004005 when the output cannot be rendered.
    virtual tresult getParameter(const char8* name, FTaggedValue& out, int32 direction) = 0;

protected:
    ~IBitmapFilter() = default;
};

// Makes the filter of name with one reference for the caller, or null. context is the filter
// factory's context (the back-end factory).
using FilterCreator = IBitmapFilter* (*)(const char8* name, FUnknown* context);

class IBitmapFilterFactory : public FUnknown {
public:
    // {EC8E9B13-45FD-4C56-87B4-7076D82F0F05}
    static constexpr TUID iid = makeTUID(0xEC8E9B13, 0x45FD4C56, 0x87B47076, 0xD82F0F05);

    // A new filter (one reference), or null when the name is unknown or has no creator.
    virtual IBitmapFilter* createFilter(const char8* name) = 0;
    virtual int32 getFilterCount() = 0;
    // The name of the entry at index in registration order; null out of range.
    virtual const char8* getFilterName(int32 index) = 0;
    // 0 when appended; 1 when the name is registered already (the first creator stays).
    virtual tresult registerFilter(FilterCreator creator, const char8* name) = 0;
    // 0 when the first entry of that name was removed, 1 when there is none.
    virtual tresult unregisterFilter(const char8* name) = 0;

protected:
    ~IBitmapFilterFactory() = default;
};

class BitmapFilterFactory : public FObject, public IBitmapFilterFactory {
public:
    FOBJECT_TYPE(BitmapFilterFactory, FObject)

    // Registers the built-in filters under their names; context is kept without a reference.
    explicit BitmapFilterFactory(FUnknown* context);
    ~BitmapFilterFactory() override;
    BitmapFilterFactory(const BitmapFilterFactory&) = delete;
    BitmapFilterFactory& operator=(const BitmapFilterFactory&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    IBitmapFilter* createFilter(const char8* name) override;
    int32 getFilterCount() override;
    const char8* getFilterName(int32 index) override;
    tresult registerFilter(FilterCreator creator, const char8* name) override;
    tresult unregisterFilter(const char8* name) override;

    FUnknown* getContext() const { return context; }

    // The creator of the built-in filters, registered under each of their names.
    static IBitmapFilter* createBuiltinFilter(const char8* name, FUnknown* context);

private:
    struct Registry;

    Registry* registry;
    FUnknown* context;
};
