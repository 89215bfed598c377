// `UIconSwitch`: a film-strip switch that draws an icon centred over its frame (moved by the icon
// offset): the second icon while the value is on and one exists, else the first; a dimmed copy of
// either while the value is disabled.
//
// `UCustomSwitch`: a switch whose look its creator draws: over the frame when it has a bitmap, the
// drawing function gets the port, the client rectangle, whether the switch is pressed and the
// value.
//
// Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/buttons/uswitch.h"

#include <functional>

class UIconSwitch : public USwitch {
public:
    CMOBJECT_CLASS(UIconSwitch, USwitch)

    UIconSwitch();
    UIconSwitch(const URect& size, UBitmap* bitmap, UBitmap* icon, uint32 style);
    UIconSwitch(const URect& size, UBitmap* bitmap, UBitmap* icon, UBitmap* icon2, uint32 style,
                UValue* value);
    // Shares the icons.
    UIconSwitch(const UIconSwitch& other);
    ~UIconSwitch() override;

    CmObject* clone() const override { return new UIconSwitch(*this); }

    bool drawSubViews(const URect& update) override;

    // Replace an icon (a reference of their own), drop both dimmed copies and redraw when shown.
    virtual void setIcon(UBitmap* icon);
    virtual void setIcon2(UBitmap* icon);
    void setIconOffset(const UPoint& offset) { iconOffset = offset; }
    // The icon drawn now (see above); null without one.
    UBitmap* getCurrentIcon();

private:
    void replace(UBitmap*& slot, UBitmap* icon);
    void dropDimmed();

    UPoint iconOffset;
    UBitmap* icon = nullptr;
    UBitmap* dimmedIcon = nullptr;
    UBitmap* icon2 = nullptr;
    UBitmap* dimmedIcon2 = nullptr;
};

class UCustomSwitch : public USwitch {
public:
    CMOBJECT_CLASS(UCustomSwitch, USwitch)

    using DrawFunction =
        std::function<void(UDrawDevice& port, const URect& client, bool pressed, UValue* value)>;

    UCustomSwitch();
    UCustomSwitch(const URect& size, DrawFunction draw, uint32 style, UBitmap* bitmap);
    UCustomSwitch(const URect& size, UValue* value, DrawFunction draw, uint32 style, UBitmap* bitmap);
    UCustomSwitch(const UCustomSwitch& other) = default;

    CmObject* clone() const override { return new UCustomSwitch(*this); }

    bool drawSubViews(const URect& update) override;

    void setDrawFunction(DrawFunction draw) { drawFunction = std::move(draw); }

private:
    DrawFunction drawFunction;
};
