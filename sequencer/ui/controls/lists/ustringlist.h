// `UStringList`: a view that lists lines of text with one selected row (or none, -1); the list
// the program shows its start-up warnings in, and later the option menus' list popup. It draws
// its lines one row each from the top on a white field (the selected row highlighted; lines
// below the view's height are not shown), and a click on a row selects it.
//
// The list owns its texts. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

#include <vector>

class UStringList : public UView {
public:
    CMOBJECT_CLASS(UStringList, UView)

    UStringList();
    UStringList(const URect& frame, uint32 style);
    UStringList(const UStringList& other) = default;

    CmObject* clone() const override { return new UStringList(*this); }

    void addString(const char16* text);
    // False for an index out of range.
    bool removeString(int32 index);
    void removeAll();
    int32 countStrings() const { return static_cast<int32>(strings.size()); }
    // Null for an index out of range.
    const String* getString(int32 index) const;
    // -1 clears the selection; another index out of range is refused (false).
    bool setSelectedRow(int32 row);
    int32 getSelectedRow() const { return selectedRow; }
    uint32 getStyle() const { return style; }

    static constexpr int32 kRowHeight = 18;
    // The row at a client point's height; -1 below the last line.
    int32 findRowAt(const UPoint& where) const;

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;

private:
    std::vector<String> strings;
    int32 selectedRow = -1;
    uint32 style = 0;
};
