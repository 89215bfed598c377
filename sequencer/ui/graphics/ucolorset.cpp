/*
 * Keeps a colour set's name and its colour lists in a separately allocated object that each set
 * owns alone. Construction, copying and destruction manage that object, and the counts are read
 * from its lists. The lists start empty and no method here adds to them; lookups answer with fixed
 * values and the editing methods leave the set as it is.
 */
#include "sequencer/ui/graphics/ucolorset.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/ucolor.h"

#include <vector>

CMOBJECT_REGISTER(UColorSet, CmObject, 0)

struct UColorSet::Lists {
    std::vector<uint32> colours;
    std::vector<uint32> defaultColours;
    std::vector<String> names;
    std::vector<String> defaultNames;
    String name;
};

UColorSet::UColorSet(const char16* name) : lists(new Lists) {
    // A null name is allowed and leaves the set's name empty.
    if (name) lists->name = name;
}
// Copies the lists themselves, not the pointer: each destructor deletes its own, so a shared
// pointer would be deleted twice.
UColorSet::UColorSet(const UColorSet& other)
    : CmObject(other), lists(new Lists(*other.lists)), flags(other.flags) {}
UColorSet::~UColorSet() {
    delete lists;
}
const String& UColorSet::getName() const {
    return lists->name;
}
void UColorSet::setName(const char16*) {}
int32 UColorSet::getCount() const {
    return static_cast<int32>(lists->colours.size());
}
int32 UColorSet::getDefaultCount() const {
    // Counted from the default list, separately from getCount, so the two numbers need not agree.
    return static_cast<int32>(lists->defaultColours.size());
}
void UColorSet::addColor(const char16*, const UColor&, int32) {}
void UColorSet::removeAt(int32) {}
void UColorSet::removeAll() {}
UColor UColorSet::getColor(int32) const {
    return UColor(1);
}
void UColorSet::setColor(int32, const UColor&) {}
uint32 UColorSet::getPackedColor(int32) const {
    return 0;
}
const String& UColorSet::getColorName(int32) const {
    // Returned by reference into this set's own lists, so the string must not be used after the
    // set is destroyed.
    return lists->name;
}
void UColorSet::setColorName(int32, const char16*) {}
bool UColorSet::findIndex(const char16*, int32& index) const {
    // The index is written even though the answer is false, so a caller's variable holds -1
    // afterwards and not its earlier value.
    index = -1;
    return false;
}
UColor UColorSet::getColorByName(const char16*) const {
    return UColor(1);
}
void UColorSet::setColorByName(const char16*, const UColor&) {}
int32 UColorSet::indexOf(const UColor&) const {
    return -1;
}
uint32 UColorSet::getDefaultColor(int32) const {
    return 0;
}
const String& UColorSet::getDefaultColorName(int32) const {
    return lists->name;
}
void UColorSet::storeDefaults() {}
void UColorSet::resetToDefaults() {}
void UColorSet::increaseSaturation(int32) {}
void UColorSet::decreaseSaturation(int32) {}
void UColorSet::increaseLightness(int32) {}
void UColorSet::decreaseLightness(int32) {}
void UColorSet::setFixedSize(bool) {}
void UColorSet::setBatch(bool) {}
void UColorSet::flushChanges() {}
bool UColorSet::storeAttributes(FAttributes&) {
    return true;
}
bool UColorSet::restoreAttributes(FAttributes&) {
    return true;
}
bool UColorSet::save(CmArchive&) {
    return true;
}
bool UColorSet::load(CmArchive&) {
    return true;
}
void UColorSet::changed(int16) {}
void UColorSet::adjustHLS(int32, int32) {}
