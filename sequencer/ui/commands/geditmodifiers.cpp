#include "sequencer/ui/commands/geditmodifiers.h"

#include <cstring>

GEditModifiers::GEditModifiers(const char8* name) : name(name ? name : "") {}

void GEditModifiers::setModifier(const char8* function, int32 mask) {
    if (!function) return;
    for (auto& entry : entries)
        if (entry.first == function) {
            entry.second = mask;
            return;
        }
    entries.emplace_back(function, mask);
}

int32 GEditModifiers::getModifier(const char8* function) const {
    if (!function) return 0;
    for (const auto& entry : entries)
        if (entry.first == function) return entry.second;
    return 0;
}

namespace {

FObject* thePool = nullptr;

} // namespace

GEditModifierPool* GEditModifierPool::instance() {
    if (!thePool && !singletonsDestroyed()) {
        thePool = new GEditModifierPool;
        addSingleton(&thePool);
    }
    return static_cast<GEditModifierPool*>(thePool);
}

GEditModifierPool::~GEditModifierPool() {
    for (GEditModifiers* group : groups) group->release();
}

bool GEditModifierPool::addModifiers(GEditModifiers* group) {
    if (!group || getModifiers(group->getName().c_str())) return false;
    group->addRef();
    groups.push_back(group);
    return true;
}

GEditModifiers* GEditModifierPool::getModifiers(const char8* name) const {
    if (!name) return nullptr;
    for (GEditModifiers* group : groups)
        if (group->getName() == name) return group;
    return nullptr;
}
