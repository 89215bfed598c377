/*
 * Pairs source groups with destination groups in one flat vector. Both ways in look for the source
 * by identity before appending, so a source is listed once. Registration leaves the target null,
 * and mapGroup later fills that gap or appends a finished pair.
 */
#include "sequencer/model/edit/events/mvirtualgroupmap.h"

#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"

VirtualGroupMap::VirtualGroupMap(MGroupEvent* owner) : owner(owner) {}

VirtualGroupMap::~VirtualGroupMap() {
    // Pays back the reference taken on the source at entry and the one the target was created
    // with; a source registered but not yet mapped has a null target.
    for (auto& [source, target] : pairs) {
        if (target) target->release();
        if (source) source->release();
    }
}

void VirtualGroupMap::addSourceGroup(MVirtualGroupEvent* group) {
    if (!group) return;
    for (auto& pair : pairs)
        if (pair.first == group) return;
    group->addRef();
    pairs.emplace_back(group, nullptr);
}

MVirtualGroupEvent* VirtualGroupMap::findSourceGroup(const MEvent* event, MGroupEvent* sourceOwner) const {
    if (!event) return nullptr;
    for (const auto& pair : pairs)
        if (MVirtualGroup* node = pair.first->getGroup(); node && node->contains(event)) return pair.first;
    return sourceOwner ? sourceOwner->findVirtualGroup(event) : nullptr;
}

MVirtualGroupEvent* VirtualGroupMap::findTarget(const MVirtualGroupEvent* source) const {
    for (const auto& pair : pairs)
        if (pair.first == source) return pair.second;
    return nullptr;
}

MVirtualGroupEvent* VirtualGroupMap::mapGroup(MVirtualGroupEvent* source, bool* made) {
    if (made) *made = false;
    if (!source) return nullptr;
    for (auto& pair : pairs) {
        if (pair.first != source) continue;
        // The entry already carries the map's reference on the source, so only the target is
        // added. Two calls for one source report made as true, then false, with the same group.
        if (!pair.second) {
            pair.second = createGroup(source->getName());
            if (made) *made = pair.second != nullptr;
        }
        return pair.second;
    }
    MVirtualGroupEvent* target = createGroup(source->getName());
    // Nothing is referenced or listed yet, so a null from an overriding createGroup leaves the map
    // unchanged.
    if (!target) return nullptr;
    source->addRef();
    pairs.emplace_back(source, target);
    if (made) *made = true;
    return target;
}

MVirtualGroupEvent* VirtualGroupMap::getSource(int32 index) const {
    return index >= 0 && index < countPairs() ? pairs[size_t(index)].first : nullptr;
}

MVirtualGroupEvent* VirtualGroupMap::getTarget(int32 index) const {
    return index >= 0 && index < countPairs() ? pairs[size_t(index)].second : nullptr;
}

MVirtualGroupEvent* VirtualGroupMap::createGroup(const char16* name) {
    return new MVirtualGroupEvent(name);
}
