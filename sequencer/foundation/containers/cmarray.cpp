#include "sequencer/foundation/containers/cmarray.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

CMOBJECT_REGISTER(CmArray, CmContainer, 0)
CMOBJECT_REGISTER(CmOrderedArray, CmContainer, 0)

// Storage shared by both arrays.

CmArrayStorage::CmArrayStorage(int32 capacity, int32 delta) : delta(delta) {
    if (capacity > 0) {
        entries = new (std::nothrow) CmObject*[capacity]();
        if (entries) sizeField = capacity;
    }
}

CmArrayStorage::~CmArrayStorage() {
    removeAll();
    delete[] entries;
}

void CmArrayStorage::takeShape(const CmArrayStorage& other) {
    removeAll();
    delete[] entries;
    entries = nullptr;
    sizeField = 0;
    delta = other.delta;
    if (other.sizeField > 0) {
        entries = new (std::nothrow) CmObject*[other.sizeField]();
        if (entries) sizeField = other.sizeField;
    }
}

bool CmArrayStorage::resize(int32 capacity) {
    if (capacity < 0) return false;
    if (capacity == 0) {
        removeAll();
        delete[] entries;
        entries = nullptr;
        sizeField = 0;
        return true;
    }
    auto* block = new (std::nothrow) CmObject*[capacity]();
    if (!block) return false;
    for (int32 i = capacity; i < entryCount; i++) {
        releaseEntry(entries[i]);
        entries[i] = nullptr;
    }
    if (entryCount > capacity) entryCount = capacity;
    if (entryCount > 0) std::memcpy(block, entries, sizeof(CmObject*) * size_t(entryCount));
    delete[] entries;
    entries = block;
    sizeField = capacity;
    return true;
}

bool CmArrayStorage::growForOne() {
    if (entryCount < sizeField) return true;
    if (delta == 0) return false;
    int64 capacity = delta == -1 ? (sizeField <= 0 ? 10 : int64(sizeField) * 2) : int64(sizeField) + delta;
    if (capacity <= sizeField || capacity > 0x7FFFFFFF) return false;
    return resize(static_cast<int32>(capacity));
}

void CmArrayStorage::insertSlot(int32 index, CmObject* object) {
    if (index < entryCount)
        std::memmove(entries + index + 1, entries + index, sizeof(CmObject*) * size_t(entryCount - index));
    entries[index] = object;
    entryCount++;
    retainEntry(object);
}

bool CmArrayStorage::removeAtIndex(int32 index) {
    if (index < 0 || index >= entryCount) return false;
    CmObject* object = entries[index];
    if (index < entryCount - 1)
        std::memmove(entries + index, entries + index + 1,
                     sizeof(CmObject*) * size_t(entryCount - index - 1));
    entries[--entryCount] = nullptr;
    releaseEntry(object);
    return true;
}

bool CmArrayStorage::remove(CmIterator& iterator) {
    CmObject* object = iterator.current();
    return object && removeAtIndex(indexOfIdentical(object));
}

void CmArrayStorage::removeAll() {
    for (int32 i = 0; i < entryCount; i++) {
        CmObject* object = entries[i];
        entries[i] = nullptr;
        releaseEntry(object);
    }
    entryCount = 0;
}

CmObject* CmArrayStorage::at(int32 index) const {
    return index >= 0 && index < entryCount ? entries[index] : nullptr;
}

int32 CmArrayStorage::countEqual(CmObject* query) const {
    if (!query) return 0;
    int32 found = 0;
    for (int32 i = 0; i < entryCount; i++)
        if (entries[i]->isEqual(query)) found++;
    return found;
}

int32 CmArrayStorage::indexOfIdentical(CmObject* object) const {
    if (!object) return -1;
    for (int32 i = 0; i < entryCount; i++)
        if (entries[i] == object) return i;
    return -1;
}

int32 CmArrayStorage::indexOf(CmIterator& iterator) const {
    return iterator.isDone() ? -1 : indexOfIdentical(iterator.current());
}

void CmArrayStorage::sort() {
    if (entryCount > 1)
        std::sort(entries, entries + entryCount, [](CmObject* a, CmObject* b) { return a->compare(b) < 0; });
}

// CmArray

CmArray::CmArray(int32 capacity, int32 delta) : CmArrayStorage(capacity, delta) {}

CmArray::CmArray(const CmArray& other) : CmArrayStorage(other.sizeField, other.delta) {
    copyFrom(other);
}

CmArray::CmArray(const CmContainer& other) : CmArrayStorage(other.count(), 10) {
    copyFrom(other);
}

void CmArray::assign(const CmArray& other) {
    if (&other == this) return;
    takeShape(other);
    copyFrom(other);
}

bool CmArray::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 stored = 0;
    if (!stream->readInt32(stored)) {
        archive.checkStream();
        return false;
    }
    // The saver writes 0 or a positive step; anything else, or a step whose growth would ask
    // for gigabytes at the next add, is a broken record.
    if (stored < 0 || stored > kMaxStoredDelta) {
        archive.setError(CmArchive::kObjectError, getClassName());
        return false;
    }
    delta = stored;
    return loadEntries(archive);
}

bool CmArray::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!stream->writeInt32(delta < 0 ? 10 : delta)) {
        archive.checkStream();
        return false;
    }
    return saveEntries(archive);
}

bool CmArray::add(CmObject* object) {
    if (!object || !growForOne()) return false;
    insertSlot(entryCount, object);
    return true;
}

bool CmArray::remove(CmObject* object) {
    return object && removeAtIndex(indexOfIdentical(object));
}

CmObject* CmArray::find(CmObject* query) const {
    return at(indexOf(query));
}

int32 CmArray::indexOf(CmObject* query) const {
    if (!query) return -1;
    for (int32 i = 0; i < entryCount; i++)
        if (entries[i]->isEqual(query)) return i;
    return -1;
}

CmIterator* CmArray::newIterator() const {
    return new CmArrayIterator(this);
}

bool CmArray::insertAt(int32 index, CmObject* object) {
    if (!object || index < 0 || index > entryCount || !growForOne()) return false;
    insertSlot(index, object);
    return true;
}

bool CmArray::replaceAt(int32 index, CmObject* object) {
    if (!object || index < 0 || index >= entryCount) return false;
    releaseEntry(entries[index]);
    entries[index] = object;
    retainEntry(object);
    return true;
}

int32 CmArray::findInsertPosition(CmObject* object, int32 low, int32 high) const {
    if (!object) return -1;
    if (entryCount == 0) return 0;
    if (low < 0) low = 0;
    if (low >= entryCount) low = entryCount - 1;
    int32 upper = (high > 0 && high < entryCount) ? high : entryCount - 1;
    if (upper == entryCount - 1 && object->compare(entries[entryCount - 1]) >= 0) return entryCount;
    if (low == 0 && object->compare(entries[0]) <= 0) return 0;
    int32 mid = low;
    high = upper;
    while (low <= high) {
        mid = (low + high) / 2;
        int32 c = object->compare(entries[mid]);
        if (c == 0) break;
        if (c > 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    int32 position = mid;
    while (position < entryCount && object->compare(entries[position]) >= 0) position++;
    return position;
}

bool CmArray::insertSorted(CmObject* object) {
    if (!object) return false;
    if (entryCount == 0) return add(object);
    return insertAt(findInsertPosition(object, 0, -1), object);
}

bool CmArray::mergeSorted(const CmContainer& other) {
    int32 added = other.count();
    if (added <= 0 || &other == this) return added <= 0;
    if (int64(entryCount) + added > 0x7FFFFFFF) return false;
    if (sizeField < entryCount + added && !resize(entryCount + added)) return false;

    // The other entries in order, whatever container holds them.
    std::unique_ptr<CmObject*[]> incoming(new (std::nothrow) CmObject*[added]);
    if (!incoming) return false;
    int32 n = 0;
    {
        std::unique_ptr<CmIterator> it(other.newIterator());
        while (!it->isDone() && n < added) incoming[n++] = it->next();
    }
    added = n;

    if (entryCount == 0 || incoming[0]->compare(entries[entryCount - 1]) >= 0) {
        for (int32 i = 0; i < added; i++) insertSlot(entryCount, incoming[i]);
        return true;
    }
    if (incoming[added - 1]->compare(entries[0]) <= 0) {
        std::memmove(entries + added, entries, sizeof(CmObject*) * size_t(entryCount));
        for (int32 i = 0; i < added; i++) {
            entries[i] = incoming[i];
            retainEntry(incoming[i]);
        }
        entryCount += added;
        return true;
    }
    // Positions among the existing entries, then one pass from the back that moves each run of
    // existing entries once and drops the new ones between the runs.
    std::unique_ptr<int32[]> positions(new (std::nothrow) int32[added]);
    if (!positions) return false;
    int32 low = 0;
    for (int32 i = 0; i < added; i++) {
        positions[i] = findInsertPosition(incoming[i], low, -1);
        if (positions[i] > low) low = positions[i] < entryCount ? positions[i] : entryCount - 1;
    }
    int32 source = entryCount - 1;
    int32 target = entryCount + added - 1;
    for (int32 i = added - 1; i >= 0; i--) {
        while (source >= positions[i]) entries[target--] = entries[source--];
        entries[target--] = incoming[i];
        retainEntry(incoming[i]);
    }
    entryCount += added;
    return true;
}

bool CmArray::swap(int32 i, int32 j) {
    if (i < 0 || i >= entryCount || j < 0 || j >= entryCount) return false;
    std::swap(entries[i], entries[j]);
    return true;
}

// CmOrderedArray

CmOrderedArray::CmOrderedArray(int32 capacity, int32 delta) : CmArrayStorage(capacity, delta) {}

CmOrderedArray::CmOrderedArray(const CmOrderedArray& other) : CmArrayStorage(other.sizeField, other.delta) {
    copyFrom(other);
}

CmOrderedArray::CmOrderedArray(const CmContainer& other) : CmArrayStorage(other.count(), 10) {
    copyFrom(other);
}

void CmOrderedArray::assign(const CmOrderedArray& other) {
    if (&other == this) return;
    takeShape(other);
    copyFrom(other);
}

int32 CmOrderedArray::findInsertPosition(CmObject* object) const {
    if (!object || entryCount == sizeField) return -1;
    if (entryCount == 0 || object->compare(entries[0]) < 0) return 0;
    if (object->compare(entries[entryCount - 1]) >= 0) return entryCount;
    int32 low = 0;
    int32 high = entryCount - 1;
    int32 mid = 0;
    while (low <= high) {
        mid = (low + high) / 2;
        int32 b = entries[mid]->compare(object);
        if (b == 0) break;
        if (b < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    if (object->compare(entries[mid]) < 0) return mid;
    int32 position = mid;
    while (position < entryCount && object->compare(entries[position]) >= 0) position++;
    return position;
}

bool CmOrderedArray::add(CmObject* object) {
    if (!object || !growForOne()) return false;
    int32 position = findInsertPosition(object);
    if (position < 0) return false;
    insertSlot(position, object);
    return true;
}

int32 CmOrderedArray::indexOf(CmObject* query) const {
    if (!query || entryCount == 0) return -1;
    if (entryCount <= 2) {
        for (int32 i = 0; i < entryCount; i++)
            if (entries[i]->isEqual(query)) return i;
        return -1;
    }
    int32 low = 0;
    int32 high = entryCount - 1;
    while (low <= high) {
        int32 mid = (low + high) / 2;
        int32 a = entries[mid]->compare(query);
        if (a == 0) {
            while (mid > 0 && entries[mid - 1]->compare(query) == 0) mid--;
            return mid;
        }
        if (a < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

CmObject* CmOrderedArray::find(CmObject* query) const {
    return at(indexOf(query));
}

bool CmOrderedArray::remove(CmObject* object) {
    int32 index = indexOf(object);
    if (index < 0) return false;
    for (; index < entryCount; index++)
        if (entries[index]->isEqual(object)) return removeAtIndex(index);
    return false;
}

bool CmOrderedArray::removeIdentical(CmObject* object) {
    int32 index = indexOf(object);
    if (index < 0) return false;
    for (; index < entryCount; index++)
        if (entries[index] == object) return removeAtIndex(index);
    return false;
}

CmIterator* CmOrderedArray::newIterator() const {
    return new CmOrderedArrayIterator(this);
}

// Iterators

bool CmArrayIterator::isDone() const {
    return index < 0 || index >= array()->count();
}

CmObject* CmArrayIterator::current() const {
    return isDone() ? nullptr : array()->at(index);
}

CmObject* CmArrayIterator::next() {
    if (isDone()) return nullptr;
    return array()->at(index++);
}

CmObject* CmArrayIterator::previous() {
    if (isDone()) return nullptr;
    return array()->at(index--);
}

CmObject* CmArrayIterator::advance(int32 n) {
    index += n;
    return current();
}

CmObject* CmArrayIterator::back(int32 n) {
    index -= n;
    return current();
}
