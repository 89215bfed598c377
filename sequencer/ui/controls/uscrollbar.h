// `UScrollBar`: the scroll bar control the scheme makes (control kind 4), horizontal or vertical,
// bound to a value whose position it shows and edits. Its page size, line step and page step
// are those of a bound `UScrollValue` (1, 1 and 5 with another value). The bar itself is the
// platform scroll bar (`MsScrollBar`), made when the control is attached to a window with a
// platform window and released when it leaves it; the control draws it and hands it its
// presses. Without a platform window it shows nothing.
//
// Owned like every view; main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/win/window/mscontrol.h"

class UScrollBar : public UControl, public IPlatformControlOwner {
public:
    CMOBJECT_CLASS(UScrollBar, UControl)

    enum Orientation : int32 { kHorizontal = 0, kVertical = 1 };

    // A horizontal bar as thick as the scheme's scroll bars.
    UScrollBar() : UScrollBar(URect(FRect(0, 0, 0, -1)), kHorizontal, nullptr) {}
    // value null: the bar makes a `UScrollValue` of its own. A frame whose thickness across the
    // bar is negative (unset) gets the scheme's "scrollbarwidth" (metric 6) from its top or left
    // edge; a given thickness is kept.
    UScrollBar(const URect& frame, int32 orientation, UValue* value);
    // The orientation and the value; the copy makes its own platform bar when attached.
    UScrollBar(const UScrollBar& other);
    UScrollBar& operator=(const UScrollBar&) = delete;
    ~UScrollBar() override;

    CmObject* clone() const override { return new UScrollBar(*this); }

    bool isVertical() const { return vertical; }
    // The bound `UScrollValue`'s visible size, line step and page step; 1, 1 and 5 otherwise.
    int32 getPageSize() const;
    int32 getLineStep() const;
    int32 getPageStep() const;

    void setValue(UValue* newValue) override;
    void notify(CmObject* sender, int32 message) override;
    // "Wheel": see `scrollByWheel` (the axis the bar does not run along is ignored); other
    // messages as every control. A wheel message is always handled.
    int32 handleMessage(FMessage* message) override;
    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool resized(const URect& oldClient) override;
    bool moved() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    void setEnabled(bool enabled) override;

    // What the platform bar reads of its owner.
    bool isVerticalScrollBar() const override { return vertical; }
    int32 getScrollPageSize() const override { return getPageSize(); }
    int32 getScrollLineStep() const override { return getLineStep(); }
    int32 getScrollPageStep() const override { return getPageStep(); }

    // The platform bar while attached; null otherwise.
    MsScrollBar* getPlatformBar() const;

    // The wheel rule of the scroll bars: a disabled value, or one of the no-wheel kind, ignores
    // it; the distance is negated for the reversed kind and again for a vertical bar; then
    // `UControl::stepByWheel` with fraction.
    static void scrollByWheel(UControl& bar, bool vertical, double distance, double fraction);

private:
    // The client area in window coordinates, where the platform bar lies.
    URect windowRect() const;
    void dropPlatformBar();

    bool vertical;
    IPlatformControl* platform = nullptr;
};
