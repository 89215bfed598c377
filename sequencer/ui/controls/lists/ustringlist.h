// `UStringList`: a view that lists lines of text with one selected row (or none, -1); the list
// the program shows its start-up and project-load warnings in, and later the option menus' list
// popup. It draws its lines one row each from the top on its field (white unless set; the
// selected row highlighted; lines below the view's height are not shown), in the default font
// unless a size is set, and a click on a row selects it.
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

    // The default row height.
    static constexpr int32 kRowHeight = 18;
    // At least 1.
    void setRowHeight(int32 height);
    int32 getRowHeight() const { return rowHeight; }
    // The field's colour, packed 0xAARRGGBB.
    void setBackgroundColor(uint32 argb);
    uint32 getBackgroundColor() const { return background; }
    // The lines' font size; 0 keeps the default font's.
    void setFontSize(int32 size);
    int32 getFontSize() const { return fontSize; }
    // The row at a client point's height; -1 below the last line.
    int32 findRowAt(const UPoint& where) const;

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;

private:
    std::vector<String> strings;
    int32 selectedRow = -1;
    uint32 style = 0;
    int32 rowHeight = kRowHeight;
    uint32 background = 0xFFFFFFFF;
    int32 fontSize = 0;
};
