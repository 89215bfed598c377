// `UScroller`: scrolls the nearest scroll view while the mouse is held near or beyond the edge of
// its visible area (drag packs and tables use it). It keeps the scroll view it found without a
// reference, its edge margin (in pixels, and the pause between steps in ms) and the horizontal
// and vertical step it computed; it must not be used after that scroll view is gone.
//
// A drag loop calls `prepare` with the view under the mouse on each pass and, when it answers
// true, `scroll`; steps then come at most once per margin milliseconds. Main thread only.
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
    // Finds the nearest scroll view around view and the steps that bring the mouse, grown by the
    // margin on every side, into its visible area; true when either step is not 0.
    bool prepare(UView* view);
    // Applies the steps once (as the user's changes), lets the content move at once, then waits
    // out the margin in milliseconds since the last step. Nothing without a scroll view.
    void scroll();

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
