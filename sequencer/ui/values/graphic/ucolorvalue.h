// `UColorValue`: a colour as an observable value, for colour cells and colour settings. It holds
// the colour packed as 0xAARRGGBB (8 bits a channel); its integer view is that packed word over
// the whole int32 range, and its text is the colour text ("black", "#12AB34", ...).
//
// Persistence is the base's (the packed word under "Value"). Main thread only.
#pragma once

#include "sequencer/ui/values/uvalue.h"

class UColor;

class UColorValue : public UValue {
public:
    CMOBJECT_CLASS(UColorValue, UValue)

    static constexpr uint32 kDefaultColor = 0xFF000000; // opaque black

    UColorValue();
    // Packs the colour; a colour other than the default is announced.
    explicit UColorValue(const UColor& color);
    UColorValue(const UColorValue& other) = default;

    CmObject* clone() const override { return new UColorValue(*this); }

    // Packs the colour and stores it, announcing a change; with edited the edit report follows
    // whether or not it changed.
    void setColor(const UColor& color, bool edited);
    void setPackedColor(uint32 packed, bool edited);
    // Unpacks into the four 16-bit channels (each 8-bit channel times 256); true.
    bool getColor(UColor& out) const;
    uint32 getPackedColor() const { return color; }

    void setValue(int32 value) override;
    int32 getValue() const override { return int32(color); }
    int32 getMin() const override;
    int32 getMax() const override;
    // The range is fixed.
    void setMin(int32) override {}
    void setMax(int32) override {}
    void toString(String& out) override;
    using UValue::toString;
    // A colour text the colour reader does not accept changes nothing and reports no edit.
    void plugSetText(const char16* text) override;
    void saveState(State& state) const override;
    void restoreState(const State& state) override;

private:
    uint32 color = kDefaultColor;
};
