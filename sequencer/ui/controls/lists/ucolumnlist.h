// `UColumnList`: the ordered columns (`UColumn`) of a list view, as a matrix view or a column
// header shows them. The list owns its columns.
//
// Reference counted; a view shown with it holds a reference. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class UColumn;

class UColumnList : public CmObject {
public:
    CMOBJECT_CLASS(UColumnList, CmObject)

    explicit UColumnList(int32 flags = 0);
    // Copies every column.
    UColumnList(const UColumnList& other);
    UColumnList& operator=(const UColumnList&) = delete;
    ~UColumnList() override;

    CmObject* clone() const override { return new UColumnList(*this); }

    // Appends a column of that width, title (null: none), minimum width (-1: the width) and
    // tooltip. The title is translated unless flags holds `UColumn::kVerbatimTitle`. Answers the
    // column (owned by the list).
    UColumn* addColumn(int32 width, const char16* title, int32 minWidth, int32 flags = 0,
                       const char16* tooltip = nullptr);
    int32 countColumns() const { return static_cast<int32>(columns.size()); }
    // Null outside the list.
    UColumn* getColumn(int32 index) const;
    // The sum of the column widths.
    int32 getTotalWidth() const;
    // The left edge of the column (the widths before it summed); the total width past the end.
    int32 getColumnLeft(int32 index) const;
    // The column under x (0 at the left edge of the first); -1 left of it or past the last.
    int32 findColumnAt(int32 x) const;
    int32 getFlags() const { return flags; }

private:
    std::vector<UColumn*> columns;
    int32 flags;
};
