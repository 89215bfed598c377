// Skin-defined values: a skin declares values of its own with "valuedefine" elements (a boolean,
// integer or scroll value with a name, a range and a start value), and its controls bind to them
// by name as to the values a controller publishes, so that parts of a skin can talk to each other
// without program code. `SkinValueRegistry` keeps them: the skin manager (`UIWizard`) defines one
// for each "valuedefine" it builds and asks the registry first whenever it looks up a value.
//
// `SkinValueEntry`: one defined value: its resolved name, the controller it belongs to ("local"
// scope; not referenced) or null, and the value (one reference), null for an unknown type.
//
// The first definition of a name for an owner wins. A "local" value is found only for its
// controller, any other only by lookups for no controller; the entries of a controller go when
// the controller goes. One global registry, made on first use
// and released with the process's singletons at exit. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class IController;
class UIValueDefineElement;
class UValue;

class SkinValueEntry : public FObject {
public:
    FOBJECT_TYPE(SkinValueEntry, FObject)

    SkinValueEntry(const char8* name, IController* owner, UValue* value);
    SkinValueEntry(const SkinValueEntry&) = delete;
    SkinValueEntry& operator=(const SkinValueEntry&) = delete;
    ~SkinValueEntry() override;

    // The element's value: "bool" a boolean value, "int" an integer value, "scroll" a scroll
    // value, each with "min" then "max" (not for "bool") and "setting"; null for any other type.
    static UValue* createValue(const UIValueDefineElement& element);

    const String& getName() const { return name; }
    IController* getOwner() const { return owner; }
    UValue* getValue() const { return value; }

private:
    String name;
    IController* owner = nullptr;
    UValue* value = nullptr;
};

class SkinValueRegistry : public FObject {
public:
    FOBJECT_TYPE(SkinValueRegistry, FObject)

    SkinValueRegistry() = default;
    SkinValueRegistry(const SkinValueRegistry&) = delete;
    SkinValueRegistry& operator=(const SkinValueRegistry&) = delete;
    // Releases every value, then the entries.
    ~SkinValueRegistry() override;

    // The global registry, made on first use (null once the singletons are released).
    static SkinValueRegistry* instance();

    // Defines the element's value (its name resolved by the caller) unless the name is defined
    // already for the owner its scope gives (controller for "local", else none).
    void define(const UIValueDefineElement& element, const char8* resolvedName, IController* controller);
    // Appends an entry for the element; a "local" value is watched, so that its entry goes with it.
    void addEntry(const UIValueDefineElement& element, const char8* resolvedName, IController* controller);
    // The entry of exactly that name and owner; null when none.
    SkinValueEntry* findEntry(const char8* name, IController* owner) const;
    // Its value (no reference added); null without entry or for an entry without value.
    UValue* findValue(const char8* name, IController* owner) const;
    int32 countEntries() const { return static_cast<int32>(entries.size()); }

    // A value of an entry going away (message 2) takes its entry with it.
    void update(FUnknown* sender, int32 message) override;
    // Drops every entry defined for the controller (it goes away: a later controller at its
    // address must not find them). The registry hears of every controller that goes.
    void forgetOwner(IController* owner);

private:
    // Owned: one reference each.
    std::vector<SkinValueEntry*> entries;
};
