// `UStretchView` (skin control class "ustretchview"): stretches its first subview between a
// minimum extent and the whole view along each axis, driven by one or two values. The style
// chooses the edges that move: one edge alone, or both (the subview then grows symmetrically
// about the view's centre on that axis).
//
// The minimum extent is a fraction of the room the moving edge has: the skin's "xminpercent"
// ("yminpercent") / 100, or without one the value's minimum / maximum. A maximum of 0 or a
// result that is not a number gives 0, and the fraction is kept within 0..1, so the subview never
// leaves the view whatever the skin or the value says.
//
// Values are held and observed as by `UOffsetView`; the view lays out when a bound value changes,
// when it is attached and when it is removed. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class IController;
class UIViewElement;

class UStretchView : public UControl {
public:
    CMOBJECT_CLASS(UStretchView, UControl)

    static constexpr const char8* kControlClass = "ustretchview";
    static constexpr const char8* kXValueAttribute = "xvalue";
    static constexpr const char8* kYValueAttribute = "yvalue";
    static constexpr const char8* kXMinPercentAttribute = "xminpercent";
    static constexpr const char8* kYMinPercentAttribute = "yminpercent";
    enum Style : uint32 {
        kInvertX = 0x1,
        kInvertY = 0x2,
        kStretchLeft = 0x10,
        kStretchTop = 0x20,
        kStretchRight = 0x40,
        kStretchBottom = 0x80,
        kStretchAll = 0xF0,
    };

    UStretchView();
    // Either value may be null; each other one is held and observed. Lays out once.
    UStretchView(const URect& frame, UValue* xValue, UValue* yValue, uint32 style, float xMinFraction,
                 float yMinFraction);
    // Shares the values, copies the fractions.
    UStretchView(const UStretchView& other);
    ~UStretchView() override;

    CmObject* clone() const override { return new UStretchView(*this); }
    void notify(CmObject* sender, int32 message) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    // Sizes the first subview from the values.
    void applyStretch();
    // The fraction of the room that stays at value 0: the stored one, else the value's
    // minimum / maximum; 0 for a maximum of 0 or a result that is not a number; within 0..1.
    static float minimumFraction(float stored, UValue* value);

    UValue* getXValue() const { return xValue; }
    UValue* getYValue() const { return yValue; }
    float getXMinFraction() const { return xMinFraction; }
    float getYMinFraction() const { return yMinFraction; }

    static UView* createFromSkin(UIViewElement& element, IController* controller);

private:
    UValue* xValue = nullptr;
    UValue* yValue = nullptr;
    float xMinFraction = 0;
    float yMinFraction = 0;
};
