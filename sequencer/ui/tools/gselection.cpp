/*
 * Holds a list of distinct objects in insertion order and takes one reference on each for as long
 * as it is listed. Additions go through add, which refuses null and duplicates, and each way out
 * of the list gives the reference back. The range variant adds two ordered ends.
 */
#include "sequencer/ui/tools/gselection.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>

CMOBJECT_REGISTER(GSelection, CmObject, 0)
CMOBJECT_REGISTER(PRangeSelection, GSelection, 0)

GSelection::GSelection(int32 kind) : kind(kind) {}

GSelection::GSelection(const GSelection& other) : CmObject(other), kind(other.kind), objects(other.objects) {
    for (CmObject* object : objects) object->addRef();
}

GSelection::~GSelection() {
    removeAll();
}

CmObject* GSelection::at(int32 index) const {
    if (index < 0 || index >= count()) return nullptr;
    return objects[static_cast<size_t>(index)];
}

bool GSelection::contains(const CmObject* object) const {
    return object && std::find(objects.begin(), objects.end(), object) != objects.end();
}

bool GSelection::add(CmObject* object) {
    if (!object || contains(object)) return false;
    object->addRef();
    objects.push_back(object);
    return true;
}

bool GSelection::remove(CmObject* object) {
    auto it = std::find(objects.begin(), objects.end(), object);
    if (it == objects.end()) return false;
    // The entry goes before the release, which may destroy the object, so the list never holds a
    // dead pointer.
    objects.erase(it);
    object->release();
    return true;
}

void GSelection::removeAll() {
    std::vector<CmObject*> old;
    // Emptied first, so code run by a release finds an empty selection.
    old.swap(objects);
    for (CmObject* object : old) object->release();
}

void GSelection::replace(const std::vector<CmObject*>& replacement) {
    beginChange();
    // The new content takes its references before the old one lets go: an object in both lists
    // must not go away in between.
    std::vector<CmObject*> old;
    old.swap(objects);
    // Repeats are dropped by add: A, B, A becomes A, B.
    for (CmObject* object : replacement) add(object);
    for (CmObject* object : old) object->release();
    endChange();
}

PRangeSelection::PRangeSelection(double start, double end) : GSelection(kRange), start(0.0), end(0.0) {
    setRange(start, end);
}

void PRangeSelection::setRange(double a, double b) {
    // setRange(8, 3) stores 3 and 8, so start never exceeds end.
    start = std::min(a, b);
    end = std::max(a, b);
}
