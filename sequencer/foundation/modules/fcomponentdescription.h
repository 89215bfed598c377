// `FComponentDescription`, what the component registry knows of one creatable component: its
// category, name, class id, cardinality and module, and how to create it; and
// `FCompiledInComponentDescription`, the description of a class compiled into the program that is
// created with user data.
//
// The registry (fcomponentregistry.h) owns every description once and gives them out borrowed.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"

class FComponentDescription;
class FPath;

// Creates an instance (one reference) for a target object, which may be null.
using ComponentCreateFunction = FUnknown* (*)(FObject* target, FComponentDescription* description);
using ComponentCreateWithDataFunction = FUnknown* (*)(void* userData);

class FComponentDescription : public CmObject {
public:
    CMOBJECT_CLASS(FComponentDescription, CmObject)

    enum : int32 { kOneInstance = 1, kManyInstances = 0x7FFFFFFF };

    FComponentDescription();
    FComponentDescription(const char8* category, const char16* name, int32 cardinality,
                          ComponentCreateFunction create, const FUID* cid);
    FComponentDescription(const FComponentDescription& other) = default;
    ~FComponentDescription() override;

    // By category, then by name, both case-sensitive.
    int32 compare(const CmObject* other) const override;
    // A complete copy with one reference, or null when memory cannot be had.
    CmObject* clone() const override;

    // Replaces the name with the 8-bit (Windows-1252) text; null gives an empty name.
    void setName(const char8* text);

    virtual const String& getName() const { return name; }
    virtual void setSubCategories(const char8* text);
    virtual const String& getCategory() const { return category; }
    virtual const FUID& getClassID() const { return classID; }
    virtual int32 getCardinality() const { return cardinality; }
    // The product's own vendor, web address and e-mail for compiled-in components.
    virtual String getVendor() const;
    virtual String getURL() const;
    virtual String getEmail() const;
    // The program file's name and path for compiled-in components; the path is borrowed.
    virtual String getModuleName() const;
    virtual const FPath* getModulePath() const;
    // One reference for the caller, or null.
    virtual FUnknown* createInstance(FObject* target);
    virtual FUnknown* createInstanceEx(bool wrap);

    // The product's vendor, web address and e-mail, from the product configuration.
    static void setProductInfo(const char16* vendor, const char16* url, const char16* email);
    // The program file's name (the last part of /proc/self/exe).
    static const String& programFileName();

    // Numbers are given out on first request, from 1.
    int32 getNumber();
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }
    // The name in 8-bit form, kept for the registry interface.
    const char8* getName8() const;

    int32 classFlags = 0;
    String subCategories;
    String version;
    String sdkVersion;
    // The module's folder relative to the scanned folder; empty for compiled-in components.
    String subFolder;
    ComponentCreateFunction createFunction = nullptr;
    int32 cardinality = kOneInstance;
    String name;
    String category;
    FUID classID;
    int32 number = -1;
    bool active = true;

private:
    mutable String name8;
};

class FCompiledInComponentDescription : public FComponentDescription {
public:
    CMOBJECT_CLASS(FCompiledInComponentDescription, FComponentDescription)

    FCompiledInComponentDescription() = default;
    FCompiledInComponentDescription(const char8* category, const char16* name, int32 cardinality,
                                    const FUID* cid, ComponentCreateWithDataFunction create, void* userData);

    // The description part, then the same create function and user data.
    CmObject* clone() const override;

    // Wrapped in a holder without module.
    FUnknown* createInstance(FObject* target) override;
    // wrap false: the object itself; wrap true: the holder of `createInstance`.
    FUnknown* createInstanceEx(bool wrap) override;

    ComponentCreateWithDataFunction createFunction2 = nullptr;
    void* userData = nullptr;
};
