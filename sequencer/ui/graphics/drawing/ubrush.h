// `UBrush`: a fill for draw devices, a colour with an antialias flag. A small value object that
// views, schemes and draw devices hold by value; copies never carry the antialias flag (only
// assignment does), so a brush taken from a scheme fills sharp edges unless asked otherwise.
//
// Main thread, like every drawing object.
#pragma once

#include "sequencer/ui/graphics/colors/ucolor.h"

class UBrush : public CmObject {
public:
    CMOBJECT_CLASS(UBrush, CmObject)

    // White (palette entry 1), no antialias.
    UBrush();
    explicit UBrush(const UColor& colour);
    // The colour of a palette entry.
    explicit UBrush(int32 paletteIndex);
    // The colour only; the antialias flag starts off.
    UBrush(const UBrush& other);
    // Colour and antialias.
    UBrush& operator=(const UBrush& other);
    // All four channels and the antialias flag.
    bool operator==(const UBrush& other) const;
    bool operator!=(const UBrush& other) const { return !(*this == other); }

    CmObject* clone() const override { return new UBrush(*this); }
    // "Color" (the colour's own attributes) and the integer "Antialias".
    bool storeAttributes(FAttributes& attributes) override;
    // An absent key leaves its part as it was; "Antialias" above 0 is on.
    bool restoreAttributes(FAttributes& attributes) override;
    // The colour, int16 0, int16 1, float 1.0 and the antialias flag.
    bool save(CmArchive& archive) override;
    // The flag is read from archives of version 2 on.
    bool load(CmArchive& archive) override;

    const UColor& getColor() const { return colour; }
    void setColor(const UColor& value) { colour = value; }
    bool isAntialias() const { return antialias; }
    void setAntialias(bool state) { antialias = state; }

private:
    UColor colour;
    bool antialias = false;
};
