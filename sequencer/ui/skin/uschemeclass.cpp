#include "sequencer/ui/skin/uschemeclass.h"

#include "sequencer/base/strings/fstring.h"

#include <vector>

namespace {

// Main thread only. Never destroyed: schemes released while the process ends still take their
// entries out.
struct Registry {
    std::vector<USchemeClass*> entries;
};

Registry& schemeClassRegistry() {
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

USchemeClass::USchemeClass(const char8* name, UScheme* scheme) : name(new String(name)), scheme(scheme) {}

USchemeClass::USchemeClass(const USchemeClass& other)
    : CmObject(other), name(new String(*other.name)), scheme(other.scheme) {}

USchemeClass::~USchemeClass() {
    delete name;
}

bool USchemeClass::registerClass(const char8* name, UScheme* scheme) {
    if (!name || !scheme) return false;
    schemeClassRegistry().entries.push_back(new USchemeClass(name, scheme));
    return true;
}

UScheme* USchemeClass::lookup(const char8* name) {
    if (!name) return nullptr;
    for (USchemeClass* entry : schemeClassRegistry().entries)
        if (*entry->name == name) return entry->scheme;
    return nullptr;
}

void USchemeClass::unregisterScheme(UScheme* scheme) {
    std::vector<USchemeClass*>& entries = schemeClassRegistry().entries;
    for (size_t i = entries.size(); i-- > 0;)
        if (entries[i]->scheme == scheme) {
            entries[i]->release();
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

int32 USchemeClass::countClasses() {
    return static_cast<int32>(schemeClassRegistry().entries.size());
}
