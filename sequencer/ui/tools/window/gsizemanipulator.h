// `GSizeManipulator`: resizes an object by dragging one edge or one corner of its rectangle (an
// event's start or end, a box in an editor). With kSizeSelection it drags the same edge of every
// selected object at once, each shown as its own rubber band. While it tracks, two edit
// modifiers of the group "Size Objects" act: "Disable Snapping" switches snapping off, "Common
// Position" moves all sized edges to one position instead of keeping their distances. At the end
// it sends one "Edit"/"Size" action to its viewer, which carries out the change.
//
// The horizontal position is kept between the left and right of the limit rect (of the
// common-position limit rect while "Common Position" is held); a limit rect without positive
// width sets no limit. Main thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/tools/window/gmanipulator.h"

#include <vector>

class CmArray;
class URubberBand;

class GSizeManipulator : public GManipulator {
public:
    CMOBJECT_CLASS(GSizeManipulator, GManipulator)

    // Size flags.
    enum SizeFlags : int32 {
        kLeftEdge = 0x001,   // the left edge follows the mouse
        kTopEdge = 0x002,    // the top edge follows the mouse
        kRightEdge = 0x004,  // the right edge (without kLeftEdge)
        kBottomEdge = 0x008, // the bottom edge (without kTopEdge)
        kSizeSelection = 0x010,
        kAlternative = 0x020,
        kNoSnapping = 0x040,
        kWriteClamped = 0x080, // the current rect takes the position after snapping and limits
        kEscapeCancels = 0x100,
    };

    // The edit modifiers read while tracking.
    static constexpr const char8* kModifierGroup = "Size Objects";
    static constexpr const char8* kDisableSnapping = "Disable Snapping";
    static constexpr const char8* kCommonPosition = "Common Position";
    // The action and its attributes.
    static constexpr const char8* kSizeAction = "Size";
    static constexpr const char8* kNewSize = "NewSize";
    static constexpr const char8* kOldSize = "OldSize";
    static constexpr const char8* kAlternativeAttribute = "Alternative";
    static constexpr const char8* kNoSnappingAttribute = "No Snapping";
    static constexpr const char8* kCommonPositionAttribute = "Common Position";
    static constexpr const char8* kObjectAttribute = "Object";
    static constexpr const char8* kAdditionalObjects = "Additional Objects";
    static constexpr const char8* kSizeSelectionAttribute = "SizeSelection";
    static constexpr const char8* kMaxSize = "MaxSize";
    static constexpr const char8* kLimitEnabled = "sizingLimitEnabled";
    static constexpr const char8* kLimitPositionSeconds = "gLimitPositionSeconds";
    // How far around the position the view is scrolled into sight.
    static constexpr int32 kAutoScrollMargin = 10;

    // Every rect empty.
    GSizeManipulator();
    // The object (not held, may be none) at objectRect; with the viewer's cross-hair enabled a
    // cross-hair hook with both lines is added.
    GSizeManipulator(GViewer* viewer, const UPoint& start, int32 sizeFlags, const FRect& objectRect,
                     const FRect& limitRect, CmObject* object);
    GSizeManipulator(const GSizeManipulator& other);
    ~GSizeManipulator() override;

    CmObject* clone() const override { return new GSizeManipulator(*this); }

    // Tracks until the button is up; false only when Escape cancelled it (kEscapeCancels).
    bool run() override;
    // Sends "Edit"/"Size" to the viewer unless the rect did not change. True.
    bool perform() override;
    // Off with kNoSnapping, or when exactly the "Disable Snapping" keys are held.
    bool isSnappingEnabled() override;
    virtual void getCurrentRect(FRect& out) const;
    virtual void getInitialRect(FRect& out) const;

    // Further objects sent with the action (not held).
    void addAdditionalObject(CmObject* object);
    void setCommonPositionLimit(const FRect& rect) { commonLimitRect = rect; }
    // Sent with the action from now on.
    void setLimitPosition(double seconds);
    bool isLimitEnabled() const { return limitEnabled; }
    double getLimitPosition() const { return limitPosition; }

    // How far the sized vertical (horizontal) edge moved.
    int32 getHorizontalDelta() const;
    int32 getVerticalDelta() const;

    int32 getSizeFlags() const { return sizeFlags; }
    const UPoint& getOffset() const { return offset; }
    // Added to the start point once and to every mouse position.
    void setOffset(const UPoint& value) { offset = value; }
    const FRect& getLimitRect() const { return limitRect; }
    const FRect& getCommonPositionLimit() const { return commonLimitRect; }
    CmObject* getObject() const { return object; }
    // The bands of the running drag (none outside run).
    int32 countBands() const { return static_cast<int32>(bands.size()); }
    URubberBand* getBand(int32 index) const;

    // The "Common Position" keys are held exactly.
    static bool isCommonPositionHeld();
    // The rubber-band edge bits of size flags.
    static int32 bandEdges(int32 sizeFlags);

protected:
    // One pass of the loop: the bands follow (x, y) with their distances, or all to x while
    // common; trackManipulation and the hooks are told.
    void moveBands(int32 x, int32 y, bool common);
    // The position (x, y) into the current rect's sized edges.
    void writePosition(int32 x, int32 y);
    // x kept within the limit in use; a limit without positive width keeps it where it is.
    int32 limitX(int32 x, bool common) const;
    void makeBands();
    void releaseBands();

    int32 sizeFlags = 0;
    UPoint offset;
    UPoint startCopy;
    FRect initialRect;
    FRect currentRect;
    FRect limitRect;
    FRect commonLimitRect;
    double limitPosition = 0.0;
    bool limitEnabled = false;
    CmObject* object = nullptr;
    CmArray* additionalObjects = nullptr;

    // The bands of the drag, one reference each, with the distance of each one's sized vertical
    // edge from the initial rect's.
    std::vector<URubberBand*> bands;
    std::vector<int32> distances;
};
