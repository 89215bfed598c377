/*
 * Keeps the skin packs in one owning list, where a pack is identified by its path alone, and
 * points at the one in use. Adding a pack, looking one up and choosing the current one all build a
 * new pack for the path and let findEqual search the list with it, so these methods do not list
 * two packs with equal paths. The current pack is a plain pointer into that list and holds no
 * reference of its own.
 */
#include "sequencer/foundation/files/fskinmanager.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnpath.h"

namespace {
FSkinManager* currentSkinManager = nullptr;
} // namespace

FSkinPack::FSkinPack(const FNPath& path) : path(new FNPath(path)) {}

FSkinPack::~FSkinPack() {
    if (path) path->release();
}

bool FSkinPack::isEqual(const CmObject* other) const {
    const FSkinPack* pack = dynamic_cast<const FSkinPack*>(other);
    if (!pack) return CmObject::isEqual(other);
    return path && pack->path && path->isEqual(pack->path);
}

String FSkinPack::getDisplayName() const {
    String name(skinName);
    name.append(u" - ");
    if (path) name.append(path->getName());
    return name;
}

FSkinManager::FSkinManager() : packs(new CmArray(10, 10)), defaultSkinPath(new FNPath(FPath::kFile)) {
    packs->setOwnership(CmContainer::kOwning);
    currentSkinManager = this;
}

FSkinManager::~FSkinManager() {
    // Cleared first because it points into the list that the next line destroys.
    currentPack = nullptr;
    delete packs;
    defaultSkinPath->release();
    // A manager made later has already taken over as the instance, and it must stay reachable.
    if (currentSkinManager == this) currentSkinManager = nullptr;
}

FSkinManager* FSkinManager::instance() {
    return currentSkinManager;
}

FSkinPack* FSkinManager::findEqual(const FSkinPack& pack) const {
    for (int32 i = 0; i < packs->count(); ++i) {
        FSkinPack* listed = static_cast<FSkinPack*>(packs->at(i));
        if (listed && listed->isEqual(&pack)) return listed;
    }
    return nullptr;
}

bool FSkinManager::addPack(const FNPath& path) {
    FSkinPack* pack = new FSkinPack(path);
    // The search comes before the validation, so a listed path is not validated again. The new
    // object is released on both early returns because only packs->add hands its reference on.
    if (findEqual(*pack)) {
        pack->release();
        return true;
    }
    if (!validatePath(path, false)) {
        pack->release();
        return false;
    }
    packs->add(pack);
    return true;
}

bool FSkinManager::validatePath(const FNPath&, bool) {
    return true;
}

bool FSkinManager::contains(const FNPath& path) const {
    FSkinPack probe(path);
    return findEqual(probe) != nullptr;
}

int32 FSkinManager::countPacks() const {
    return packs->count();
}

FSkinPack* FSkinManager::getPack(int32 index) const {
    if (index < 0 || index >= packs->count()) return nullptr;
    return static_cast<FSkinPack*>(packs->at(index));
}

void FSkinManager::setCurrentPack(const FNPath& path, UIDescription*) {
    FSkinPack* pack = new FSkinPack(path);
    // The listed object is kept, so the names it carries and pointers to it stay valid.
    if (FSkinPack* listed = findEqual(*pack)) {
        pack->release();
        currentPack = listed;
        return;
    }
    packs->add(pack);
    currentPack = pack;
}

void FSkinManager::setDefaultSkinPath(const FNPath& path) {
    defaultSkinPath->assign(path);
}
