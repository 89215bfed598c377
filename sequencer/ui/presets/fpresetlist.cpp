/*
 * Keeps presets and sub-lists mixed in one owning array and translates between preset indexes,
 * which skip sub-lists, and positions in that array. Most index-based calls go through
 * positionOfPreset or getItem for this. Adding hands a reference to the array and removing gives
 * it up, so code that moves items between arrays adds a reference first. The attribute form keeps
 * the whole tree and also reads an older layout, while the binary form keeps only the ID and the
 * direct user presets.
 */
#include "sequencer/ui/presets/fpresetlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <vector>

FUnknown* FPresetList::newInstance() {
    return static_cast<FObject*>(new FPresetList);
}
MetaClass FPresetList::metaClass("FPresetList", &FPresetList::newInstance, nullptr, &FPresetItem::metaClass,
                                 0);
const MetaClass* FPresetList::getMetaClass() const {
    return &FPresetList::metaClass;
}
CMOBJECT_REGISTER(FPresetListOwnFile, FPresetList, 0)

namespace {

// Archives written by older versions name the class by its old name; it makes an `FPresetList`.
MetaClass legacyPresetListClass(FPresetList::kLegacyClassName, &FPresetList::newInstance, nullptr, nullptr,
                                0);

// How deep lists are being restored on this thread: a sub-list restores itself while its
// parent's items are read, so a forged file nesting lists without end would end the stack.
thread_local int32 restoringDepth = 0;

// Counts one level for as long as it lives, so that every return from restoreAttributes after its
// construction takes the level back.
struct RestoringLevel {
    RestoringLevel() { ++restoringDepth; }
    ~RestoringLevel() { --restoringDepth; }
    RestoringLevel(const RestoringLevel&) = delete;
    RestoringLevel& operator=(const RestoringLevel&) = delete;
};

// Owning means that the array takes over the reference passed to add and releases it on removal.
// This is why new items are added without a release and borrowed ones need an addRef.
CmArray* newItemArray() {
    auto* array = new CmArray(0, 10);
    array->setOwnership(CmContainer::kOwning);
    return array;
}

} // namespace

FPresetList::FPresetList() : items(newItemArray()) {}

// Name and ID start out equal but are separate from then on: setName changes only the name, setId
// only the ID.
FPresetList::FPresetList(const char16* text)
    : FPresetItem(text), id(text ? text : u""), items(newItemArray()) {}

// Sub-lists are cloned with their whole content, but a cloned preset still shares its settings
// object with the original.
FPresetList::FPresetList(const FPresetList& other) : FPresetItem(other), id(other.id), items(newItemArray()) {
    for (int32 i = 0; i < other.items->count(); ++i) items->add(other.items->at(i)->clone());
}

FPresetList::~FPresetList() {
    items->release();
}

void FPresetList::setId(const char16* text) {
    id.assign(text ? text : u"");
}

int32 FPresetList::countAllItems() const {
    return items->count();
}

FPresetItem* FPresetList::itemAt(int32 index) const {
    return static_cast<FPresetItem*>(items->at(index));
}

void FPresetList::appendItem(FPresetItem* item) {
    if (item) items->add(item);
}

// With the items preset A, list L, preset B, index 1 gives position 2: L is passed over without
// raising seen. An index of 2 runs off the end and gives -1.
int32 FPresetList::positionOfPreset(int32 index) const {
    if (index < 0) return -1;
    int32 seen = 0;
    for (int32 i = 0; i < items->count(); ++i) {
        if (itemAt(i)->isList()) continue;
        if (seen++ == index) return i;
    }
    return -1;
}

// The cast relies on a rule of the whole class: an item whose isList is false is an FPreset.
FPreset* FPresetList::presetAt(int32 index) const {
    const int32 position = positionOfPreset(index);
    return position < 0 ? nullptr : static_cast<FPreset*>(itemAt(position));
}

// Sub-lists are asked through the virtual countPresets, so a list class that overrides it supplies
// its own number.
int32 FPresetList::countPresets(bool recursive) {
    int32 count = 0;
    for (int32 i = 0; i < items->count(); ++i) {
        FPresetItem* item = itemAt(i);
        if (!item->isList())
            ++count;
        else if (recursive)
            count += item->asList()->countPresets(true);
    }
    return count;
}

const char16* FPresetList::getPresetName(int32 index) {
    FPreset* preset = presetAt(index);
    return preset ? preset->getName().text16() : nullptr;
}

CmObject* FPresetList::getPresetObject(int32 index) {
    FPreset* preset = presetAt(index);
    return preset ? preset->getObject() : nullptr;
}

// The permission is checked here as well because setName ignores a read-only preset silently, and
// the caller could not be told of the refusal.
bool FPresetList::renamePreset(int32 index, const char16* text) {
    FPreset* preset = presetAt(index);
    if (!preset || !preset->canModify()) return false;
    preset->setName(text);
    return true;
}

bool FPresetList::canModifyPreset(int32 index) {
    FPreset* preset = presetAt(index);
    return preset && preset->canModify();
}

bool FPresetList::isPresetNameEdited(int32 index) {
    FPreset* preset = presetAt(index);
    return preset && preset->isNameEdited();
}

void FPresetList::clearPresetNameEdited(int32 index) {
    if (FPreset* preset = presetAt(index)) preset->clearNameEdited();
}

int32 FPresetList::addPreset(CmObject* object, const char16* presetName, bool canModify, int32 index) {
    auto* preset = new FPreset(object, presetName);
    preset->setCanModify(canModify);
    if (index == -1) {
        items->add(preset);
        return countPresets(false) - 1;
    }
    // The new preset lands directly before the one it displaces, after any sub-lists ahead of it:
    // in A, L, B, index 1 puts it between L and B.
    const int32 position = positionOfPreset(index);
    if (position < 0)
        items->add(preset);
    else
        items->insertAt(position, preset);
    return index;
}

bool FPresetList::removePreset(int32 index) {
    const int32 position = positionOfPreset(index);
    if (position < 0 || !static_cast<FPreset*>(itemAt(position))->canModify()) return false;
    return items->removeAtIndex(position);
}

bool FPresetList::removeReadOnlyPresets() {
    bool removed = false;
    // Walks backwards because a removal shifts only the items behind it, which have been dealt
    // with already.
    for (int32 i = items->count() - 1; i >= 0; --i) {
        FPresetItem* item = itemAt(i);
        if (item->isList() || static_cast<FPreset*>(item)->canModify()) continue;
        items->removeAtIndex(i);
        removed = true;
    }
    return removed;
}

// Only direct presets are visited; the content of sub-lists is left out.
bool FPresetList::collectPresetObjects(CmContainer& container) {
    for (int32 i = 0; i < items->count(); ++i) {
        FPresetItem* item = itemAt(i);
        if (item->isList()) continue;
        if (CmObject* object = static_cast<FPreset*>(item)->getObject()) {
            // A sharing or owning container keeps a reference of its own.
            if (container.getOwnership() == CmContainer::kOwning) object->addRef();
            container.add(object);
        }
    }
    return true;
}

int32 FPresetList::countSubLists() {
    return countItems(false, true, false);
}

FPresetList* FPresetList::getSubList(int32 index) {
    FPresetItem* item = getItem(index, false, true);
    return item ? item->asList() : nullptr;
}

FPresetList* FPresetList::findSubList(const char16* listName) {
    if (!listName) return nullptr;
    for (int32 i = 0; i < items->count(); ++i) {
        FPresetItem* item = itemAt(i);
        if (item->isList() &&
            item->getName().compare(ConstString(listName), ConstString::kCaseSensitive) == 0)
            return item->asList();
    }
    return nullptr;
}

// The array takes over the only reference, so the answered pointer is borrowed and the caller must
// not release it.
FPresetList* FPresetList::addSubList(const char16* listName) {
    auto* list = new FPresetList(listName);
    items->add(list);
    return list;
}

FPresetItem* FPresetList::getItem(int32 index, bool presets, bool lists) const {
    if (!presets && !lists) return nullptr;
    if (presets && lists) return itemAt(index);
    if (index < 0) return nullptr;
    int32 seen = 0;
    for (int32 i = 0; i < items->count(); ++i) {
        FPresetItem* item = itemAt(i);
        // Exactly one kind is wanted at this point, so lists alone tells which: true passes over
        // presets, false passes over sub-lists.
        if (item->isList() != lists) continue;
        if (seen++ == index) return item;
    }
    return nullptr;
}

// A single-kind index counts only items of that kind: in A, L, B, index 0 for lists puts the item
// before L, at position 1. A negative index, or a call with neither kind chosen, appends.
void FPresetList::insertItem(int32 index, FPresetItem* item, bool presets, bool lists) {
    if (!item) return;
    if (presets && lists) {
        if (index < 0 || index >= items->count())
            items->add(item);
        else
            items->insertAt(index, item);
        return;
    }
    int32 seen = 0;
    for (int32 i = 0; i < items->count() && index >= 0; ++i) {
        FPresetItem* present = itemAt(i);
        const bool chosen = (presets && !present->isList()) || (lists && present->isList());
        if (!chosen) continue;
        if (seen++ == index) {
            items->insertAt(i, item);
            return;
        }
    }
    items->add(item);
}

// For preset A and a list L holding two presets, a recursive count gives 3 for presets alone, 1
// for lists alone and 4 for both. A sub-list is entered even when lists themselves are not
// counted.
int32 FPresetList::countItems(bool presets, bool lists, bool recursive) const {
    if (presets && lists && !recursive) return items->count();
    int32 count = 0;
    for (int32 i = 0; i < items->count(); ++i) {
        FPresetItem* item = itemAt(i);
        if (!item->isList()) {
            if (presets) ++count;
            continue;
        }
        if (lists) ++count;
        if (recursive) count += item->asList()->countItems(presets, lists, true);
    }
    return count;
}

// All direct items are tried before any sub-list is entered. Removal gives up the list's
// reference, so a caller that goes on using the item needs one of its own.
bool FPresetList::removeItem(FPresetItem* item, bool recursive) {
    if (!item) return false;
    for (int32 i = 0; i < items->count(); ++i)
        if (items->at(i) == item) return items->removeAtIndex(i);
    if (!recursive) return false;
    for (int32 i = 0; i < items->count(); ++i) {
        FPresetItem* present = itemAt(i);
        if (present->isList() && present->asList()->removeItem(item, true)) return true;
    }
    return false;
}

void FPresetList::removeItems(bool presets, bool lists) {
    for (int32 i = items->count() - 1; i >= 0; --i) {
        const bool isList = itemAt(i)->isList();
        if ((isList && lists) || (!isList && presets)) items->removeAtIndex(i);
    }
}

void FPresetList::removeAllItems() {
    items->removeAll();
}

// Sub-lists are matched by the incoming ID against the names here. A match is merged recursively,
// which leaves the incoming sub-list empty; the final removeAll then drops it. An unmatched
// sub-list moves over whole, with its content.
void FPresetList::merge(FPresetList& other) {
    if (&other == this) return;
    for (int32 i = 0; i < other.items->count(); ++i) {
        FPresetItem* item = other.itemAt(i);
        FPresetList* into = item->isList() ? findSubList(item->asList()->getId().text16()) : nullptr;
        if (into && into != item) {
            into->merge(*item->asList());
            continue;
        }
        // Both arrays hold the item until other is emptied, and that release would otherwise take
        // away the reference this list relies on.
        item->addRef();
        items->add(item);
    }
    other.items->removeAll();
}

void FPresetList::assign(const FPresetList& other) {
    if (&other == this) return;
    name = other.name;
    id = other.id;
    items->removeAll();
    for (int32 i = 0; i < other.items->count(); ++i) items->add(other.items->at(i)->clone());
}

void FPresetList::sortItems() {
    // Sub-lists first, in the order they were found; then the presets by name. Equal names keep
    // their order.
    std::vector<CmObject*> entries;
    entries.reserve(size_t(items->count()));
    for (int32 i = 0; i < items->count(); ++i) {
        // Without this reference, removeAll below would give up the list's hold on the items while
        // the vector still points at them. The add at the end hands the reference back to the
        // array.
        items->at(i)->addRef();
        entries.push_back(items->at(i));
    }
    items->removeAll();
    std::stable_sort(entries.begin(), entries.end(), [](CmObject* a, CmObject* b) {
        const bool aList = static_cast<FPresetItem*>(a)->isList();
        const bool bList = static_cast<FPresetItem*>(b)->isList();
        // Two sub-lists compare as equal, so the stable sort leaves them in their order: b, L2, A,
        // L1 becomes L2, L1, A, b.
        if (aList || bList) return aList && !bList;
        return a->compare(b) < 0;
    });
    for (CmObject* entry : entries) items->add(entry);
}

bool FPresetList::storeAttributes(FAttributes& attributes) {
    attributes.setString(kIdKey, id);
    attributes.setString(kNameKey, name);
    bool stored = false;
    // Clones are stored, so later changes to the list's own items do not reach the attribute set.
    // The add stands before the "or" so that it runs for every item, even once stored is true. An
    // empty list answers false.
    for (int32 i = 0; i < items->count(); ++i)
        stored = attributes.addToObjectList(kItemsKey, items->at(i)->clone(), true) || stored;
    return stored;
}

bool FPresetList::restoreAttributes(FAttributes& attributes) {
    items->removeAll();
    String text;
    // The ID is required; without it the restore fails and the list is left with no items, since
    // they were removed first.
    if (!attributes.getString(kIdKey, text)) return false;
    id = text;
    if (!attributes.getString(kNameKey, name)) name = id;
    // The outermost list sees depth 0 and its sub-lists 1. A list that sees 32 keeps its ID and
    // name but reads no items, and still counts as restored.
    if (restoringDepth >= kMaxStoredDepth) return true;
    RestoringLevel level;
    // An entry of another class is skipped; the entries after it are still read.
    const int32 stored = std::min(attributes.getListCount(kItemsKey), kMaxStoredItems);
    attributes.rewindList(kItemsKey);
    for (int32 i = 0; i < stored; ++i)
        if (CmObject* object = attributes.getNextFromObjectList(kItemsKey, "FPresetItem")) items->add(object);
    // The older keys are consulted only when the current form gave no items, so the two forms are
    // never mixed.
    if (items->count() > 0) return true;
    // The older form: the presets first, then the sub-lists.
    attributes.rewindList(kOldPresetsKey);
    for (int32 i = 0; i < kMaxStoredItems; ++i) {
        FAttributes* set = attributes.getNextFromSubList(kOldPresetsKey);
        if (!set) break;
        auto* preset = new FPreset;
        preset->restoreAttributes(*set);
        set->release();
        items->add(preset);
    }
    attributes.rewindList(kOldSubListsKey);
    for (int32 i = 0; i < kMaxStoredItems; ++i) {
        FAttributes* set = attributes.getNextFromSubList(kOldSubListsKey);
        if (!set) break;
        auto* list = new FPresetList;
        // An older sub-list without an ID is dropped, and the reading goes on with the next one.
        if (list->restoreAttributes(*set))
            items->add(list);
        else
            list->release();
        set->release();
    }
    return true;
}

bool FPresetList::save(CmArchive& archive) {
    if (!id.writeToArchive(archive)) return false;
    // Holds the chosen items only for the duration of the write; they are added without an addRef
    // because the list keeps its references.
    CmArray presets(0, 10);
    for (int32 i = 0; i < items->count(); ++i) {
        FPresetItem* item = itemAt(i);
        if (!item->isList() && static_cast<FPreset*>(item)->canModify()) presets.add(item);
    }
    return archive.writeObject(&presets, false) && archive.checkStream() == 0;
}

bool FPresetList::load(CmArchive& archive) {
    items->removeAll();
    if (!id.readFromArchive(archive)) return false;
    // The binary form carries no separate name, so a list whose name differs from its ID comes
    // back named after the ID.
    name = id;
    CmObject* object = archive.readObject("CmContainer");
    if (object) {
        auto* container = static_cast<CmContainer*>(object);
        const int32 count = std::min(container->count(), kMaxStoredItems);
        for (int32 i = 0; i < count; ++i) {
            CmObject* entry = container->at(i);
            if (!entry || !entry->isTypeOf("FPresetItem")) continue;
            // The list needs its own reference because the container that was read is released
            // below.
            entry->addRef();
            items->add(entry);
        }
        object->release();
    }
    return archive.checkStream() == 0;
}
