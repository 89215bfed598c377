// `UOffsetView` (skin control class "uoffsetview"): moves all its subviews together by an offset
// taken from one or two values, like a scroll position. At normalised value 0 the content's left
// (top) edge lies at 0, at 1 its right (bottom) edge lies at the view's right (bottom) edge, so
// content wider than the view moves left as the value grows.
//
// The view holds one reference on each bound value and is its dependent. It lays its content out
// again only when a bound value changes (message 1), when it is attached and when it is removed;
// a resize of the view alone does not. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class IController;
class UIViewElement;

class UOffsetView : public UControl {
public:
    CMOBJECT_CLASS(UOffsetView, UControl)

    static constexpr const char8* kControlClass = "uoffsetview";
    // The element's attributes naming the horizontal and the vertical value.
    static constexpr const char8* kXValueAttribute = "xvalue";
    static constexpr const char8* kYValueAttribute = "yvalue";
    enum Style : uint32 { kInvertX = 0x1, kInvertY = 0x2 };

    UOffsetView();
    // Either value may be null; each other one is held and observed. Lays out once.
    UOffsetView(const URect& frame, UValue* xValue, UValue* yValue, uint32 style);
    // Shares the values.
    UOffsetView(const UOffsetView& other);
    ~UOffsetView() override;

    CmObject* clone() const override { return new UOffsetView(*this); }
    // Message 1 of a bound value lays out; everything else is ignored.
    void notify(CmObject* sender, int32 message) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    // Moves every subview by the offset the values ask for (nothing when it is 0).
    void applyOffset();

    UValue* getXValue() const { return xValue; }
    UValue* getYValue() const { return yValue; }

    static UView* createFromSkin(UIViewElement& element, IController* controller);

private:
    UValue* xValue = nullptr;
    UValue* yValue = nullptr;
};
