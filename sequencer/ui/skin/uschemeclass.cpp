/*
 * Keeps three process-wide lists that map names to view classes, control classes and schemes, so
 * that skin elements can be turned into views by name. Registration appends an entry, and creation
 * looks up the first entry with the name and calls its function. Duplicate names are accepted: the
 * earlier entry hides the later one until it is removed. The scheme list holds borrowed pointers,
 * so a scheme has to be unregistered before it is destroyed.
 */
#include "sequencer/ui/skin/uschemeclass.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/layout/uoffsetview.h"
#include "sequencer/ui/layout/ustretchview.h"
#include "sequencer/ui/values/controllers/icontroller.h"

namespace {

// Never destroyed: schemes released while the process ends still take their entries out, and
// classes registered by static initialisers of other files may come first.
CmILinkedList& makeRegistry() {
    auto* list = new CmILinkedList;
    // The registration functions allocate entries with new and keep no pointer to them, so the
    // list has to own them.
    list->setOwnership(CmContainer::kOwning);
    return *list;
}

CmILinkedList& viewClassRegistry() {
    static CmILinkedList& list = makeRegistry();
    return list;
}

CmILinkedList& controlClassRegistry() {
    static CmILinkedList& list = makeRegistry();
    return list;
}

CmILinkedList& schemeClassRegistry() {
    static CmILinkedList& list = makeRegistry();
    return list;
}

// The first entry of that exact name for which accept holds, or null.
template <class Entry, class Accept>
Entry* firstEntry(CmILinkedList& list, const char8* name, Accept accept) {
    if (!name) return nullptr;
    for (CmILink* link = list.getHead(); link; link = link->getNext()) {
        // The cast is unchecked, so each list must hold entries of one class. That is why there
        // are three lists and not a shared one.
        auto* entry = static_cast<Entry*>(link);
        if (entry->getName() == name && accept(*entry)) return entry;
    }
    return nullptr;
}

// The control classes of the UI framework, registered as their owners exist; the issue that
// builds one of the others adds it here.
struct LinkedControl {
    const char8* name;
    UControlClass::CreateFunction create;
};
const LinkedControl kLinkedControls[] = {
    {UOffsetView::kControlClass, &UOffsetView::createFromSkin},
    {UStretchView::kControlClass, &UStretchView::createFromSkin},
};

// Hands the registration of the table above to a one-time procedure, so no caller has to name
// these control classes itself.
OneTimeProcedure linkerHelper(true, &UControlClass::registerLinkedClasses, "UIWizardLinkerHelper", 50);

} // namespace

UViewClass::UViewClass(const char8* name, CreateFunction create, BoundCreateFunction bound)
    : name(new String(name)), create(create), bound(bound) {}

UViewClass::UViewClass(const UViewClass& other)
    : CmILink(other), name(new String(*other.name)), create(other.create), bound(other.bound) {}

UViewClass::~UViewClass() {
    delete name;
}

bool UViewClass::registerClass(const char8* name, CreateFunction create) {
    if (!name || !create) return false;
    return viewClassRegistry().append(new UViewClass(name, create));
}

bool UViewClass::registerBoundClass(const char8* name, BoundCreateFunction create) {
    if (!name || !create) return false;
    return viewClassRegistry().append(new UViewClass(name, nullptr, create));
}

UViewClass* UViewClass::lookup(const char8* name) {
    return firstEntry<UViewClass>(viewClassRegistry(), name, [](const UViewClass&) { return true; });
}

// Passes over entries that have just a plain create function. If "Meter" is registered plain first
// and bound second, lookup returns the first entry and this returns the second.
UViewClass* UViewClass::lookupBound(const char8* name) {
    return firstEntry<UViewClass>(viewClassRegistry(), name,
                                  [](const UViewClass& entry) { return entry.bound != nullptr; });
}

UView* UViewClass::createView(const char8* name, UIViewElement& element, IController* controller) {
    UViewClass* entry = lookup(name);
    if (!entry) return nullptr;
    // The plain function wins, and the choice is made on the first entry of the name alone: a
    // bound entry behind a plain one is not reached from here.
    if (entry->create) return entry->create(element, controller);
    // A class of code-built templates gets the value the controller publishes under the name.
    UValue* value = controller && name ? controller->findValue(name) : nullptr;
    return entry->bound ? entry->bound(element, value, controller) : nullptr;
}

bool UViewClass::unregisterBoundClass(const char8* name) {
    // Takes out one entry per call, the first bound one. A second bound registration of the same
    // name stays and is found from then on; with none left the result is false.
    UViewClass* entry = lookupBound(name);
    return entry && viewClassRegistry().remove(entry);
}

UControlClass::UControlClass(const char8* name, CreateFunction create)
    : name(new String(name)), create(create) {}

UControlClass::UControlClass(const UControlClass& other)
    : CmILink(other), name(new String(*other.name)), create(other.create) {}

UControlClass::~UControlClass() {
    delete name;
}

bool UControlClass::registerLinkedClasses() {
    // The initialiser of a local static runs once, so calling this again appends no duplicates.
    // The result says that the pass has run, not that each class was accepted.
    static const bool registered = [] {
        for (const LinkedControl& control : kLinkedControls)
            if (control.name) registerClass(control.name, control.create);
        return true;
    }();
    return registered;
}

bool UControlClass::registerClass(const char8* name, CreateFunction create) {
    if (!name || !create) return false;
    return controlClassRegistry().append(new UControlClass(name, create));
}

UControlClass* UControlClass::lookup(const char8* name) {
    return firstEntry<UControlClass>(controlClassRegistry(), name, [](const UControlClass&) { return true; });
}

UView* UControlClass::createControl(const char8* name, UIViewElement& element, IController* controller) {
    UControlClass* entry = lookup(name);
    // create can be called unchecked because registerClass refuses a null function.
    return entry ? entry->create(element, controller) : nullptr;
}

USchemeClass::USchemeClass(const char8* name, UScheme* scheme) : name(new String(name)), scheme(scheme) {}

USchemeClass::USchemeClass(const USchemeClass& other)
    : CmILink(other), name(new String(*other.name)), scheme(other.scheme) {}

USchemeClass::~USchemeClass() {
    delete name;
}

bool USchemeClass::registerClass(const char8* name, UScheme* scheme) {
    if (!name || !scheme) return false;
    return schemeClassRegistry().append(new USchemeClass(name, scheme));
}

UScheme* USchemeClass::lookup(const char8* name) {
    USchemeClass* entry =
        firstEntry<USchemeClass>(schemeClassRegistry(), name, [](const USchemeClass&) { return true; });
    return entry ? entry->scheme : nullptr;
}

void USchemeClass::unregisterScheme(UScheme* scheme) {
    CmILinkedList& list = schemeClassRegistry();
    CmILink* link = list.getHead();
    while (link) {
        // The next link is read before the removal, since the removed link can no longer be
        // followed. The walk goes on to the end because one scheme may be registered under several
        // names.
        CmILink* next = link->getNext();
        if (static_cast<USchemeClass*>(link)->scheme == scheme) list.remove(link);
        link = next;
    }
}

int32 USchemeClass::countClasses() {
    // Counts entries, not distinct names: one scheme under two names counts as 2.
    return schemeClassRegistry().count();
}
