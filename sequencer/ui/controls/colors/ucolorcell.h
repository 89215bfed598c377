// `UColorCell`: a control that shows one colour, a swatch bound to a `UColorValue`. Its style bits
// choose the look: a sunken 3-D border (kBorder), a plain black frame (kOutline), a margin on the
// dialog background with a black frame while selected (kSelection); with a corner radius the
// colour is a rounded rectangle. kClickThrough keeps the cell out of the focus, and kHideInactive
// draws only the subviews while the value is disabled.
//
// The selection margin takes its colour from the skin colour "dialogback", read once into one
// colour all cells share (black until then).
//
// The cell holds one reference on its value through the control base. Main thread only.
#pragma once

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/views/ucontrol.h"

class UColorValue;
class UIDescription;

class UColorCell : public UControl {
public:
    CMOBJECT_CLASS(UColorCell, UControl)

    enum Style : uint32 {
        kBorder = 0x2,
        kOutline = 0x4,
        kSelection = 0x8,
        kClickThrough = 0x40,
        kHideInactive = 0x80,
    };

    // Black, style 0, square corners.
    UColorCell();
    // A colour value of its own holding the packed colour 0xAARRGGBB.
    UColorCell(const URect& size, uint32 packedColor, uint32 style, int32 cornerRadius);
    // Over a given colour value (the cell takes a reference; null: a value of its own).
    UColorCell(const URect& size, UColorValue* value, uint32 style, int32 cornerRadius);
    UColorCell(const UColorCell& other) = default;

    CmObject* clone() const override { return new UColorCell(*this); }

    // Sets the value's colour, which announces a change when it differs.
    void setColor(uint32 packedColor);
    // The value's colour.
    UColor getColor() const;
    // Redraws at once when the state changes.
    void setSelected(bool state);
    bool isSelected() const { return selected; }
    int32 getCornerRadius() const { return cornerRadius; }
    // The colour value; null only when the value was replaced by one of another kind.
    UColorValue* getColorValue() const;

    // The swatch and its decoration, then the subviews; update in frame-local coordinates.
    bool draw(const URect& update) override;

    // The colour of the selection margin, shared by all cells.
    static const UColor& getDialogBackground();
    // Reads the skin colour "dialogback" of description (null: the loaded skin's) into the shared
    // colour; false (colour unchanged) when the skin has none.
    static bool readDialogBackground(const UIDescription* description = nullptr);
    // Back to black (a skin unloaded, tests).
    static void resetDialogBackground();

private:
    bool selected = false;
    int32 cornerRadius = 0;
};
