// `UScroller`: scrolls the nearest scroll view while the mouse is held near or beyond the edge of
// its visible area (drag packs and tables use it). It keeps the scroll view it found without a
// reference, its edge margin (in pixels, and the pause between steps in ms) and the horizontal
// and vertical step it computed; it must not be used after that scroll view is gone.
//
// This is the state its copies carry; finding the scroll view and stepping it are built with the
// scroll views. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UView;

class UScroller : public CmObject {
public:
    FOBJECT_TYPE(UScroller, CmObject)

    explicit UScroller(int32 margin = 0) : margin(margin) {}
    // Copies the scroll view, the margin and both steps.
    UScroller(const UScroller& other);
    UScroller& operator=(const UScroller& other);

    CmObject* clone() const override { return new UScroller(*this); }

    // Forgets the scroll view and sets both steps to 0.
    void reset();

    UView* getScrollView() const { return scrollView; }
    int32 getMargin() const { return margin; }
    void setMargin(int32 newMargin) { margin = newMargin; }
    int32 getHorizontalStep() const { return horizontalStep; }
    int32 getVerticalStep() const { return verticalStep; }
    // What the search for a scroll view found: the view (not counted) and the steps to apply.
    void setTarget(UView* view, int32 horizontal, int32 vertical);

private:
    UView* scrollView = nullptr;
    int32 margin = 0;
    int32 horizontalStep = 0;
    int32 verticalStep = 0;
};
