// `USeparatorView`: the draggable divider between two panes of a window. It lies between a first
// pane (left, or top when stacked) and a second pane (right, or bottom), shows a split cursor
// while the mouse is over it and moves the panes' common edge when it is dragged, keeping both
// panes at or above their minimum sizes. A double click can put it back where it was first
// attached; it keeps its place ("Position") with the window's saved view states; a linked
// divider moves the stacked dividers above it with it. It draws itself through the colour scheme
// or with an image.
//
// A pane is a list of views: the view given at construction and those added later. The lists
// hold no references; a view that is destroyed leaves them (the divider watches its change 2).
// The caller adds the divider to the panes' parent itself.
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

#include <vector>

class FMessage;

class USeparatorView : public UView {
public:
    CMOBJECT_CLASS(USeparatorView, UView)

    enum Style : uint32 {
        kStacked = 0x1,          // first on top, divider horizontal; clear: side by side
        kLimitFromLow = 0x2,     // moves at most the first view's width beyond its lowest place
        kLimitFromHigh = 0x4,    // moves at most the second view's width below its highest place
        kAdjustSecondOnly = 0x8, // construction makes room by moving the second pane only
        kAdjustFirstOnly = 0x10, // ... by moving the first pane only
        kSecondKeepsSize = 0x20, // on window resizes the first pane stretches; clear: the second
        kLiveDrag = 0x40,        // the panes follow the mouse; clear: a drag image, one move at the end
        kLinked = 0x80,          // a stacked divider moves the stacked dividers above it along
        kThin = 0x100,           // thickness 3, nothing drawn
        kTileImage = 0x200,      // the image is tiled along the divider instead of stretched
        kDisabled = 0x400,       // no split cursor, no dragging
        kDoubleClickResets = 0x800,
        kNotSaved = 0x1000, // the position stays out of the window's view states
        kOverlay = 0x2000,  // the panes touch; the divider overlaps them, draws nothing
        kDragging = 0x4000, // set by the view while a drag runs
    };

    // The stored attribute, the messages sent and the tooltip of kDoubleClickResets.
    static constexpr const char8* kPositionAttribute = "Position";
    static constexpr const char8* kResetPositionMessage = "Reset Position";
    static constexpr const char8* kSeparatorAttribute = "Separator";
    static constexpr const char8* kBeginManipulationMessage = "Begin Manipulation";
    static constexpr const char8* kEndManipulationMessage = "End Manipulation";
    static constexpr const char16* kResetTooltip = u"Reset Position with a Double-Click";
    // The named cursors of side-by-side and stacked panes.
    static constexpr const char8* kSideBySideCursor = "split-horizontal";
    static constexpr const char8* kStackedCursor = "split-vertical";

    static int32 getDefaultMinimumSize() { return 35; }
    static int32 getDefaultDividerSize() { return 5; }

    // How the image is drawn into the divider.
    enum ImageDrawing : int32 { kStretchImage, kTileImageHorizontally, kTileImageVertically };

    USeparatorView();
    // Builds the divider between the two views, moving their facing edges apart as the style
    // says to make room for it; size <= 0 is the default thickness. A reference is taken on
    // image.
    USeparatorView(UView* first, UView* second, uint32 style, UBitmap* image, int32 size);
    // The lists, style, minimum sizes, position, image (its own reference), thickness and drawing.
    USeparatorView(const USeparatorView& other);
    ~USeparatorView() override;

    CmObject* clone() const override { return new USeparatorView(*this); }

    // "Position": the divider's left (top when stacked) edge in the parent's client coordinates.
    bool storeAttributes(FAttributes& attributes) override;
    // A missing "Position" leaves the divider where it is; else it moves by the difference.
    bool restoreAttributes(FAttributes& attributes) override;
    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // Keeps both panes at their minimum sizes when the window changes size.
    bool resized(const URect& oldClient) override;
    // The first attach records the position a double click resets to.
    void attached(UView* parent) override;
    // A pane view's destruction drops it from the lists.
    void update(FUnknown* changed, int32 message) override;

    // With align, the view's far (near) edge first takes that of the pane's first view.
    void addFirstPaneView(UView* view, bool align);
    void addSecondPaneView(UView* view, bool align);
    void addFollower(UView* view);
    bool contains(const UView* view) const;
    // From the first list that holds it.
    void removeView(UView* view);
    // Null out of range.
    UView* firstPaneView(int32 index) const;
    UView* secondPaneView(int32 index) const;
    UView* follower(int32 index) const;
    // Ignored under kLimitFromHigh (kLimitFromLow) respectively.
    void setMinFirst(int32 size);
    void setMinSecond(int32 size);
    // Moves the divider and the panes by delta pixels along the split axis.
    void moveDivider(int32 delta, bool update);
    // Back to the position of the first attach.
    void resetPosition();

    uint32 getStyle() const { return style; }
    int32 getMinFirst() const { return minFirst; }
    int32 getMinSecond() const { return minSecond; }
    // -1 until the first attach.
    int32 getPosition() const { return position; }
    int32 getDividerSize() const { return dividerSize; }
    ImageDrawing getImageDrawing() const { return imageDrawing; }
    UBitmap* getImage() const { return image; }
    bool isStacked() const { return (style & kStacked) != 0; }
    // The divider's left (top when stacked) edge in the parent's client coordinates.
    int32 getEdge() const;

private:
    using ViewList = std::vector<UView*>;

    void watch(UView* view);
    void unwatch(UView* view);
    bool listed(const ViewList& list, const UView* view) const;
    // The stacked dividers of the parent above this one, topmost first.
    std::vector<USeparatorView*> linkedDividers() const;
    void moveLinked(int32 delta, bool update);
    // The divider's allowed range of its edge in window coordinates.
    void dragRange(int32& low, int32& high) const;
    // The split cursor, or false when a view under the mouse chooses its own (overlay dividers).
    bool chooseCursor();
    const char8* cursorName() const { return isStacked() ? kStackedCursor : kSideBySideCursor; }
    // A view's extent along the split axis.
    int32 extent(const UView* view) const;

    ViewList firstPane;
    ViewList secondPane;
    ViewList followers;
    uint32 style = 0;
    int32 minFirst = 35;
    int32 minSecond = 35;
    int32 position = -1;
    UBitmap* image = nullptr;
    int32 dividerSize = 5;
    ImageDrawing imageDrawing = kStretchImage;
};
