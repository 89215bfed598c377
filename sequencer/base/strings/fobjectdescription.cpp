/*
 * Keeps a growable list of entries, each pairing a reference-counted object with two copied texts.
 * The list owns one reference to each entry and the entry one to its object, so emptying or
 * destroying the list releases the whole chain and may destroy the objects.
 */
#include "sequencer/base/strings/fobjectdescription.h"

#include "sequencer/base/containers/tarray.h"

#include <new>

IObjectDescriptionList* createObjectDescriptionList() {
    return new FObjectDescriptionList;
}

FObjectDescription::FObjectDescription(FUnknown* object, const char16* text, const char16* info)
    : object(object), text(text ? text : u""), info(info ? info : u"") {
    if (object) object->addRef();
}

FObjectDescription::~FObjectDescription() {
    if (object) object->release();
}

tresult FObjectDescription::queryInterface(const TUID& id, void** obj) {
    if (id == IObjectDescription::iid) {
        addRef();
        *obj = static_cast<IObjectDescription*>(this);
        // The caller owns the reference added above; ids other than this interface are left to
        // FObject.
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

FObjectDescriptionList::FObjectDescriptionList() : entries(new TArray<FObjectDescription*>(0, 10)) {}

FObjectDescriptionList::~FObjectDescriptionList() {
    removeAll();
    delete entries;
}

tresult FObjectDescriptionList::queryInterface(const TUID& id, void** obj) {
    if (id == IObjectDescriptionList::iid) {
        addRef();
        *obj = static_cast<IObjectDescriptionList*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

bool FObjectDescriptionList::add(FUnknown* object, const char16* text, const char16* info) {
    auto* description = new (std::nothrow) FObjectDescription(object, text, info);
    if (!description) return false;
    // When the append fails, the entry has only its creation reference, so releasing it destroys
    // it and gives back its hold on object.
    if (!entries->add(description)) {
        description->release();
        return false;
    }
    return true;
}

void FObjectDescriptionList::removeAll() {
    // An entry to which a caller added a reference outlives this call.
    for (int32 i = 0; i < entries->getCount(); ++i) entries->at(i)->release();
    entries->removeAll();
}

int32 FObjectDescriptionList::count() {
    return entries->getCount();
}

IObjectDescription* FObjectDescriptionList::get(int32 index) {
    if (index < 0 || index >= entries->getCount()) return nullptr;
    return entries->at(index);
}
