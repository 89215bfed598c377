// `UColorCell`: a control that shows one colour, a swatch bound to a `UColorValue`. Its style bits
// choose the look: a sunken 3-D border (kBorder), a plain black frame (kOutline), a margin on the
// dialog background with a black frame while selected (kSelection); with a corner radius the
// colour is a rounded rectangle. kClickThrough keeps the cell out of the focus, and kHideInactive
// draws only the subviews while the value is disabled.
//
// The selection margin takes its colour from the skin colour "dialogback", read once into one
// colour all cells share (black until then): the start-up procedure "UColorCell" reads it and
// registers the skin's control class "colorcell".
//
// A click sends the value's controller the message "ColorCell Selected" with the cell
// ("ColorCell"), the screen point below the cell's left edge where a picker can open ("where")
// and, with kDoubleClick, whether the press was a double click ("Dbl Click"); a cell without
// controller ignores the click. With kClickThrough the press goes to the views below instead.
//
// `UColorCellArray` shows the 33 colours of the standard palette in two rows and sets its
// integer value to the index of the cell clicked.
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
        kDoubleClick = 0x20,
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
    bool onMouseDown(const UPoint& where) override;
    // "Wheel" is not handled (-1); everything else goes to the control.
    int32 handleMessage(FMessage* message) override;
    // A swatch is no target of plugs, value names or tip identifiers.
    bool acceptsPlug() const override { return false; }

    // The message of a click and its attributes.
    static constexpr const char8* kSelectedMessage = "ColorCell Selected";
    static constexpr const char8* kCellAttribute = "ColorCell";
    static constexpr const char8* kWhereAttribute = "where";
    static constexpr const char8* kDoubleClickAttribute = "Dbl Click";
    // The skin's control class and its style keywords.
    static constexpr const char8* kSkinClass = "colorcell";
    static uint32 styleOfWords(const char8* words);
    // The start-up step: registers "colorcell" and reads "dialogback"; true.
    static bool startUp();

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

class UIntValue;

class UColorCellArray : public UControl {
public:
    CMOBJECT_CLASS(UColorCellArray, UControl)

    static constexpr int32 kFirstRowCount = 16;

    UColorCellArray();
    // The cells are laid out once, from the size given here.
    UColorCellArray(const URect& size, UIntValue* value);
    UColorCellArray(const UColorCellArray& other) = default;
    CmObject* clone() const override { return new UColorCellArray(*this); }

    int32 getCellWidth() const { return cellWidth; }
    // The palette index of a point in client coordinates.
    int32 indexAt(const UPoint& where) const;
    // Sets the value (as an edit) to the index of the cell under the point.
    bool onMouseDown(const UPoint& where) override;
    bool acceptsPlug() const override { return false; }

private:
    int32 cellWidth = 0;
};
