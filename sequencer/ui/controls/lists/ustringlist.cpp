#include "sequencer/ui/controls/lists/ustringlist.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UStringList, UView, 0)

UStringList::UStringList() = default;

UStringList::UStringList(const URect& frame, uint32 listStyle) : UView(frame, nullptr), style(listStyle) {}

void UStringList::addString(const char16* text) {
    strings.emplace_back(text ? text : u"");
    invalidate();
}

bool UStringList::removeString(int32 index) {
    if (index < 0 || index >= countStrings()) return false;
    strings.erase(strings.begin() + index);
    if (selectedRow == index)
        selectedRow = -1;
    else if (selectedRow > index)
        selectedRow--;
    invalidate();
    return true;
}

void UStringList::removeAll() {
    strings.clear();
    selectedRow = -1;
    invalidate();
}

const String* UStringList::getString(int32 index) const {
    if (index < 0 || index >= countStrings()) return nullptr;
    return &strings[static_cast<size_t>(index)];
}

bool UStringList::setSelectedRow(int32 row) {
    if (row < -1 || row >= countStrings()) return false;
    if (row == selectedRow) return true;
    selectedRow = row;
    invalidate();
    return true;
}
