// `USchemeClass`: one entry of the process-wide registry of named schemes, through which a
// skin's "scheme" attribute chooses a scheme. The registry owns its entries; an entry only
// points at its scheme, so every scheme takes its entries out when it goes (`UScheme`'s
// destructor calls `unregisterScheme`).
//
// Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;
class UScheme;

class USchemeClass : public CmObject {
public:
    FOBJECT_TYPE(USchemeClass, CmObject)

    USchemeClass(const char8* name, UScheme* scheme);
    USchemeClass(const USchemeClass& other);
    USchemeClass& operator=(const USchemeClass&) = delete;
    ~USchemeClass() override;

    CmObject* clone() const override { return new USchemeClass(*this); }

    const String& getName() const { return *name; }
    UScheme* getScheme() const { return scheme; }

    // Appends an entry (duplicate names are accepted; the first one wins a lookup). False for a
    // null name or scheme.
    static bool registerClass(const char8* name, UScheme* scheme);
    // The scheme of the first entry of that exact name, or null.
    static UScheme* lookup(const char8* name);
    // Removes every entry of that scheme.
    static void unregisterScheme(UScheme* scheme);
    static int32 countClasses();

private:
    String* name;
    UScheme* scheme;
};
