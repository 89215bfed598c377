// The view list of the skin's "viewlist" element: the views of its "item" templates stacked along
// one axis (top to bottom or left to right), each spanning the list across the axis. Items are
// shown and hidden by boolean visibility values, have minimum, maximum and default sizes, can be
// resized with splitters between neighbours ("sizable"), and give up or take space first in their
// "compress-order" ("compressible") when the list changes size. A "size-to-content" list takes the
// sum of its items' extents; a "size-upstream" list grows or shrinks itself and its ancestors to
// fit them while its window is neither maximized nor full screen.
//
// `UViewListDescription` is the parsed element (shared by copies of the view), `UViewListItem`
// one item, `UViewListInjectionController` publishes the items' visibility values under the
// list's "controller-id" so that buttons and menus elsewhere in the skin show and hide them.
//
// Sizes come from the skin: every extent the list computes stays at 0 and above; what cannot be
// taken from the items overflows at the end of the list. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/views/uview.h"

#include <vector>

class IController;
class UIViewListElement;
class UValue;

class UViewListItem : public FObject {
public:
    enum Style : int32 { kSizable = 1, kCompressible = 2, kOptional = 4, kDefaultHide = 8 };

    UViewListItem(int32 style, const char8* name);
    ~UViewListItem() override;
    UViewListItem(const UViewListItem&) = delete;
    UViewListItem& operator=(const UViewListItem&) = delete;

    bool isSizable() const { return (style & kSizable) != 0; }
    bool isCompressible() const { return (style & kCompressible) != 0; }

    int32 style = 0;
    String name;
    String title;
    String valueName;
    // Along the list's axis; -1 when not given, 0 or below no limit.
    int32 minSize = -1;
    int32 maxSize = -1;
    int32 defaultSize = -1;
    // The remembered extent (what the user or the item's view last asked for); -1 until known.
    int32 currentSize = -1;
    int32 compressOrder = 0;
    // While built and shown (one reference).
    UView* view = nullptr;
    // Read as a boolean (one reference), or null: always shown.
    UValue* visibilityValue = nullptr;
};

class UViewListDescription : public FObject {
public:
    enum Style : int32 { kHorizontal = 0, kVertical = 1, kSizeToContent = 2, kSizeUpstream = 4 };
    // The element's attributes and the words of "style" of the list and of its items.
    static constexpr const char8* kControllerIdAttribute = "controller-id";
    static constexpr const char8* kValueAttribute = "value";
    static constexpr const char8* kMinAttribute = "min";
    static constexpr const char8* kMaxAttribute = "max";
    static constexpr const char8* kDefaultAttribute = "default";
    static constexpr const char8* kCompressOrderAttribute = "compress-order";

    UViewListDescription() = default;
    ~UViewListDescription() override;
    UViewListDescription(const UViewListDescription&) = delete;
    UViewListDescription& operator=(const UViewListDescription&) = delete;

    // The list and its "item" children in document order; null for an element without attributes.
    static UViewListDescription* create(const UIViewListElement& element);
    // Takes the caller's reference.
    void addItem(UViewListItem* item) { items.push_back(item); }

    bool isVertical() const { return (style & kVertical) != 0; }

    std::vector<UViewListItem*> items;
    String controllerId;
    int32 style = 0;
};

class UViewListView;

// Publishes the visibility values of the lists built for one controller under their
// "controller-id": findValue answers the first item of the first list (in the order they were
// built) whose value name matches.
class UViewListInjectionController : public FController {
public:
    FOBJECT_TYPE(UViewListInjectionController, FController)

    UViewListInjectionController() = default;
    UViewListInjectionController(const UViewListInjectionController& other);
    CmObject* clone() const override { return new UViewListInjectionController(*this); }

    UValue* findValue(const char8* name) override;
    // The injection controller behind an interface, or null for any other object.
    static UViewListInjectionController* cast(FUnknown* unknown);

    void addList(UViewListView* list) { views.push_back(list); }
    void removeList(UViewListView* list);

private:
    std::vector<UViewListView*> views;
};

class UViewListView : public UView {
public:
    FOBJECT_TYPE(UViewListView, UView)

    enum DragState : int32 { kDragging = 1, kNearEdge = 2 };
    // Each splitter is this many pixels wide on either side of a boundary.
    static constexpr int32 kSplitterReach = 2;

    struct LayoutEntry {
        UViewListItem* item;
        int32 extent;
    };

    // Takes a reference on description and controller (either may be null), binds the items'
    // visibility values, joins the controller's injection controller and builds the shown items.
    UViewListView(const URect& frame, UViewListDescription* description, IController* controller);
    UViewListView(const UViewListView& other);
    ~UViewListView() override;
    CmObject* clone() const override { return new UViewListView(*this); }

    void notify(CmObject* sender, int32 message) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    bool resized(const URect& oldClient) override;
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;
    bool constrainSize(URect& client) override;

    UViewListDescription* getDescription() const { return description; }
    UViewListInjectionController* getInjectionController() const { return injectionController; }
    UViewListItem* getSplitItem() const { return splitItem; }
    int32 getDragState() const { return dragState; }

    // Builds the views of the items now shown and drops those of the hidden ones.
    void updateItems(bool initial);
    // mode: 1 fit an empty frame, 2 the list may resize itself; fixed keeps its extent.
    void layoutItems(int32 mode, UViewListItem* fixed);
    std::vector<LayoutEntry> buildLayoutList() const;
    // Places diff = working − the summed extents on the candidates (sizable or compressible items
    // other than fixed). With mayResize what is left changes working; without it what is left goes
    // to the last candidate as far as its extent stays at 0 or above, and the rest is left as
    // space (or overflow) at the end, also when there is no candidate.
    static void distributeSpace(std::vector<LayoutEntry>& list, int32& working, bool mayResize,
                                UViewListItem* fixed);
    // The item whose edge a splitter at the coordinate along the axis moves, or null; nearEdge
    // tells which edge.
    UViewListItem* hitTestSplitter(int32 coordinate, bool& nearEdge) const;
    void dragSplitter(const UPoint& where);

private:
    void bindVisibilityValues();
    bool updateSplitterHover(const UPoint& where);
    void releaseItemViews();
    int32 along(const URect& rect) const;
    int32 sumMinExtents(UViewListItem* item, bool before) const;

    UViewListDescription* description = nullptr;
    IController* controller = nullptr;
    UViewListInjectionController* injectionController = nullptr;
    UViewListItem* splitItem = nullptr;
    int32 dragState = 0;
};
