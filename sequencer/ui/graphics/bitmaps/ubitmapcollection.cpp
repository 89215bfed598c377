/*
 * Keeps an ordered list of bitmaps with a current one, and a variant that stands in for a
 * collection named in the skin. The plain collection is filled by its constructors, add and
 * addResource, and lookups hand out its bitmaps without adding a reference. The skin variant
 * forwards its calls to the collection that skinChanged last found, and until one is found it
 * answers with 0, false or null.
 */
#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapresource.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"

CMOBJECT_REGISTER(UBitmapCollection, CmObject, 0)
CMOBJECT_REGISTER(USkinBitmapCollection, UBitmapCollection, 0)

UBitmapCollection::UBitmapCollection() : bitmaps(5, 5), names(0, 10) {
    // Bitmaps are shared by reference, while the name strings belong to this collection alone.
    bitmaps.setOwnership(CmContainer::kSharing);
    names.setOwnership(CmContainer::kOwning);
}

UBitmapCollection::UBitmapCollection(UBitmap* bitmap, const char8* name) : UBitmapCollection() {
    add(bitmap, name);
    current = at(0);
}

UBitmapCollection::UBitmapCollection(int32 firstId, int32 count, void* module) : UBitmapCollection() {
    for (int32 i = 0; i < count; ++i) addResource(firstId + i, module);
    // Null when count is 0 or less, since at checks the range.
    current = at(0);
}

// The list ends at the first 0: {7, 9, 0} adds 7 and 9. Null ids give an empty collection.
UBitmapCollection::UBitmapCollection(const int32* ids, void* module) : UBitmapCollection() {
    for (const int32* id = ids; id && *id != 0; ++id) addResource(*id, module);
    current = at(0);
}

UBitmapCollection::UBitmapCollection(const UBitmapCollection& other) : UBitmapCollection() {
    for (int32 i = 0; i < other.bitmaps.count(); ++i) bitmaps.add(other.bitmaps.at(i));
    // Both collections own their strings, so each needs its own; the bitmaps above are the same
    // objects in both, which is why current can be taken over as it is.
    for (int32 i = 0; i < other.names.count(); ++i) names.add(other.names.at(i)->clone());
    current = other.current;
}

bool UBitmapCollection::addResource(int32 id, void* module) {
    auto* bitmap = new UBitmapResource(id, module);
    bitmaps.add(bitmap);
    bitmap->release();
    return true;
}

// Takes over the caller's reference: the list holds its own and the caller's is released here. A
// caller that goes on using the bitmap needs another reference. A null bitmap adds no name either.
bool UBitmapCollection::add(UBitmap* bitmap, const char8* name) {
    if (!bitmap) return false;
    bitmaps.add(bitmap);
    bitmap->release();
    names.add(new CmString(name ? name : ""));
    return true;
}

int32 UBitmapCollection::count() const {
    return bitmaps.count();
}

// An index outside the list leaves no current bitmap.
bool UBitmapCollection::select(int32 index) {
    current = at(index);
    return true;
}

UBitmap* UBitmapCollection::at(int32 index) const {
    if (index < 0 || index >= bitmaps.count()) return nullptr;
    return static_cast<UBitmap*>(bitmaps.at(index));
}

// The position of the name is used as the position of the bitmap, so both lists have to stay in
// step.
UBitmap* UBitmapCollection::find(const char8* name) const {
    CmString key(name ? name : "");
    int32 index = names.indexOf(&key);
    return index >= 0 ? at(index) : nullptr;
}

USkinBitmapCollection::USkinBitmapCollection(const char8* collectionName)
    : name(collectionName ? collectionName : "") {}

// The copy shares the resolved collection and needs its own reference, as each destructor releases
// one. A select through either of them shows in both while they share it.
USkinBitmapCollection::USkinBitmapCollection(const USkinBitmapCollection& other)
    : UBitmapCollection(other), USkinListener(other), resolved(other.resolved), name(other.name) {
    if (resolved) resolved->addRef();
}

USkinBitmapCollection::~USkinBitmapCollection() {
    if (resolved) resolved->release();
}

bool USkinBitmapCollection::addResource(int32 id, void* module) {
    return resolved ? resolved->addResource(id, module) : false;
}

int32 USkinBitmapCollection::count() const {
    return resolved ? resolved->count() : 0;
}

bool USkinBitmapCollection::select(int32 index) {
    return resolved ? resolved->select(index) : false;
}

UBitmap* USkinBitmapCollection::getCurrent() const {
    return resolved ? resolved->getCurrent() : nullptr;
}

UBitmap* USkinBitmapCollection::at(int32 index) const {
    return resolved ? resolved->at(index) : nullptr;
}

UBitmap* USkinBitmapCollection::find(const char8* collectionName) const {
    return resolved ? resolved->find(collectionName) : nullptr;
}

// Without a wizard or description the previous collection stays; a name the description does not
// know clears it.
void USkinBitmapCollection::skinChanged() {
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    if (!description) return;
    UBitmapCollection* found = description->findBitmapCollection(name);
    // Referenced before the old one is released, because the lookup may return the same collection
    // again.
    if (found) found->addRef();
    if (resolved) resolved->release();
    resolved = found;
}
