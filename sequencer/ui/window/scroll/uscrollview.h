// `UScrollView`: shows a client view larger than the room it has. The client view sits in an
// inner clip view (`UScrollClient`) and is moved inside it by two position values, one per axis
// (`UScrollValue`s unless the owner hands in others; the view is a dependent of both and holds a
// reference on each). Optional scroll bars (bottom, right) made by the scheme, an optional
// header above the clip view that may follow the horizontal position, and an optional scheme
// frame or border. The view keeps the values' ranges in step with the client and clip sizes,
// shows and hides automatic bars, and scrolls by moving the pixels already drawn through the
// platform window, repainting only what they uncover (a whole repaint when the jump is at least
// the visible size, with style kRepaintOnScroll, or while the window collects updates).
//
// Positions count pixels (pixel mode) or units of setScrollSteps' size. The client view's origin
// is (-horizontal offset, -vertical offset) in the clip view once a change was handled.
//
// From the user's side it scrolls by the wheel ("Wheel"), by a middle-button drag (hand
// scrolling, with the "movehand" cursor and "WillScroll"/"ScrollDone" sent to the window), by
// page steps (the view base's Page Up and Page Down) and by make-visible requests of the views
// inside it, which reach it through its scroll interface (`IScrollView`).
//
// Owned like every view: the clip view, the bars and the header are its subviews. Main thread
// only.
#pragma once

#include "sequencer/ui/script/ianimation.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/scroll/iscrollview.h"

class UBrush;
class UScrollClient;

class UScrollView : public UView, public IScrollView {
public:
    CMOBJECT_CLASS(UScrollView, UView)

    using StyleBits = uint64;
    enum Style : StyleBits {
        kHorizontalBar = 0x1,
        kVerticalBar = 0x2,
        kHeader = 0x4,
        kHeaderGap = 0x8,
        kFrame = 0x10,
        kBorder = 0x20,
        kHeaderFollows = 0x40,
        kNoClipBackground = 0x80,
        kBackgroundOutsideClient = 0x100,
        kOwnVerticalRange = 0x200,
        kOwnHorizontalRange = 0x400,
        kRepaintOnScroll = 0x800,
        kWheelHorizontal = 0x1000,
        kBarMargins = 0x2000,
        kKeepMouseView = 0x4000,
        kAutoHorizontalBar = 0x8000,
        kAutoVerticalBar = 0x10000,
        kClientFitsWidth = 0x20000,
        kClientFitsHeight = 0x40000,
    };
    // Flags of makeVisible.
    enum MakeVisibleFlags : int32 { kPaced = 0x1, kAnimated = 0x2 };

    // Sent to the window around hand scrolling, without attributes.
    static constexpr const char8* kWillScrollMessage = "WillScroll";
    // Sent by the clip view to the client view after each resize, with "OldSize" (the clip's
    // frame before) and "NewSize" (its client rectangle after) as `URect`s.
    static constexpr const char8* kUpdateSizeMessage = "UpdateSize";
    static constexpr const char8* kOldSizeKey = "OldSize";
    static constexpr const char8* kNewSizeKey = "NewSize";
    // The view attribute that keeps the tick of the last paced scroll step.
    static constexpr const char8* kLastScrollKey = "lastScroll";
    // The cursor of hand scrolling.
    static constexpr const char8* kHandCursor = "movehand";
    // The pause of paced scroll steps, in milliseconds.
    static constexpr int32 kScrollInterval = 40;
    // How long an animated make-visible scrolls, in milliseconds.
    static constexpr int32 kAnimationDuration = 350;
    // The bar margins hide the subviews beside a vertical bar lower than this.
    static constexpr int32 kMinimumBarHeight = 45;

    UScrollView();
    // Style 0, no client view, the default header height.
    explicit UScrollView(const URect& frame);
    // headerHeight -1: the default scheme's "columnheaderheight". scrollBarWidth: how wide the
    // scroll bars are; a negative one takes the scheme's "scrollbarwidth". A width (height) of
    // -1 takes the client's width (height), plus the bar width with a vertical (horizontal) bar.
    // The view takes over the caller's reference on client.
    UScrollView(const URect& frame, StyleBits style, UView* client, int32 headerHeight = -1,
                int32 scrollBarWidth = -1);
    // Copies the view with its style, units, header height and bar width; the copy makes its own
    // clip view, bars and values (at the original's positions) and has no client or header view.
    UScrollView(const UScrollView& other);
    UScrollView& operator=(const UScrollView&) = delete;
    ~UScrollView() override;

    CmObject* clone() const override { return new UScrollView(*this); }

    // Also answers IScrollView.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return UView::addRef(); }
    uint32 release() override { return UView::release(); }

    // --- the scroll interface ---

    // Scrolls so that rect (client view coordinates) comes into sight; kPaced keeps the 40 ms
    // between steps, kAnimated animates (over 350 ms) while the controller's animations are on.
    // True when a position changed (always true when animating).
    bool makeVisible(const URect& rect, int32 flags) override;

    // --- configuration ---

    StyleBits getStyle() const { return style; }
    // Adds style bits; true when a bar was made.
    bool setStyle(StyleBits bits);
    // Removes style bits; true when a bar was removed.
    bool clearStyle(StyleBits bits);

    // The clip view drops the old client view (released) and takes over the caller's reference
    // on view (null: none). True.
    bool setClientView(UView* view);
    UView* getClientView() const { return clientView; }
    UScrollClient* getClipView() const { return clipView; }
    // Only with kHeader (else false, and the caller keeps its reference): the old header goes,
    // the new one (whose reference the view takes over) becomes a subview. Its frame is the
    // caller's.
    bool setHeaderView(UView* view);
    UView* getHeaderView() const { return headerView; }
    int32 getHeaderHeight() const { return headerHeight; }
    void setHeaderHeight(int32 height);
    UView* getHorizontalBar() const { return hBar; }
    UView* getVerticalBar() const { return vBar; }
    bool hasGripCorner() const { return gripCorner; }

    // The position values; no reference added.
    UValue* getHScrollValue() const { return hValue; }
    UValue* getVScrollValue() const { return vValue; }
    // Nothing for the current value; otherwise the view lets the old one go, takes a reference
    // on the new one, hands it to that axis' bar and re-evaluates the automatic bars. Null leaves
    // the axis without a value: position 0, and nothing scrolls it.
    void setHScrollValue(UValue* value);
    void setVScrollValue(UValue* value);
    void setHScrollPos(int32 position);
    void setVScrollPos(int32 position);
    int32 getHScrollPos() const;
    int32 getVScrollPos() const;
    // Pixels per position step for each axis; below 1 is pixel mode. True.
    bool setScrollSteps(int32 horizontalUnit, int32 verticalUnit);
    int32 getHorizontalUnit() const { return hUnit; }
    int32 getVerticalUnit() const { return vUnit; }
    // Each margin of at least -1 replaces the stored one (smaller keeps it).
    void setVScrollBarMargins(int32 top, int32 bottom);
    // Copies the brush into the clip view.
    void setBackground(const UBrush& brush);

    int32 getClipHeight() const;
    // The clip view's rectangle in this view's client coordinates; false without one.
    bool getClipFrame(URect& out) const;
    // where in this view's client coordinates, tested by the client view.
    bool clientContainsPoint(const UPoint& where) const;
    // Adds the frame offsets of view and its ancestors up to the next scroll client or window;
    // where then is in that ancestor's coordinates. True.
    static bool convertToClip(const UView* view, UPoint& where);

    // Recalculates both ranges from the client and clip sizes (the axes whose range the view
    // keeps).
    void recalculateRanges();
    // Shows or hides the automatic bars after a change of size, content or units.
    void updateAutomaticBars();

    // --- scrolling from the user's side ---

    // -1/+1 the horizontal, -2/+2 the vertical value by one page step; false for other
    // directions or a value that is no `UScrollValue`.
    bool scrollPage(int32 direction);
    // The position makeVisible would give the axis for rect (client coordinates) against the
    // visible rectangle visible; the current position when rect is neither before nor after it.
    int32 getScrollTarget(bool vertical, const FRect& rect, const FRect& visible) const;
    // Sleeps out the rest of interval (0 or less: 40 ms) since the last paced step.
    void waitScrollInterval(int32 interval);

    // --- view overrides ---

    void notify(CmObject* sender, int32 message) override;
    // "Wheel" scrolls; "ContextMenu" is 0; any other message goes to the client view.
    int32 handleMessage(FMessage* message) override;
    bool drawFrame(const URect& update) override;
    // The middle button scrolls by hand; other presses go to the subviews.
    bool onMouseDown(const UPoint& where) override;
    bool resized(const URect& oldClient) override;
    void updateClientRect() override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

private:
    friend class UScrollClient;
    // The target of the make-visible animations: parameter 0 steps the horizontal, 1 the
    // vertical position.
    class AnimationPart final : public IAnimationTarget {
    public:
        explicit AnimationPart(UScrollView* owner) : owner(owner) {}
        tresult queryInterface(const TUID& id, void** obj) override { return owner->queryInterface(id, obj); }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool setAnimatedValue(int32 parameter, double value) override {
            return owner->animationStep(parameter, value);
        }

    private:
        UScrollView* owner;
    };

    void construct(UView* client);
    UValue*& valueSlot(bool vertical) { return vertical ? vValue : hValue; }
    void replaceValue(bool vertical, UValue* value);
    int32 barWidth() const;
    FRect clipRect() const;
    FRect barRect(bool vertical);
    void computeGripCorner();
    UView* makeBar(bool vertical);
    void removeBar(bool vertical, int32& shift);
    // Both bars to their rectangles, with the margins applied.
    void placeBars();
    void applyBarMargins();
    void recalculateRange(bool vertical);
    void scrollContent();
    bool animationStep(int32 axis, double value);

    StyleBits style = 0;
    bool gripCorner = false;
    UView* clientView = nullptr;
    UScrollClient* clipView = nullptr;
    UView* headerView = nullptr;
    int32 headerHeight = -1;
    // Negative: the scheme's width.
    int32 fixedBarWidth = -1;
    int32 barMarginTop = -1;
    int32 barMarginBottom = -1;
    UView* hBar = nullptr;
    UView* vBar = nullptr;
    UValue* hValue = nullptr;
    UValue* vValue = nullptr;
    int32 lastHOffset = 0;
    int32 lastVOffset = 0;
    int32 hUnit = -1;
    int32 vUnit = -1;
    AnimationPart animationPart{this};
};

// `UScrollClient`: the clip view of a scroll view, the visible window onto its client view (its
// first subview). It paints its background brush (the scheme's "workarea" when the scroll view
// was built) around or under the client view, tells the client view its new size
// ("UpdateSize"), keeps the client as wide or high as itself when the scroll view asks, and
// passes a context menu asked of it on to the client view. A copy copies the brush.
class UScrollClient : public UView {
public:
    CMOBJECT_CLASS(UScrollClient, UView)

    // "ContextMenu" with "BaseView": forwarded to the client view when the base view is the clip.
    static constexpr const char8* kContextMenuMessage = ::kContextMenuMessage;
    static constexpr const char8* kBaseViewKey = kContextBaseViewKey;

    UScrollClient();
    UScrollClient(const URect& frame, const UBrush& brush);
    UScrollClient(const UScrollClient& other);
    UScrollClient& operator=(const UScrollClient&) = delete;
    ~UScrollClient() override;

    CmObject* clone() const override { return new UScrollClient(*this); }

    int32 handleMessage(FMessage* message) override;
    bool drawSubViews(const URect& update) override;
    const UBrush* getBackgroundBrush(UView* requester) const override;
    bool resized(const URect& oldClient) override;
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;

    const UBrush& getBrush() const { return *brush; }
    void setBrush(const UBrush& value);
    UView* getClientView() const { return getFirstSubView(); }

private:
    UScrollView* scrollView() const;

    UBrush* brush;
    // The frame as the last resize left it: "OldSize" of the next one.
    FRect previousFrame;
};
