// `UAlignView`: keeps its first subview placed inside its client area, on each axis by its own
// rule: centred, right- or bottom-aligned, centred only while it fits, or left where it is. It can
// grow (never shrink) with that subview, hide it while it does not fit wholly, or, with exactly two
// subviews, make the second fill the space beside ("hadjust") or below ("vadjust") the first. The
// skin's "align" element makes one ("style" words of `UIAlignElement`, "group" kept as a hash that
// `isInGroup` compares); the standard dialog uses one, right-aligned, for its row of buttons.
//
// The view is a layout boundary (`UView::kFixedSize`): size requests that descendants pass
// upwards stop here. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UAlignView : public UView {
public:
    CMOBJECT_CLASS(UAlignView, UView)

    // The style bits (the skin's align words).
    enum Style : int32 {
        kHCenter = 0x1,
        kVCenter = 0x2,
        kRight = 0x4,
        kBottom = 0x8,
        kHCenterLimitLeft = 0x10,   // centred while narrower than the client area, else at 0
        kHCenterLimitRight = 0x20,  // centred while narrower, else right-aligned
        kVCenterLimitTop = 0x40,    // centred while lower, else at 0
        kVCenterLimitBottom = 0x80, // centred while lower, else bottom-aligned
        kHideClipped = 0x100,       // shown only while wholly inside the client area
        kHAdjust = 0x200,           // two subviews: the second fills the area right of the first's width
        kVAdjust = 0x400,           // two subviews: the second fills the area below the first's height
        kResizeToChild = 0x800,     // grows (never shrinks) to the first subview's size
    };

    UAlignView();
    // group: the skin's "group" text (null or empty: none), kept as its hash.
    UAlignView(const URect& frame, int32 style, const char8* group = nullptr);
    UAlignView(const UAlignView& other);

    CmObject* clone() const override { return new UAlignView(*this); }

    // Each places the first subview afterwards (a refused base call places nothing).
    bool insertSubView(int32 index, UView* view) override;
    bool resized(const URect& oldClient) override;
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;
    // Only in two-subview mode, or while the view is in no window and its frame is empty: the
    // placement decides the rest.
    void sizeToContent(int32 marginX, int32 marginY) override;

    int32 getStyle() const { return style; }
    void setStyle(int32 value);
    // Places the first subview by the style.
    void alignChild();

    // The hash the group text is kept as: for each character, hash = (hash * 64 + character)
    // modulo 0xFFFFFFFF, from 0; 0 for null.
    static uint32 hashGroup(const char8* text);
    // True when text hashes to the view's group (0 without a group).
    bool isInGroup(const char8* text) const { return hashGroup(text) == groupHash; }
    uint32 getGroupHash() const { return groupHash; }

private:
    bool isTwoSubViewMode() const { return (style & (kHAdjust | kVAdjust)) != 0; }

    int32 style = kHCenter | kVCenter;
    uint32 groupHash = 0;
};
