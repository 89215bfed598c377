// The object descriptions that the string matcher (fstringmatcher.h) searches: an object with
// its searchable text and a second text. `IObjectDescription` is one entry and
// `IObjectDescriptionList` a list the caller fills; `FObjectDescription` and
// `FObjectDescriptionList` are this program's implementations, made by
// `createObjectDescriptionList`.
//
// Every object is reference counted and handed out through its interface: the creator returns
// one reference. A description holds a reference on its object. No locking: the UI thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

template <class T> class TArray;

// One object with its searchable text and a second text.
class IObjectDescription : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xEFBC3501, 0xF61F4C7B, 0xB1A518C4, 0x7BACC952);
    // No reference added.
    virtual FUnknown* getObject() = 0;
    virtual const char16* getText() = 0;
    virtual const char16* getInfo() = 0;

protected:
    ~IObjectDescription() = default;
};

// The descriptions a search runs over, in the caller's order.
class IObjectDescriptionList : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xCC440AC5, 0xF1DE450F, 0xAC421669, 0xB21DCC07);
    // Adds a reference to object; false when the entry could not be appended.
    virtual bool add(FUnknown* object, const char16* text, const char16* info) = 0;
    virtual void removeAll() = 0;
    virtual int32 count() = 0;
    // No reference added; null outside the range.
    virtual IObjectDescription* get(int32 index) = 0;

protected:
    ~IObjectDescriptionList() = default;
};

IObjectDescriptionList* createObjectDescriptionList();

class FObjectDescription : public FObject, public IObjectDescription {
public:
    FOBJECT_TYPE(FObjectDescription, FObject)

    FObjectDescription(FUnknown* object, const char16* text, const char16* info);
    ~FObjectDescription() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    FUnknown* getObject() override { return object; }
    const char16* getText() override { return text.text16(); }
    const char16* getInfo() override { return info.text16(); }

private:
    FUnknown* object;
    String text;
    String info;
};

class FObjectDescriptionList : public FObject, public IObjectDescriptionList {
public:
    FOBJECT_TYPE(FObjectDescriptionList, FObject)

    FObjectDescriptionList();
    ~FObjectDescriptionList() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    bool add(FUnknown* object, const char16* text, const char16* info) override;
    void removeAll() override;
    int32 count() override;
    IObjectDescription* get(int32 index) override;

private:
    TArray<FObjectDescription*>* entries;
};
