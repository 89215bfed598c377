/*
 * Keeps the values that skin elements define, each under a name and an owning controller, or under
 * a null owner when it is shared. `define` looks for an existing pair and otherwise has `addEntry`
 * build the value and store it. An entry holds one reference to its value and leaves the list when
 * an owned value reports its destruction, when its controller goes, or when the registry itself is
 * destroyed. The list has no lock, so the callback for departing controllers compares threads
 * before touching it.
 */
#include "sequencer/ui/skin/uskinvalueregistry.h"

#include "sequencer/ui/skin/uisettingselements.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uscrollvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>

namespace {

FObject* theRegistry = nullptr;
// The thread the registry lives on (the UI thread); controllers going on other threads never had
// entries of their own and must not touch the registry.
std::thread::id registryThread;

} // namespace

// Takes over the caller's reference to the value: nothing is added here, and the destructor
// releases it.
SkinValueEntry::SkinValueEntry(const char8* name, IController* owner, UValue* value)
    : name(name), owner(owner), value(value) {}

SkinValueEntry::~SkinValueEntry() {
    if (value) value->release();
}

// The caller gets the new value's reference. An unknown type gives null, which `addEntry` still
// stores, so the name counts as defined.
UValue* SkinValueEntry::createValue(const UIValueDefineElement& element) {
    UValue* value = nullptr;
    switch (element.getType()) {
    case UIValueDefineElement::kBoolValue:
        value = new UValue;
        break;
    case UIValueDefineElement::kIntValue:
        value = new UIntValue(0, 1);
        break;
    case UIValueDefineElement::kScrollValue:
        value = new UScrollValue;
        break;
    default:
        return nullptr;
    }
    if (element.getType() != UIValueDefineElement::kBoolValue) {
        // The minimum first: it may raise the maximum, which then follows its own rules.
        value->setMin(element.getMinimum());
        value->setMax(element.getMaximum());
    }
    // Comes after the limits, so the setting meets the element's range and not the one the value
    // was constructed with.
    value->setValue(element.getSetting());
    // The nearest integer of the default, kept inside the integer range (a default near its end
    // would otherwise round past it).
    const double rounded = std::trunc(static_cast<double>(element.getDefaultValue()) + 0.5);
    // Clamping is done in double because converting an out-of-range double to int32 is undefined:
    // 3000000000 becomes 2147483647.
    value->setDefault(static_cast<int32>(std::clamp(rounded, double(INT32_MIN), double(INT32_MAX))));
    return value;
}

SkinValueRegistry::~SkinValueRegistry() {
    // Only the process's registry clears the listener; destroying another instance leaves it in
    // place.
    if (theRegistry == this) IController::setGoneListener(nullptr);
    for (SkinValueEntry* entry : entries) {
        // The registry withdraws as dependent before the release, so a value that ends here does
        // not call back into a registry being destroyed.
        if (UValue* value = entry->getValue()) value->removeDependent(this);
        entry->release();
    }
}

SkinValueRegistry* SkinValueRegistry::instance() {
    // After the singletons have gone no new registry is made, so callers can get null.
    if (!theRegistry && !singletonsDestroyed()) {
        theRegistry = new SkinValueRegistry;
        addSingleton(&theRegistry);
        // The first caller decides the thread. It is recorded before the listener is set, because
        // the listener compares against it.
        registryThread = std::this_thread::get_id();
        IController::setGoneListener([](IController* gone) {
            if (std::this_thread::get_id() == registryThread && theRegistry)
                static_cast<SkinValueRegistry*>(theRegistry)->forgetOwner(gone);
        });
    }
    return static_cast<SkinValueRegistry*>(theRegistry);
}

namespace {

// A local element without a controller also gets a null owner and so lands among the shared
// values.
IController* ownerFor(const UIValueDefineElement& element, IController* controller) {
    return element.getScope() == UIValueDefineElement::kLocalScope ? controller : nullptr;
}

} // namespace

void SkinValueRegistry::define(const UIValueDefineElement& element, const char8* resolvedName,
                               IController* controller) {
    if (!resolvedName) return;
    // The first definition wins, even if the later one has another type or range. Two controllers
    // can each hold a local value of the same name.
    if (findEntry(resolvedName, ownerFor(element, controller))) return;
    addEntry(element, resolvedName, controller);
}

void SkinValueRegistry::addEntry(const UIValueDefineElement& element, const char8* resolvedName,
                                 IController* controller) {
    IController* owner = ownerFor(element, controller);
    UValue* value = SkinValueEntry::createValue(element);
    entries.push_back(new SkinValueEntry(resolvedName ? resolvedName : "", owner, value));
    // Only values with an owner are watched; shared ones stay until the registry is destroyed.
    if (value && owner) value->addDependent(this);
}

// The owner must match exactly: a search with a controller does not fall back to a shared value of
// that name.
SkinValueEntry* SkinValueRegistry::findEntry(const char8* name, IController* owner) const {
    if (!name) return nullptr;
    for (SkinValueEntry* entry : entries)
        if (entry->getOwner() == owner && entry->getName() == name) return entry;
    return nullptr;
}

UValue* SkinValueRegistry::findValue(const char8* name, IController* owner) const {
    const SkinValueEntry* entry = findEntry(name, owner);
    return entry ? entry->getValue() : nullptr;
}

void SkinValueRegistry::update(FUnknown* sender, int32 message) {
    if (message != UValue::kDestroyed) return;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        UValue* value = (*it)->getValue();
        // Both sides are compared as `FUnknown` pointers, with the path through `FObject` spelled
        // out so that the same base address is used.
        if (!value || static_cast<FUnknown*>(static_cast<FObject*>(value)) != sender) continue;
        value->removeDependent(this);
        // The pointer is saved because `erase` invalidates the iterator. Releasing last means the
        // list is already consistent if the release runs other code.
        SkinValueEntry* gone = *it;
        entries.erase(it);
        gone->release();
        return;
    }
}

void SkinValueRegistry::forgetOwner(IController* owner) {
    // Null is the owner of the shared entries, so letting it through would remove all of them.
    if (!owner) return;
    // Entries are set aside first and released after the erasing, so no value is destroyed while
    // the list is being rearranged.
    std::vector<SkinValueEntry*> gone;
    std::erase_if(entries, [&](SkinValueEntry* entry) {
        if (entry->getOwner() != owner) return false;
        gone.push_back(entry);
        return true;
    });
    for (SkinValueEntry* entry : gone) {
        if (UValue* value = entry->getValue()) value->removeDependent(this);
        entry->release();
    }
}
