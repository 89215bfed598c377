// The demo editor's document: coloured boxes in two views, one above the other, inside the
// window's scroll view. Each view keeps its own boxes; the second one shows its content mirrored
// (its boxes are laid out from the right edge), the way a second viewer of one edit unit looks at
// the same kind of data from the other side.
//
// Seams for the editing layer (viewer, selection, tools, edit units): `DemoBoxView` becomes the
// viewer subclass once the viewer lands, the boxes become its shown objects, and the edit
// actions ("Move", "Duplicate", "Size", "LineManipulation") change them through `moveBox`,
// `addBox` and `sizeBox`, which report each change. Main thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/views/uview.h"

#include <functional>
#include <string>
#include <vector>

namespace demoeditor {

// One reported line of the program (printed and flushed at once).
using Report = std::function<void(const std::string&)>;

struct Box {
    int32 id = 0;
    FRect rect;
    uint32 colour = 0; // 0xRRGGBB
};

class DemoBoxView : public UView {
public:
    // A view of that size named name, with the boxes given; mirrored views are the second
    // viewer of the unit.
    DemoBoxView(const FRect& frame, const char16* name, int32 number, bool mirrored, std::vector<Box> boxes,
                Report report);

    CmObject* clone() const override { return nullptr; }
    // The background, then each box filled with its colour, the later ones on top.
    bool drawSubViews(const URect& update) override;

    int32 getNumber() const { return number; }
    bool isMirrored() const { return mirrored; }
    const std::vector<Box>& getBoxes() const { return boxes; }
    // The box with that id, or null.
    const Box* findBox(int32 id) const;
    // The topmost box under a point of the view's client area, or null.
    const Box* boxAt(int32 x, int32 y) const;

    // The edits the editing layer performs; each redraws and reports "box <view> <id> <l> <t>
    // <r> <b>". False for an unknown id.
    bool moveBox(int32 id, int32 dx, int32 dy);
    bool sizeBox(int32 id, const FRect& rect);
    // A copy of the box with that id at an offset, under a new id; its id, or 0.
    int32 addBox(int32 id, int32 dx, int32 dy);
    bool removeBox(int32 id);
    // Reports every box.
    void reportBoxes() const;

    static constexpr uint32 kBackground = 0xF0F0F0;

private:
    void reportBox(const Box& box) const;

    int32 number;
    bool mirrored;
    std::vector<Box> boxes;
    int32 nextId;
    Report report;
};

// The demo's two views: three boxes in the first, two in the mirrored second.
std::vector<Box> firstViewBoxes();
std::vector<Box> secondViewBoxes();

} // namespace demoeditor
