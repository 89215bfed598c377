// `UAlignView`: a container that places its children, taken together as one block, at its left
// edge, its right edge or its centre, keeping their vertical places and their places among each
// other; it places them again whenever a child is added or removed and whenever it is resized. A
// child added later is placed among the others as they were before they were moved. The skin's "align"
// element ("left", "right", "center" / "hcenter") makes one; its "group" text is kept as a hash
// that `isInGroup` compares.
//
// This is its least form: horizontal alignment of the block. The vertical keywords and the
// alternate and exchangeable views of the same family come with the rest of the layout views.
// Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UAlignView : public UView {
public:
    CMOBJECT_CLASS(UAlignView, UView)

    enum Alignment : int32 { kLeft = 0, kRight = 1, kCenter = 2 };

    UAlignView();
    // group: the skin's "group" text (null or empty: none), kept as its hash.
    UAlignView(const URect& frame, int32 alignment, const char8* group = nullptr);
    UAlignView(const UAlignView& other);

    CmObject* clone() const override { return new UAlignView(*this); }

    bool insertSubView(int32 index, UView* view) override;
    bool removeSubView(UView* view) override;
    bool resized(const URect& oldClient) override;

    int32 getAlignment() const { return alignment; }
    void setAlignment(int32 value);
    // Moves the block of children to its place.
    void alignChildren();

    // The hash the group text is kept as: for each character, hash = (hash * 64 + character)
    // modulo 0xFFFFFFFF, from 0; 0 for null.
    static uint32 hashGroup(const char8* text);
    // True when text hashes to the view's group (0 without a group).
    bool isInGroup(const char8* text) const { return hashGroup(text) == groupHash; }
    uint32 getGroupHash() const { return groupHash; }

private:
    int32 alignment = kLeft;
    uint32 groupHash = 0;
    // How far the children were moved in all from where they were added.
    int32 shift = 0;
};
