// `GDragFrameFeedback`: what an editing viewer shows while objects are dragged over it: a frame
// of the dragged objects' size where they would land, following the mouse and snapped by the
// viewer, with the viewer's label text for that position beside the mouse.
//
// A drag of the viewer's own selection takes the frame's size from the selection's rect (range
// rect of a range selection, else the viewer's rect for the pack), which the pack is told as its
// dragged area; the grab offset is the mouse-down point's distance from that rect's corner, with
// the viewer's origin correction. A viewer whose objects do not move freely vertically
// (`GViewer::kMovesVertically` off) keeps the frame on its snapped row: the vertical grab offset
// is then measured from the snapped mouse-down point. Data dragged in from elsewhere is framed by
// the rect the viewer gives for the pack, drawn at the mouse. A pack that holds one axis
// (`UDragPack::kHeldVertical`: x fixed, `kHeldHorizontal`: y fixed) keeps the frame on it, snapping
// or not.
//
// Options: the viewer's cross-hair at the drag position (kShowCrossHair) and the viewer's
// automatic scrolling while the drag is shown (kAutoScroll). It holds a reference on its viewer.
// Main thread only, within the pack's drag loop; the pack owns it.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/tools/window/uoverlaydrawing.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/urect.h"

class GViewer;
class UDrawDevice;
class UDrawPort;
class UScheme;

class GDragFrameFeedback : public UDragFeedback {
public:
    enum Options : int32 {
        // The viewer's cross-hair follows the drag position.
        kShowCrossHair = 0x1,
        // The viewer scrolls automatically while the drag is over it.
        kAutoScroll = 0x2,
    };
    // The frame's pen: standard colour 0, width 1, dotted.
    static constexpr int32 kFramePenColor = 0;
    static constexpr int32 kFramePenStyle = 1;
    // How far the drawn area reaches beyond the frame on each side.
    static constexpr int32 kDrawnMargin = 2;

    // viewer may be null (nothing drawn, no offsets).
    GDragFrameFeedback(GViewer* viewer, UDragPack* pack);
    GDragFrameFeedback(const GDragFrameFeedback&) = delete;
    GDragFrameFeedback& operator=(const GDragFrameFeedback&) = delete;
    ~GDragFrameFeedback() override;

    void show(UDragPack* pack, UView* target) override;
    void hide(UDragPack* pack, UView* target) override;
    void move(UDragPack* pack, UView* target, const UPoint& where) override;
    // The package hides the frame before each automatic scroll step and shows it after.
    bool hideWhileScrolling() override { return true; }

    // A new port over view, or over the viewer for null (the caller releases it); null when
    // there is nothing to draw on.
    UDrawPort* getDrawPort(UView* view);
    // Places the frame for the current frame position (stored as the frame) and, with draw,
    // draws its outline; the drawn area then is the frame enlarged by kDrawnMargin.
    void drawFrame(UDragPack* pack, URect& frame, bool draw);
    // The frame position for the mouse point (screen coordinates): true when it differs from the
    // position at the start of the drag.
    bool framePosition(UDragPack* pack, const UPoint& mouse, UPoint& position);
    // Draws the label box of a text above and right of anchor (device coordinates) and answers
    // it: the text measured in the scheme's label font (else the default scheme's) from 5 pixels
    // right of and 3 above anchor, widened by 5 on the left and right and by 2 above and below,
    // then moved up by its own height; filled, framed and written in standard colour 0.
    static URect drawLabelBox(UDrawDevice& device, UScheme* scheme, const char16* text, const UPoint& anchor);

    GViewer* getViewer() const { return viewer; }
    // The mouse's distance from the dragged objects' corner.
    const UPoint& getGrabOffset() const { return grabOffset; }
    const UPoint& getOriginCorrection() const { return originCorrection; }
    const UPoint& getStartPosition() const { return startPosition; }
    const UPoint& getFramePosition() const { return framePos; }
    const URect& getFrame() const { return frame; }
    // The frame and the label as last drawn (viewer coordinates); empty once erased.
    const URect& getDrawnArea() const { return drawnArea; }
    const URect& getLabelRect() const { return labelRect; }
    // The label last shown ("" without one).
    const String& getLabel() const { return label; }
    bool isFromViewer() const { return fromViewer; }
    int32 getOptions() const { return options; }
    void setOptions(int32 value) { options = value; }

private:
    void drawAt(UDragPack* pack, const UPoint& mouse);
    void drawLabel();
    // With crossHairToo the cross-hair goes as well.
    void erase(bool crossHairToo);
    bool freeVertical() const;

    GViewer* viewer = nullptr;
    int32 options = 0;
    bool fromViewer = false;
    UPoint grabOffset;
    UPoint originCorrection;
    // The size of the dragged objects' rect of an own drag (none: a frame of zero size).
    UPoint draggedSize;
    UPoint framePos;
    UPoint startPosition;
    UPoint labelAnchor;
    URect frame;
    URect drawnArea;
    URect labelRect;
    String label;
    bool shown = false;
    UOverlayDrawing painter;
};
