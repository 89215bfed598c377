// The three process-wide registries through which a skin names classes the skin language does
// not know:
//
// - `UViewClass`: a "view" element naming a view class;
// - `UControlClass`: a "control" element's "class" attribute;
// - `USchemeClass`: a template's "scheme" attribute, naming a colour scheme.
//
// Each registry is an intrusive list of entries in registration order that owns its entries.
// Duplicate names are accepted; a lookup takes the first entry of exactly that name (letter case
// counts), so a later registration under an existing name is never found. Entries stay until
// the process ends, except that a scheme takes its own entries out when it goes (`UScheme`'s
// destructor calls `unregisterScheme`): an entry only points at its scheme.
//
// The start-up procedure "UIWizardLinkerHelper" (level 50) registers the control classes of the
// UI framework whose owners exist.
//
// Registration runs in static initialisers and start-up procedures, lookups on the UI thread;
// nothing is locked.
#pragma once

#include "sequencer/base/containers/cmilinkedlist.h"

class IController;
class String;
class UIViewElement;
class UScheme;
class UValue;
class UView;

class UViewClass : public CmILink {
public:
    FOBJECT_TYPE(UViewClass, CmILink)

    // A new view for the element (the caller's reference), or null.
    using CreateFunction = UView* (*)(UIViewElement& element, IController* controller);
    // The view classes of code-built templates make their view for the value the element binds
    // to (null when the controller publishes none of that name).
    using BoundCreateFunction = UView* (*)(const UIViewElement& element, UValue* value,
                                           IController* controller);

    UViewClass(const char8* name, CreateFunction create, BoundCreateFunction bound = nullptr);
    UViewClass(const UViewClass& other);
    UViewClass& operator=(const UViewClass&) = delete;
    ~UViewClass() override;
    CmObject* clone() const override { return new UViewClass(*this); }

    const String& getName() const { return *name; }
    CreateFunction getCreate() const { return create; }
    BoundCreateFunction getBoundCreate() const { return bound; }
    void setBoundCreate(BoundCreateFunction function) { bound = function; }

    // Appends an entry; false for a null name or function.
    static bool registerClass(const char8* name, CreateFunction create);
    static bool registerBoundClass(const char8* name, BoundCreateFunction create);
    // The first entry of that exact name, or null.
    static UViewClass* lookup(const char8* name);
    // The first entry of that exact name that makes views for bound values, or null.
    static UViewClass* lookupBound(const char8* name);
    // The view the first entry of that name makes for the element (a class of code-built
    // templates gets the value the controller publishes under the name); null without one.
    static UView* createView(const char8* name, UIViewElement& element, IController* controller);
    // Removes the first entry of that name that makes views for bound values (tests that
    // replaced a class put the one before back).
    static bool unregisterBoundClass(const char8* name);

private:
    String* name;
    CreateFunction create;
    BoundCreateFunction bound;
};

class UControlClass : public CmILink {
public:
    FOBJECT_TYPE(UControlClass, CmILink)

    // A new control for the "control" element (the caller's reference), or null.
    using CreateFunction = UView* (*)(UIViewElement& element, IController* controller);

    UControlClass(const char8* name, CreateFunction create);
    UControlClass(const UControlClass& other);
    UControlClass& operator=(const UControlClass&) = delete;
    ~UControlClass() override;
    CmObject* clone() const override { return new UControlClass(*this); }

    const String& getName() const { return *name; }
    CreateFunction getCreate() const { return create; }

    // Appends an entry; false for a null name or function.
    static bool registerClass(const char8* name, CreateFunction create);
    // Registers the control classes of the UI framework (the start-up procedure
    // "UIWizardLinkerHelper" calls it); a second call adds nothing. True.
    static bool registerLinkedClasses();
    // The first entry of that exact name, or null.
    static UControlClass* lookup(const char8* name);
    // The control the first entry of that name makes for the element; null without one.
    static UView* createControl(const char8* name, UIViewElement& element, IController* controller);

private:
    String* name;
    CreateFunction create;
};

class USchemeClass : public CmILink {
public:
    FOBJECT_TYPE(USchemeClass, CmILink)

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
