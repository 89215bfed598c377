// Radio groups: several two-state values that behave as one choice. Exactly one is on, and the
// group value holds the index of the one that is on.
//
// `URadioGroup`: a control whose subviews are its buttons (any controls owning their value,
// usually switches); it lays them out in a row or a column and keeps buttons and group value in
// step: a button turned on makes the group value its index (a bracketed edit) and turns the others
// off; a group value set from outside turns its button on and the others off (a value outside the
// buttons turns all off). Without "fixed range" (0x80000) the group's maximum grows with the
// buttons; with it the maximum is set once the group is attached. A copy shares the list of button
// values and also depends on each, so it hears when one goes away.
//
// `URadioGroupControl`: builds its buttons itself, one per entry of a list value: film-strip
// switches from a bitmap collection, or the scheme's radio buttons titled with the entries. Its
// type test does not answer "UControl".
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/urowcolumn.h"

#include <vector>

class UBitmapCollection;
class UStringListValue;

class URadioGroup : public UControl {
public:
    CMOBJECT_CLASS(URadioGroup, UControl)

    // The control style bit that fixes the group's range when it is attached.
    static constexpr uint32 kFixedRange = 0x80000;

    URadioGroup();
    // The layout style is style (bit 0x1 lays the buttons out in a row); itemSize is each button's
    // extent along the layout axis (-1: its own). A value without controller and without
    // kFixedRange starts with maximum 0.
    URadioGroup(const URect& size, const char16* name, UValue* value, uint32 style, int32 itemSize);
    URadioGroup(const URadioGroup& other);
    ~URadioGroup() override;

    CmObject* clone() const override { return new URadioGroup(*this); }

    void notify(CmObject* sender, int32 message) override;
    // "Wheel" along the layout axis is declined; otherwise steps like every control.
    int32 handleMessage(FMessage* message) override;
    // Registers the view as a button, adds it, and lays out again.
    bool addSubView(UView* view) override;
    void attached(UView* parent) override;
    // The style goes to the layout only; lays out again.
    void setStyle(uint32 bits) override;

    // A control owning its value becomes a button; false for anything else or a value held.
    bool addButton(UView* view);
    void removeButton(UView* view);
    // Margins (h, v) or all four layout measures in order; both lay out again.
    void setMargins(int32 a, int32 b);
    void setMargins(int32 a, int32 b, int32 c, int32 d);
    // The n-th subview that is a control, from 0; null when there is none.
    UControl* getControlAt(int32 n) const;
    UControl* findControlByTag(int32 tag) const;
    int32 countButtons() const { return static_cast<int32>(buttons.size()); }
    UValue* getButtonValue(int32 index) const;
    const URowColumnLayout& getLayout() const { return layout; }
    // Lays the buttons out by the layout settings.
    void layoutButtons();

private:
    int32 indexOfButton(const UValue* value) const;
    void editGroupTo(int32 index);
    void allOffBut(const UValue* keep);

    std::vector<UValue*> buttons;
    URowColumnLayout layout;
    int32 itemSize = -1;
};

class URadioGroupControl : public UControl {
public:
    // Its type test skips "UControl".
    FOBJECT_TYPE(URadioGroupControl, UView)
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    // Style bits: buttons side by side, or one below the other.
    static constexpr uint32 kHorizontal = 0x200;
    static constexpr uint32 kVertical = 0x100;

    URadioGroupControl();
    // A value: new empty list value (and no buttons) when null. bitmaps may be null (scheme radio
    // buttons); no reference is held on it.
    URadioGroupControl(const URect& size, uint32 style, UStringListValue* value, UBitmapCollection* bitmaps);
    // Empty size, style 0, the value or a new UIntValue 0..1.
    explicit URadioGroupControl(UValue* value);
    URadioGroupControl(const URadioGroupControl& other);
    ~URadioGroupControl() override;

    CmObject* clone() const override { return new URadioGroupControl(*this); }

    void notify(CmObject* sender, int32 message) override;

    // The button (a control subview) at a position; null outside.
    UControl* getButton(int32 index) const;

private:
    void buildButtons(UValue* value);
    int32 indexOfButtonValue(const CmObject* value) const;

    UBitmapCollection* bitmaps = nullptr;
};
