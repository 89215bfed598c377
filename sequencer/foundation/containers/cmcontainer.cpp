#include "sequencer/foundation/containers/cmcontainer.h"

#include "sequencer/base/containers/linkchain.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <memory>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(CmContainer, CmObject, 0)

namespace {

using IteratorPtr = std::unique_ptr<CmIterator>;

} // namespace

struct CmContainer::HeldReferences {
    std::vector<CmObject*> objects;
};

CmContainer::~CmContainer() {
    releaseHeldReferences();
}

void CmContainer::releaseHeldReferences() {
    if (!held) return;
    HeldReferences* references = held;
    held = nullptr;
    for (CmObject* object : references->objects) object->release();
    delete references;
}

void CmContainer::keepReadReference(CmObject* object) {
    if (!held) held = new HeldReferences;
    held->objects.push_back(object);
}

void CmContainer::forgetReadReference(CmObject* object) {
    if (!held) return;
    auto found = std::find(held->objects.begin(), held->objects.end(), object);
    if (found != held->objects.end()) held->objects.erase(found);
}

void CmContainer::swapHeldReferences(CmContainer& other) {
    std::swap(held, other.held);
}

void CmContainer::takeHeldReferences(CmContainer& from) {
    if (!from.held || &from == this) return;
    if (!held) {
        std::swap(held, from.held);
        return;
    }
    held->objects.insert(held->objects.end(), from.held->objects.begin(), from.held->objects.end());
    delete from.held;
    from.held = nullptr;
}

void CmContainer::retainEntry(CmObject* object) const {
    if (object && ownership == kSharing) object->addRef();
}

void CmContainer::releaseEntry(CmObject* object) const {
    if (!object || (ownership != kOwning && ownership != kSharing)) return;
    // An entry read in mode 0 whose owner switched the mode since: this release is the one its
    // held reference stood for.
    if (held) {
        auto found = std::find(held->objects.begin(), held->objects.end(), object);
        if (found != held->objects.end()) held->objects.erase(found);
    }
    object->release();
}

CmObject* CmContainer::at(int32 index) const {
    if (index < 0 || index >= size()) return nullptr;
    IteratorPtr it(newIterator());
    for (int32 i = 0; i < index && !it->isDone(); i++) it->next();
    return it->current();
}

CmObject* CmContainer::find(CmObject* query) const {
    if (!query) return nullptr;
    IteratorPtr it(newIterator());
    while (!it->isDone()) {
        CmObject* entry = it->next();
        if (query->isEqual(entry)) return entry;
    }
    return nullptr;
}

bool CmContainer::containsEqual(CmObject* query) const {
    return find(query) != nullptr;
}

bool CmContainer::containsIdentical(CmObject* object) const {
    if (!object) return false;
    IteratorPtr it(newIterator());
    while (!it->isDone())
        if (it->next() == object) return true;
    return false;
}

int32 CmContainer::countEqual(CmObject* query) const {
    if (!query) return 0;
    int32 found = 0;
    IteratorPtr it(newIterator());
    while (!it->isDone())
        if (query->isEqual(it->next())) found++;
    return found;
}

int32 CmContainer::indexOf(CmObject* query) const {
    if (!query) return -1;
    IteratorPtr it(newIterator());
    for (int32 index = 0; !it->isDone(); index++)
        if (query->isEqual(it->next())) return index;
    return -1;
}

void CmContainer::copyFrom(const CmContainer& other) {
    if (&other == this) return;
    ownership = other.ownership;
    addAll(other);
}

bool CmContainer::addAll(const CmContainer& other) {
    if (ownership == kOwning) {
        cloneEachEntry(other, [this](CmObject* copy) { return add(copy); });
        return true;
    }
    IteratorPtr it(other.newIterator());
    while (!it->isDone()) add(it->next());
    return true;
}

bool CmContainer::addAll(const CmContainer& other, bool retain) {
    IteratorPtr it(other.newIterator());
    while (!it->isDone()) {
        CmObject* entry = it->next();
        if (!add(entry)) continue;
        bool retained = ownership == kSharing;
        if (retain && !retained) entry->addRef();
        if (!retain && retained) entry->release();
    }
    return true;
}

bool CmContainer::removeAll(const CmContainer& other) {
    if (&other == this) {
        removeAll();
        return true;
    }
    IteratorPtr it(other.newIterator());
    while (!it->isDone()) remove(it->next());
    return true;
}

void CmContainer::forEach(CmObjectFilter& filter) const {
    IteratorPtr it(newIterator());
    while (!it->isDone())
        if (!filter.accept(it->next())) break;
}

CmObject* CmContainer::firstThat(CmObjectFilter& filter) const {
    IteratorPtr it(newIterator());
    while (!it->isDone()) {
        CmObject* entry = it->next();
        if (filter.accept(entry)) return entry;
    }
    return nullptr;
}

CmObject* CmContainer::lastThat(CmObjectFilter& filter) const {
    IteratorPtr it(newIterator());
    it->last();
    while (!it->isDone()) {
        CmObject* entry = it->previous();
        if (filter.accept(entry)) return entry;
    }
    return nullptr;
}

bool CmContainer::collect(CmObjectFilter& filter, CmContainer& out) const {
    bool added = false;
    IteratorPtr it(newIterator());
    while (!it->isDone()) {
        CmObject* entry = it->next();
        if (filter.accept(entry) && out.add(entry)) added = true;
    }
    return added;
}

CmLinkedList* CmContainer::selectEqual(CmObject* query) const {
    auto* list = new CmLinkedList;
    if (!query) return list;
    IteratorPtr it(newIterator());
    while (!it->isDone()) {
        CmObject* entry = it->next();
        if (entry->isEqual(query)) list->add(entry);
    }
    return list;
}

bool CmContainer::writeOwnership(FStreamer& streamer) const {
    return streamer.writeInt16(ownership);
}

bool CmContainer::readOwnership(FStreamer& streamer) {
    int16 mode = 0;
    if (!streamer.readInt16(mode)) return false;
    ownership = mode;
    return true;
}

bool CmContainer::load(CmArchive& archive) {
    return loadEntries(archive);
}

bool CmContainer::save(CmArchive& archive) {
    return saveEntries(archive);
}

bool CmContainer::saveEntries(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!stream->writeInt16(ownership) || !stream->writeInt32(count())) {
        archive.checkStream();
        return false;
    }
    IteratorPtr it(newIterator());
    while (!it->isDone())
        if (!archive.writeObject(it->next(), true)) return false;
    return archive.checkStream() == 0;
}

bool CmContainer::loadEntries(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Entries arrive with the reference the archive hands out; mode 0 while reading keeps a
    // sharing container from retaining them a second time.
    ownership = kNotOwning;
    int16 stored = 0;
    int32 n = 0;
    if (!stream->readInt16(stored) || !stream->readInt32(n) || n < 0 || !isKnownOwnership(stored)) {
        if (n < 0 || !isKnownOwnership(stored)) archive.setError(CmArchive::kObjectError, getClassName());
        archive.checkStream();
        if (isKnownOwnership(stored)) ownership = stored;
        return false;
    }
    bool ok = true;
    // The count is only a promise: entries are read one by one, and a record that cannot be
    // read ends the load, so a huge count over a short stream allocates nothing in advance.
    for (int32 i = 0; i < n; i++) {
        CmObject* object = archive.readObject("CmObject", true);
        if (!object) {
            ok = false;
            break;
        }
        if (!add(object)) {
            object->release();
            ok = false;
            break;
        }
        // Modes 1 and 2: the entry keeps the reference the archive handed out; mode 0 keeps it
        // aside.
        if (stored == kNotOwning) keepReadReference(object);
    }
    ownership = stored;
    return ok && archive.checkStream() == 0;
}

bool CmContainer::storeAttributes(FAttributes& attributes) {
    if (ownership != kNotOwning) attributes.setInt("ownership", ownership);
    IteratorPtr it(newIterator());
    while (!it->isDone())
        if (!attributes.addToObjectList("obj", it->next(), false)) return false;
    return true;
}

bool CmContainer::restoreAttributes(FAttributes& attributes) {
    int64 stored = 0;
    if (!attributes.getInt("ownership", stored)) stored = 0;
    if (!isKnownOwnership(stored)) return false;
    ownership = kNotOwning;
    // Each object comes with a reference that the container keeps: as the entry's own in modes 1
    // and 2, aside in mode 0.
    while (CmObject* object = attributes.getNextFromObjectList("obj")) {
        // A container holding itself would never be freed.
        if (object == this || !add(object))
            object->release();
        else if (stored == kNotOwning)
            keepReadReference(object);
    }
    ownership = int16(stored);
    return true;
}

bool CmIterator::moveTo(CmObject* object) {
    first();
    while (!isDone() && current() != object) next();
    return true;
}

CmObject* CmIterator::advance(int32 n) {
    for (int32 i = 0; i < n; i++) next();
    return current();
}

CmObject* CmIterator::back(int32 n) {
    for (int32 i = 0; i < n; i++) previous();
    return current();
}
