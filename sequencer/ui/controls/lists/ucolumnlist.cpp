/*
 * Holds an ordered row of columns and answers where they lie horizontally. A column's left edge is
 * never stored but summed from the widths before it, so a changed width needs no further upkeep.
 * The list owns its columns: a copy clones them, and the destructor releases them.
 */
#include "sequencer/ui/controls/lists/ucolumnlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/lists/ucolumn.h"

CMOBJECT_REGISTER(UColumnList, CmObject, 0)

UColumnList::UColumnList(int32 flags) : flags(flags) {}

UColumnList::UColumnList(const UColumnList& other) : CmObject(other), flags(other.flags) {
    columns.reserve(other.columns.size());
    for (const UColumn* column : other.columns) columns.push_back(new UColumn(*column));
}

UColumnList::~UColumnList() {
    for (UColumn* column : columns) column->release();
}

UColumn* UColumnList::addColumn(int32 width, const char16* title, int32 minWidth, int32 columnFlags,
                                const char16* tooltip) {
    const bool translate = (columnFlags & UColumn::kVerbatimTitle) == 0;
    auto* column = new UColumn(width < 0 ? 0 : width, title, minWidth, translate, tooltip);
    columns.push_back(column);
    return column;
}

UColumn* UColumnList::getColumn(int32 index) const {
    return index >= 0 && index < countColumns() ? columns[static_cast<size_t>(index)] : nullptr;
}

int32 UColumnList::getTotalWidth() const {
    return getColumnLeft(countColumns());
}

// An index past the end yields the full width, which getTotalWidth relies on. The sum is 64-bit
// and capped at INT32_MAX.
int32 UColumnList::getColumnLeft(int32 index) const {
    int64 left = 0;
    for (int32 i = 0; i < index && i < countColumns(); ++i)
        left += columns[static_cast<size_t>(i)]->getWidth();
    return left > INT32_MAX ? INT32_MAX : static_cast<int32>(left);
}

int32 UColumnList::findColumnAt(int32 x) const {
    if (x < 0) return -1;
    int64 right = 0;
    for (int32 i = 0; i < countColumns(); ++i) {
        right += columns[static_cast<size_t>(i)]->getWidth();
        // With widths 100 and 50, x 99 gives 0, x 100 gives 1 and x 150 gives -1.
        if (x < right) return i;
    }
    return -1;
}
