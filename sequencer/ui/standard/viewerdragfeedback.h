// `ViewerDragFeedback`: what a viewer shows while a drag is over it, and where the grab point
// lies in what is dragged.
//
// It yields the horizontal and vertical offsets of the grab point from the dragged objects'
// reference corner. For a drag of the viewer's own selection the corner is the top-left of the
// selection's range rect (`getRangeRect`) or, for other selections, of the pack's rect
// (`getObjectRect` on the pack, else the pack's drag rect); the grab point is the press point
// (`getDragAnchor` may move it) snapped through the viewer's `snapPoint`. The vertical offset is
// 0 unless the viewer's objects move vertically (`GViewer::kMovesVertically`). A drag from
// elsewhere has no offsets.
//
// Shown, it draws the viewer's cross-hair at the drag position (option kShowCrossHair) and the
// text of the viewer's `getDragInfo` in a label next to the pointer, on the overlay over the
// viewer's window; hidden, it erases both. It holds a reference on its viewer. Main thread only;
// the pack owns it.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/tools/window/uoverlaydrawing.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"

class GViewer;

class ViewerDragFeedback : public UDragFeedback {
public:
    enum Options : int32 {
        // The viewer's cross-hair follows the drag position.
        kShowCrossHair = 0x1,
    };

    // viewer may be null (no offsets, nothing drawn).
    ViewerDragFeedback(GViewer* viewer, UDragPack* pack);
    ViewerDragFeedback(const ViewerDragFeedback&) = delete;
    ViewerDragFeedback& operator=(const ViewerDragFeedback&) = delete;
    ~ViewerDragFeedback() override;

    void show(UDragPack* pack, UView* target) override;
    void hide(UDragPack* pack, UView* target) override;
    void move(UDragPack* pack, UView* target, const UPoint& where) override;
    bool hideWhileScrolling() override { return true; }

    GViewer* getViewer() const { return viewer; }
    int32 getHorizontalOffset() const { return offsetX; }
    int32 getVerticalOffset() const { return offsetY; }
    int32 getOptions() const { return options; }
    void setOptions(int32 value) { options = value; }
    // The label last shown ("" without one).
    const String& getLabel() const { return label; }

private:
    void draw(UDragPack* pack);
    void erase();

    GViewer* viewer = nullptr;
    int32 options = 0;
    int32 offsetX = 0;
    int32 offsetY = 0;
    // The drag position in the viewer's coordinates.
    UPoint position;
    bool shown = false;
    String label;
    UOverlayDrawing drawing;
};
