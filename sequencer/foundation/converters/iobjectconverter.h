// Object converters: `IObjectConverter` teaches the program to turn one kind of object into an
// object of another named class (a "file" URL into a path, a path into a URL, ...), and
// `ObjectConverter` is the base class of every converter.
//
// Converters are registered at start-up by the code that knows the classes. Until the process-wide
// converter registry is there, they wait in the pending list below; the registry takes them, in
// registration order, when it is made. The list is locked, so any thread may add to it.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IObjectConverter : public FUnknown {
public:
    // {674F2C33-3D88-4CB1-846E-53421B17F64D}
    static constexpr TUID iid = makeTUID(0x674F2C33, 0x3D884CB1, 0x846E5342, 0x1B17F64D);

    // kResultOk: this converter turns object into an object of className; kResultFailed: the
    // object is known and must not be converted by anybody; anything else: not this converter.
    virtual tresult canConvert(FUnknown* object, const char8* className) = 0;
    // A new object of className (the caller owns the reference), or null.
    virtual FUnknown* convert(FUnknown* object, const char8* className) = 0;

protected:
    ~IObjectConverter() = default;
};

class ObjectConverter : public CmObject, public IObjectConverter {
public:
    CMOBJECT_CLASS(ObjectConverter, CmObject)

    // Answers the id of `IObjectConverter` with this converter.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Nothing here: the derived class decides.
    tresult canConvert(FUnknown* object, const char8* className) override;
    FUnknown* convert(FUnknown* object, const char8* className) override;

    // Keeps a reference to the converter until the registry takes it; null is ignored.
    static void addPendingConverter(IObjectConverter* converter);
    // Hands each waiting converter, with its reference, to take in registration order and empties
    // the list.
    using TakeConverter = void (*)(void* context, IObjectConverter* converter);
    static void takePendingConverters(TakeConverter take, void* context);
    static int32 countPendingConverters();
};
