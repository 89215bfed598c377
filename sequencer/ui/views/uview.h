// `UView`: the base of every visible element: windows, window contents, controls and the custom
// views of the editors. A view is a node of a view tree: a parent (not referenced), an ordered
// list of subviews (drawn first to last, so the last is on top; the parent holds one reference
// on each), a frame rectangle in the parent's client coordinates and a client rectangle inside
// the frame.
//
// Four coordinate systems: frame-local (origin at the frame's top-left), client (frame-local
// minus the client rectangle's left/top; content, subview frames and mouse handlers use it),
// parent client, and window (the client coordinates of the root window). A tree becomes live
// ("attached") when its root is shown in a window; invalidation and drawing only reach a window
// from an attached, showing view.
//
// Views send change message 11 after a resize, 12 after a move and 2 from the destructor.
// Main thread only.
#pragma once

#include "sequencer/base/containers/cmdlinkedlist.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/win/urect.h"

class CmContainer;
class CmOrderedArray;
class FObjectFilter;
class UBitmap;
class UBrush;
class UCursor;
class UDragPack;
class UKeyCode;
class UPoint;
class UScheme;
class UValue;
class UWindow;

class UView : public CmObject {
public:
    CMOBJECT_CLASS(UView, CmObject)

    // The keys of a view's stored state.
    static constexpr const char8* kClientSize = "ClientSize";
    static constexpr const char8* kFrameRect = "FrameRect";
    static constexpr const char8* kSubViews = "SubViews";
    static constexpr const char8* kViewDepth = "View Depth";

    enum Flags : uint32 {
        kVisible = 0x1,
        kFocusable = 0x4,
        kTakesRightClicks = 0x8,
        kPressed = 0x10,
        kLayoutSuspended = 0x20,
        kRelayoutAlways = 0x40,
        kDisabled = 0x80,
        kAttachLeft = 0x100,
        kAttachTop = 0x200,
        kAttachRight = 0x400,
        kAttachBottom = 0x800,
        kAttachAll = 0xF00,
        kPersistent = 0x1000,
        kNoDragScroll = 0x2000,
        kMouseOver = 0x4000,
        kLayoutVisibleOnly = 0x8000,
        kNoRemoteFocus = 0x10000,
        kWantsAncestorSize = 0x20000,
        kRelaysAncestorSize = 0x40000,
        kWantsAncestorMove = 0x80000,
        kRelaysAncestorMove = 0x100000,
        kAttached = 0x200000,
        kFixedSize = 0x400000,
        kSizeLocked = 0x800000,
    };

    // Messages sent to the dependents.
    enum Messages : int32 { kResized = 11, kMoved = 12 };

    UView();
    UView(const URect& frame, const char16* name);
    // Copies the members; the copy is not in a tree and has no subviews.
    UView(const UView& other);
    UView& operator=(const UView&) = delete;
    ~UView() override;

    CmObject* clone() const override { return new UView(*this); }

    // Drawing; update is in frame-local coordinates for draw and drawFrame, client coordinates
    // for drawSubViews.
    virtual bool draw(const URect& update);
    virtual bool drawSubViews(const URect& update);
    virtual bool drawFrame(const URect& update);
    virtual void setPressed(bool pressed);
    virtual void setMouseOver(bool over);
    // Passed to the subviews, last to first; false when disabled.
    virtual bool activate(bool active);
    // Rectangles in client coordinates. Ignored (false) without a window or while not showing.
    virtual bool invalidateRect(const URect& rect);
    // Invalidates and, unless the window collects updates, has it draw now.
    virtual bool redrawRect(const URect& rect);
    virtual bool isCollectingUpdates() const;
    // Visible, in a tree, and the parent showing; a window answers for itself.
    virtual bool isShowing() const;
    virtual bool show();
    virtual bool hide();
    virtual UScheme* getScheme() const;
    virtual const UBrush* getBackgroundBrush(UView* requester) const;
    // A new bitmap (one reference for the caller) of the view's image, with or without its
    // frame: in an open window what the window shows there, a view in no tree drawn through a
    // render window (urenderwindow.cpp); null for a view in a tree without a window and when no
    // bitmap can be made (no graphics back end, an empty view).
    virtual UBitmap* createImage(bool withFrame);
    // where in client coordinates. The base offers a press to the subviews from the top one down
    // (focus on click, frame presses, right-button presses passed through); see uviewinput.cpp.
    virtual bool onMouseDown(const UPoint& where);
    virtual bool onMouseUp(const UPoint& where);
    virtual bool onMouseMove(const UPoint& where);
    // The pointer came over the view; true claims it as the window's mouse-over view. The base
    // answers the cursor hook.
    virtual bool onMouseEnter(const UPoint& where);
    virtual bool onMouseExit(const UPoint& where);
    // The mouse position in client coordinates; false without a window or when it has none.
    virtual bool getMousePosition(UPoint& out);
    // Buttons held now (1 left, 2 middle, 4 right); 0 without a window.
    virtual int32 getMouseButtons() const;
    virtual void setEnabled(bool enabled);
    // False when disabled here or in an ancestor.
    virtual bool isEnabled() const;
    // The base takes PgUp and PgDown without modifiers for the nearest scroll view ancestor.
    virtual bool onKeyDown(const UKeyCode& key);
    virtual bool onKeyUp(const UKeyCode& key);
    virtual bool isFocusable() const;
    virtual void onFocusGained();
    virtual void onFocusLost();
    // Passed to the nearest ancestor that is a "UScrollView".
    virtual void drawFocus(bool focused);
    // tick: the idle step's millisecond count; for views registered with the desktop.
    virtual void onIdle(int64 tick);
    // The drag calls of the drag pack, where in client coordinates. Enter: true to become the
    // drag's target (the base takes no drags); inside: true when the target accepts the drag at
    // where; drop: 0 nothing done, 1 moved, 2 copied.
    virtual bool onDragEnter(const UPoint& where, UDragPack* drag);
    virtual bool onDragLeave(const UPoint& where, UDragPack* drag);
    virtual bool onDragInside(const UPoint& where, UDragPack* drag);
    virtual int32 onDrop(const UPoint& where, UDragPack* drag);
    // The parent takes over the caller's reference on success.
    virtual bool addSubView(UView* view);
    // Index count appends; an index out of range refuses and the caller keeps its reference.
    virtual bool insertSubView(int32 index, UView* view);
    // The reference passes back to the caller; false (nothing touched) when view is no subview.
    virtual bool removeSubView(UView* view);
    // Removes and releases every subview.
    virtual void removeAllSubViews();
    // A subview or, recursively, inside one.
    virtual bool containsView(const UView* view) const;
    virtual bool bringToFront(UView* subView);
    virtual bool sendToBack(UView* subView);
    virtual void setName(const char16* text);
    // A tooltip text, or a "tipexID" set.
    virtual bool hasTooltip() const;
    virtual bool getTooltip(String& out, const UPoint* where);
    virtual bool getCommand(String& category, String& commandName);
    virtual const URect& getClientRect() const;
    // frame in the parent's client coordinates; with invalidate the parent redraws what changed.
    virtual bool setSize(const URect& frame, bool invalidate);
    virtual bool moved();
    // Lays the subviews out by their attach flags, then sends message 11.
    virtual bool resized(const URect& oldClient);
    virtual bool setSubViewSize(UView* subView, const URect& frame, bool invalidate);
    // Lets the view correct a proposed client rectangle; false when it did.
    virtual bool constrainSize(URect& client);
    virtual void ancestorSized();
    virtual bool makePointVisible(const UPoint& where, int32 how);
    // Asks the nearest ancestor answering the scroll interface; false when there is none.
    virtual bool makeRectVisible(const URect& rect, int32 how);
    // Fits the frame around the visible subviews plus the margins; a negative margin keeps that
    // dimension.
    virtual void sizeToContent(int32 marginX, int32 marginY);
    virtual void updateClientRect();
    virtual bool hitTest(const UPoint& where) const;
    virtual UWindow* getWindow() const;
    virtual bool isWindowOpen() const;
    virtual void enableControls(bool enable);
    // The value a remote-control assignment binds to at where, and its name.
    virtual bool getPlugValue(const UPoint& where, bool check, UValue*& value, String& name);
    // Holds a reference on the device.
    virtual void setDrawDevice(FObject* device);
    // The device that paints this view, with a reference for the caller; origin grows by the
    // offsets walked up to the view that has one. Null when none.
    virtual FObject* getDrawDevice(UPoint& origin);
    // Adds the position of this view's client origin in window coordinates.
    virtual void getWindowOffset(UPoint& offset) const;
    virtual bool onFrameMouseDown(const UPoint& where);
    virtual void removed(UView* parent);
    virtual void attached(UView* parent);
    // A device registering itself with the view it paints; no reference counting.
    virtual void registerDrawDevice(FObject* device, bool on);

    // Tree.
    UView* getParent() const { return parent; }
    const CmDLinkedList& getSubViews() const { return subViews; }
    UView* getFirstSubView() const;
    UView* getLastSubView() const;
    UView* getNextSubView(const UView* view) const;
    UView* getPreviousSubView(const UView* view) const;
    UView* getSubViewAt(int32 index) const;
    int32 indexOfSubView(const UView* view) const;
    int32 countSubViews() const { return subViews.count(); }
    int32 getDepth() const;
    bool hasAncestor(const UView* view) const;
    // The nearest ancestor whose exact class is className.
    UView* findAncestorOfClass(const char8* className) const;
    // With outermost, the highest ancestor the filter accepts.
    UView* findAncestor(FObjectFilter& filter, bool outermost) const;
    // The nearest "UScrollView" ancestor within that many levels.
    UView* findParentScrollView(int32 levels) const;

    // Input, focus, cursors and tooltips (uviewinput.cpp).
    bool canTakeFocus() const;
    // In a window of type 8: whether this is the window's own focus view; otherwise whether it
    // is the desktop's focus view.
    bool hasFocus() const;
    // The desktop makes this view the focus view; its window focuses it and is activated.
    void takeFocus();
    // With mask bit 0: sets or clears the remote-focus exclusion (flag kNoRemoteFocus).
    void setRemoteFocusExcluded(int32 mask, bool state);
    bool isRemoteFocusExcluded(int32 mask) const;
    // True at once when the cursor is already the desktop's current cursor; else the desktop
    // shows it with this view as requester. The named form looks the cursor up first.
    bool setCursor(UCursor* cursor);
    bool setCursor(const char8* cursorName);
    // The cursor hook: lets the view choose the mouse cursor while the pointer is over it (where
    // in client coordinates); true when it did. The base chooses none.
    virtual bool onSetCursor(const UPoint& where);
    // Withdraws the request: the desktop falls back to the busy, current or "arrow" cursor.
    void resetCursor();
    // Registers the view with the desktop for onIdle calls, or unregisters it.
    void enableIdle(bool state);
    // Makes this view its window's mouse-over view; nothing without a window.
    void trackMouse();
    // The extended-tooltip identifier: the "tipexID" text of the attribute list, made on first
    // use; null while unset.
    void setTooltipID(const char16* id);
    const char16* getTooltipID() const;
    // Scrolls the nearest scroll view among the first three ancestors so that the client origin
    // ends at target (window coordinates); false without one or when nothing was set.
    bool scrollOriginTo(const UPoint& target);
    // Focus navigation with the focus filter (mask as in `UFocusFilter`), in tree order (a
    // container's descendants before the container).
    UView* findFirstFocusable(int32 mask) const;
    UView* findLastFocusable(int32 mask) const;
    UView* findNextFocusable(int32 mask, const UView* after) const;
    UView* findPreviousFocusable(int32 mask, const UView* before) const;

    // The view's attribute list (view attributes such as "permanentDD" or "CanResize"), through
    // the free operations of fattributelist.h; null until the first attribute is set.
    CmOrderedArray** getAttributeList() { return &attributeList; }
    CmOrderedArray* getAttributeList() const { return attributeList; }

    // Names and geometry.
    const String& getName() const { return name; }
    void setTooltip(const char16* text);
    const String& getTooltipText() const { return tooltip; }
    const URect& getFrameRect() const { return frameRect; }
    int32 getClientWidth() const { return clientRect.rect.getWidth(); }
    int32 getClientHeight() const { return clientRect.rect.getHeight(); }
    void getClientSize(URect& out) const;
    void getFrameSize(URect& out) const;
    // The part of the client (frame) area no ancestor clips away, in client (frame-local)
    // coordinates; false when empty.
    bool getVisibleClientRect(URect& out) const;
    bool getVisibleFrameRect(URect& out) const;

    // Flags.
    uint32 getFlags() const { return flags; }
    void setAttach(uint32 value);
    uint32 getAttach() const { return flags & kAttachAll; }
    // The skin's "attach" words: "left", "top", "right", "bottom" or "all".
    static uint32 parseAttach(const char8* text);
    void setFocusable(bool state);
    // The view gets right-button presses itself instead of passing them to its subviews.
    void setTakesRightClicks(bool state);
    void setPersistent(bool state);
    void setRelayoutAlways(bool state);
    void setFixedSize(bool state);
    // Asks for ancestorSized (size) or moved (move) calls when any ancestor changes. An attached
    // view joins or leaves its ancestors' notification lists at once.
    void setWantsAncestorSize(bool state);
    void setWantsAncestorMove(bool state);
    void setLayoutVisibleOnly(bool state);
    // Keeps the view out of focus navigation by remote controls.
    void setExcludedFromRemoteFocus(bool state);
    void suspendLayout(bool on, bool deep);
    bool isVisible() const { return (flags & kVisible) != 0; }
    bool isAttached() const { return (flags & kAttached) != 0; }

    void invalidate();
    void invalidateFrame();
    void redraw();
    // Makes a change of content appear gradually: ends the view's own animations, then, when the
    // view is entirely visible in a window, lays its current picture over it (in the window) and
    // fades that out in durationMs while the new content shows through.
    void fadeOutSnapshot(int32 durationMs);
    // Resizes to size's width and height through resizeBy; size's right and bottom then show the
    // frame reached. keepLayout holds the subviews still meanwhile.
    void setFrameSize(URect& size, bool keepLayout);
    // Grows the view and its ancestors by dx/dy; at the root they return the change applied.
    void resizeBy(int32& dx, int32& dy);

    // Conversions, in place; each returns its argument.
    UPoint& clientToParent(UPoint& p) const;
    UPoint& parentToClient(UPoint& p) const;
    UPoint& frameToParent(UPoint& p) const;
    UPoint& parentToFrame(UPoint& p) const;
    UPoint& clientToWindow(UPoint& p) const;
    UPoint& windowToClient(UPoint& p) const;
    UPoint& frameToWindow(UPoint& p) const;
    UPoint& windowToFrame(UPoint& p) const;
    UPoint& clientToScreen(UPoint& p) const;
    UPoint& screenToClient(UPoint& p) const;
    UPoint& frameToScreen(UPoint& p) const;
    UPoint& screenToFrame(UPoint& p) const;

    // Searches in the subview list (one level).
    UView* findFirstSubView(FObjectFilter& filter) const;
    UView* findLastSubView(FObjectFilter& filter) const;
    // Null when after (before) is no subview or nothing matches.
    UView* findNextSubView(FObjectFilter& filter, const UView* after) const;
    UView* findPreviousSubView(FObjectFilter& filter, const UView* before) const;
    // Searches in the subtree. The result lists are the caller's; views are added with the
    // list's add, so its ownership mode decides whether references are taken.
    UView* findSubView(FObjectFilter& filter, bool deep) const;
    bool collectSubViews(FObjectFilter& filter, CmContainer& list, bool deep) const;
    int32 collectSubViewsOfClass(const char8* className, CmContainer& list, bool deep) const;
    // A container's descendants come before the container.
    UView* findFirstInTree(FObjectFilter& filter) const;
    UView* findLastInTree(FObjectFilter& filter) const;
    UView* findNextInTree(FObjectFilter& filter, const UView* after) const;
    UView* findPreviousInTree(FObjectFilter& filter, const UView* before) const;
    // Only the innermost matches; true when one of this view's own subviews was added.
    bool collectInnermost(FObjectFilter& filter, CmContainer& list) const;
    // where in client coordinates; filter may be null.
    UView* findSubViewAt(const UPoint& where, bool deep, FObjectFilter* filter);
    // The list ends ordered from the outermost view inwards, in drawing order.
    bool collectSubViewsAt(const UPoint& where, CmContainer& list, bool deep, FObjectFilter* filter);

    // Shifting. direction bit 0: vertical (1) or horizontal (0); bit 1: the neighbours below or
    // to the right (2) or above or to the left (0).
    enum ShiftDirection : int32 { kShiftVertical = 1, kShiftFarSide = 2 };
    bool insertSubViewShifting(UView* view, int32 gap, int32 direction);
    // The caller receives the view's reference.
    bool removeSubViewShifting(UView* view, int32 ignored, int32 direction);

    // View state: "ClientSize", "FrameRect" and "SubViews" (the persistent descendants).
    bool storeViewState(FAttributes& attributes);
    // False (nothing changed) when "FrameRect" is missing, no `URect`, inverted or wider or
    // higher than an int32 holds; such a "ClientSize" counts as missing.
    bool restoreViewState(FAttributes& attributes);

protected:
    // Attach layout of the subviews after the client area changed from oldClient.
    void layoutSubViews(const URect& oldClient, const CmDLinkedList& list);
    // Calls ancestorSized on the views that asked, depth first.
    void notifyAncestorSized();
    // A view that owns no parent and is its own window (a root window).
    bool isOwnWindow() const;

    UView* parent = nullptr;
    CmDLinkedList subViews;
    uint32 flags = kVisible;
    FObject* drawDevice = nullptr;
    URect clientRect;
    URect frameRect;
    String name;
    String tooltip;
    // Per-view data: the ancestor-dependents lists and the "tipexID" text.
    CmOrderedArray* attributeList = nullptr;

private:
    friend struct UViewDependents;

    // Only the kinds whose wanting flag is among kinds (kWantsAncestorSize, kWantsAncestorMove).
    void registerAncestorDependents(uint32 kinds);
    void unregisterAncestorDependents(uint32 kinds);
    void setWantsAncestor(uint32 kind, bool state);
    // Calls ancestorSized and notifyAncestorSized (sized) or moved on the views listed under key.
    void callAncestorDependents(const char8* key, bool sized);
    void collectPersistentViews(CmDLinkedList& result) const;
    // Neighbours of rect in shifting order; answers whether any subview meets rect.
    bool collectShiftNeighbours(const UView* view, const FRect& rect, int32 direction,
                                CmDLinkedList& out) const;
    // Moves the neighbours (on the side direction names) by signedDistance along its axis.
    void applyShift(CmDLinkedList& neighbours, int32 signedDistance, int32 direction);
    UView* findInTree(FObjectFilter& filter, const UView* after, bool& passed, bool forward) const;
};
