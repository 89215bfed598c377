#include "sequencer/foundation/attributes/fattributelist.h"

#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <cstring>
#include <new>

uint16 cellOwnership(int32 ownership) {
    if (ownership == 1) return FAttributeValue::kOwned;
    if (ownership == 2) return FAttributeValue::kShared;
    return 0;
}

namespace {

template <class List> List* makeAttributeList(List** member) {
    if (!member) return nullptr;
    if (!*member) {
        *member = new (std::nothrow) List(0, 10);
        if (*member) (*member)->ownership = CmContainer::kOwning;
    }
    return *member;
}

// The first cell of a sorted list equal to the key, by binary search.
int32 sortedIndexOf(CmOrderedArray* list, const CmObject& key) {
    if (!list) return -1;
    int32 low = 0, high = list->count() - 1, found = -1;
    while (low <= high) {
        int32 mid = low + (high - low) / 2;
        int32 order = list->at(mid)->compare(&key);
        if (order == 0) {
            found = mid;
            high = mid - 1;
        } else if (order < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return found;
}

// The cell to set: the first with the key unless flag 4 asks for a new one.
template <class Cell, class Find, class Make>
Cell* cellFor(CmContainer* list, int32 flags, Find find, Make make) {
    if (!list) return nullptr;
    if (!(flags & FAttributeValue::kCreateAppend))
        if (Cell* existing = find()) return existing;
    Cell* cell = make();
    if (!cell) return nullptr;
    if (!list->add(cell)) {
        cell->release();
        return nullptr;
    }
    return cell;
}

FStringIDAttribute* nameCell(CmArray** member, const char8* name, int32 flags) {
    if (!name) return nullptr;
    CmArray* list = makeAttributeList(member);
    return cellFor<FStringIDAttribute>(
        list, flags, [&] { return findAttributeByName(list, name); },
        [&] { return new (std::nothrow) FStringIDAttribute(name, flags, false); });
}

FStringIDAttribute* sortedNameCell(CmOrderedArray** member, const char8* name, int32 flags) {
    if (!name) return nullptr;
    CmOrderedArray* list = makeAttributeList(member);
    return cellFor<FStringIDAttribute>(
        list, flags, [&] { return findAttributeValue(list, name); },
        [&] { return new (std::nothrow) FStringIDAttribute(name, flags, false); });
}

FIntIDAttribute* idCell(CmOrderedArray** member, int32 id, int32 flags) {
    CmOrderedArray* list = makeAttributeList(member);
    return cellFor<FIntIDAttribute>(
        list, flags, [&] { return findAttributeById(list, id); },
        [&] { return new (std::nothrow) FIntIDAttribute(id, flags); });
}

template <class List> void copyList(List** target, const List* source) {
    if (!target) return;
    if (*target) (*target)->release();
    *target = nullptr;
    if (!source) return;
    List* copy = new (std::nothrow) List(0, 10);
    if (!copy) return;
    copy->ownership = CmContainer::kOwning;
    for (int32 i = 0; i < source->count(); i++) {
        auto* cell = static_cast<FAttributeValue*>(source->at(i));
        if (cell->hasMark(FAttributeValue::kNotCopied)) continue;
        CmObject* clone = cell->clone();
        if (clone && !copy->add(clone)) clone->release();
    }
    *target = copy;
}

} // namespace

CmArray* getOrCreateAttributeList(CmArray** member) {
    return makeAttributeList(member);
}

FStringIDAttribute* findAttributeByName(CmArray* list, const char8* name) {
    int32 index = indexOfAttribute(list, name);
    return index < 0 ? nullptr : static_cast<FStringIDAttribute*>(list->at(index));
}

int32 indexOfAttribute(CmArray* list, const char8* name) {
    if (!list || !name) return -1;
    int32 n = list->count();
    CmObject* const* entries = list->getEntries();
    for (int32 i = 0; i < n; i++)
        if (std::strcmp(static_cast<FStringIDAttribute*>(entries[i])->getName(), name) == 0) return i;
    return -1;
}

bool setAttributeInt(CmArray** member, const char8* name, int64 value, int32 flags) {
    FStringIDAttribute* cell = nameCell(member, name, flags);
    if (cell) cell->setInt(value);
    return cell != nullptr;
}

bool setAttributeValueFloat(CmArray** member, const char8* name, double value, int32 flags) {
    FStringIDAttribute* cell = nameCell(member, name, flags);
    if (cell) cell->setFloat(value);
    return cell != nullptr;
}

bool setAttributeString8(CmArray** member, const char8* name, const char8* text, bool reference,
                         int32 flags) {
    FStringIDAttribute* cell = nameCell(member, name, flags);
    if (cell) cell->setString8(text, reference);
    return cell != nullptr;
}

bool setAttributeString16(CmArray** member, const char8* name, const char16* text, bool reference,
                          int32 flags) {
    FStringIDAttribute* cell = nameCell(member, name, flags);
    if (cell) cell->setString16(text, reference);
    return cell != nullptr;
}

bool setAttributeObject(CmArray** member, const char8* name, CmObject* object, int32 ownership, int32 flags) {
    if (!object) {
        if (member) removeAttribute(*member, name);
        return true;
    }
    FStringIDAttribute* cell = nameCell(member, name, flags);
    if (cell) cell->setObject(object, cellOwnership(ownership));
    return cell != nullptr;
}

bool removeAttribute(CmArray* list, const char8* name) {
    int32 index = indexOfAttribute(list, name);
    return index >= 0 && list->removeAtIndex(index);
}

CmOrderedArray* getOrCreateAttributeList(CmOrderedArray** member) {
    return makeAttributeList(member);
}

FStringIDAttribute* findAttributeValue(CmOrderedArray* list, const char8* name) {
    int32 index = indexOfAttributeValue(list, name);
    return index < 0 ? nullptr : static_cast<FStringIDAttribute*>(list->at(index));
}

int32 indexOfAttributeValue(CmOrderedArray* list, const char8* name) {
    if (!name) return -1;
    FStringIDAttribute key(name, 0, true);
    return sortedIndexOf(list, key);
}

bool setAttributeValueInt(CmOrderedArray** member, const char8* name, int64 value, int32 flags) {
    FStringIDAttribute* cell = sortedNameCell(member, name, flags);
    if (cell) cell->setInt(value);
    return cell != nullptr;
}

bool setAttributeValueFloat(CmOrderedArray** member, const char8* name, double value, int32 flags) {
    FStringIDAttribute* cell = sortedNameCell(member, name, flags);
    if (cell) cell->setFloat(value);
    return cell != nullptr;
}

bool setAttributeValueString(CmOrderedArray** member, const char8* name, const char16* text, bool reference,
                             int32 flags) {
    FStringIDAttribute* cell = sortedNameCell(member, name, flags);
    if (cell) cell->setString16(text, reference);
    return cell != nullptr;
}

bool setAttributeValueString8(CmOrderedArray** member, const char8* name, const char8* text, bool reference,
                              int32 flags) {
    FStringIDAttribute* cell = sortedNameCell(member, name, flags);
    if (cell) cell->setString8(text, reference);
    return cell != nullptr;
}

bool setAttributeValueText(CmOrderedArray** member, const char8* name, const ConstString& text, int32 flags) {
    FStringIDAttribute* cell = sortedNameCell(member, name, flags | FAttributeValue::kCreateNotStored);
    if (cell) cell->setText(text);
    return cell != nullptr;
}

bool setAttributeValueObject(CmOrderedArray** member, const char8* name, CmObject* object, int32 ownership,
                             int32 flags) {
    if (!object) {
        if (member) removeAttributeValue(*member, name);
        return true;
    }
    FStringIDAttribute* cell = sortedNameCell(member, name, flags);
    if (cell) cell->setObject(object, cellOwnership(ownership));
    return cell != nullptr;
}

bool setAttributeValueUnknown(CmOrderedArray** member, const char8* name, FUnknown* unknown, int32 ownership,
                              int32 flags) {
    if (!unknown) {
        if (member) removeAttributeValue(*member, name);
        return true;
    }
    FStringIDAttribute* cell = sortedNameCell(member, name, flags);
    if (cell) cell->setInterface(unknown, cellOwnership(ownership));
    return cell != nullptr;
}

bool removeAttributeValue(CmOrderedArray* list, const char8* name) {
    int32 index = indexOfAttributeValue(list, name);
    return index >= 0 && list->removeAtIndex(index);
}

FIntIDAttribute* findAttributeById(CmOrderedArray* list, int32 id) {
    int32 index = indexOfAttributeById(list, id);
    return index < 0 ? nullptr : static_cast<FIntIDAttribute*>(list->at(index));
}

int32 indexOfAttributeById(CmOrderedArray* list, int32 id) {
    FIntIDAttribute key(id);
    return sortedIndexOf(list, key);
}

bool setAttributeIntById(CmOrderedArray** member, int32 id, int64 value, int32 flags) {
    FIntIDAttribute* cell = idCell(member, id, flags);
    if (cell) cell->setInt(value);
    return cell != nullptr;
}

bool setAttributeFloatById(CmOrderedArray** member, int32 id, double value, int32 flags) {
    FIntIDAttribute* cell = idCell(member, id, flags);
    if (cell) cell->setFloat(value);
    return cell != nullptr;
}

bool setAttributeStringById(CmOrderedArray** member, int32 id, const char8* text, bool reference,
                            int32 flags) {
    FIntIDAttribute* cell = idCell(member, id, flags);
    if (cell) cell->setString8(text, reference);
    return cell != nullptr;
}

bool setAttributeStringById(CmOrderedArray** member, int32 id, const char16* text, bool reference,
                            int32 flags) {
    FIntIDAttribute* cell = idCell(member, id, flags);
    if (cell) cell->setString16(text, reference);
    return cell != nullptr;
}

bool setAttributeObjectById(CmOrderedArray** member, int32 id, CmObject* object, int32 ownership,
                            int32 flags) {
    if (!object) {
        int32 index = member ? indexOfAttributeById(*member, id) : -1;
        if (index >= 0) (*member)->removeAtIndex(index);
        return true;
    }
    FIntIDAttribute* cell = idCell(member, id, flags);
    if (cell) cell->setObject(object, cellOwnership(ownership));
    return cell != nullptr;
}

void copyAttributeList(CmArray** target, const CmArray* source) {
    copyList(target, source);
}

void copyAttributeList(CmOrderedArray** target, const CmOrderedArray* source) {
    copyList(target, source);
}
