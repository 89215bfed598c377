/*
 * Holds tag lists and reference-counted property collections for skin elements. UTagList owns its
 * entries through pointers, so an entry's address stays the same while the list grows, and
 * references from the lookups last as long as the list.
 */
#include "sequencer/ui/skin/uitaglist.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/ustringlistvalue.h"

#include <cstring>

UTagList::UTagList() : entries(new TArray<UTagListEntry*>(0, 10)) {
    // Gives the entry returned on a miss a 16-bit title, like the titles of added entries.
    emptyEntry.title.toWideString();
}

UTagList::~UTagList() {
    for (int32 i = 0; i < entries->getCount(); ++i) delete entries->at(i);
    delete entries;
}

void UTagList::add(const char8* name, const char16* title, const char8* value) {
    auto* entry = new UTagListEntry;
    entry->name.assign(name ? name : "");
    entry->title.assign(title ? title : u"");
    entry->title.toWideString();
    entry->value.assign(value ? value : "");
    // The list owns the entry only after a successful insert; on failure it is freed here and the
    // list stays unchanged.
    if (!entries->insertAt(entries->getCount(), entry)) delete entry;
}

int32 UTagList::count() const {
    return entries->getCount();
}

const UTagListEntry* UTagList::getEntry(int32 index) const {
    if (index < 0 || index >= entries->getCount()) return nullptr;
    return entries->at(index);
}

// Duplicate names are accepted by add; later ones are reachable by index only.
int32 UTagList::indexOf(const char8* name) const {
    if (!name) return -1;
    for (int32 i = 0; i < entries->getCount(); ++i)
        if (std::strcmp(entries->at(i)->name.text8(), name) == 0) return i;
    return -1;
}

const UTagListEntry& UTagList::findEntry(const char8* name) const {
    const int32 index = indexOf(name);
    return index >= 0 ? *entries->at(index) : emptyEntry;
}

void UTagList::fillStringList(UStringListValue& value) const {
    // Silences the value while it is emptied and refilled, so listeners do not see a half-built
    // list.
    value.enableNotification(false);
    value.removeAll();
    for (int32 i = 0; i < entries->getCount(); ++i) value.append(entries->at(i)->title.text16());
    value.enableNotification(true);
    value.notifyChanged(UValue::kChanged);
}

UPropertyCollection::UPropertyCollection() = default;

UPropertyCollection::~UPropertyCollection() = default;

void UPropertyCollection::addProperty(const char16* name, const char16* value) {
    addChild(new UIPropertyElement(name, value));
}

UIPropertyCollectionElement::~UIPropertyCollectionElement() {
    setCollection(nullptr);
}

void UIPropertyCollectionElement::setCollection(UPropertyCollection* value) {
    if (value == collection) return;
    // The new reference is taken before the old one is released, in case releasing the old
    // collection would drop the last hold on the new one.
    if (value) value->addRef();
    UPropertyCollection* previous = collection;
    collection = value;
    if (previous) previous->release();
}
