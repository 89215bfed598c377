// `UColorSelectorDialog`: the program's own colour chooser, the modal "Color Selector" dialog a
// `UColorSelector` runs for itself. It edits the selector it was made for.
//
// A framed group holds the label "Standard Colors" with the palette (`UColorCellArray`), four
// rows "Value", "Red", "Green" and "Blue" of 8-bit numbers (0 to 255), each a value box and a
// slider on one value (the sliders stretch with the dialog's width), and a preview cell; below it, the colour
// as text, and the buttons "Apply", "OK" (the default, Return presses it) and "Cancel" (Escape). A palette
// click, a typed colour or new channel numbers show the colour; "Value" scales the last colour chosen
// (`baseColor`, white for black) to a brightness. OK and Apply store the colour made of the three channel
// numbers in the selector, which announces it; OK and Cancel close.
//
// Owned like every window; the dialog holds a reference on its selector. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/ucolor.h"

struct FTranslatedString;

class UColorCell;
class UColorCellArray;
class UColorSelector;
class UColorValue;
class UIntValue;
class USlider;

class UColorSelectorDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(UColorSelectorDialog, UModalDialog)

    // The window style of the dialog: a panel.
    static constexpr uint32 kDialogStyle = UWindow::kPanelStyle;
    // Its title, the palette's label and the rows' labels; translated on first use.
    static FTranslatedString kColorSelectorText;  // "Color Selector"
    static FTranslatedString kStandardColorsText; // "Standard Colors"
    static FTranslatedString kValueText;          // "Value"
    static FTranslatedString kRedText;            // "Red"
    static FTranslatedString kGreenText;          // "Green"
    static FTranslatedString kBlueText;           // "Blue"
    // The tags of its values and buttons. A row's box and slider share one value, whose tag is
    // the slider's: kValueSliderTag for "Value", kChannelTag for red, green and blue.
    enum Tags : int32 {
        kOkTag = 0,
        kApplyTag = 1,
        kCancelTag = 2,
        kPaletteTag = 3,
        kValueSliderTag = 4,
        kValueBoxTag = 5,
        kChannelTag = 6,
        kTextTag = 7,
    };
    enum Channel : int32 { kRed = 0, kGreen = 1, kBlue = 2 };
    // The rows' sliders: framed (horizontal), their right edge following the dialog's.
    static constexpr uint32 kRowSliderStyle = 0x400;  // USlider::kBorder
    static constexpr uint32 kRowSliderAttach = 0x400; // UView::kAttachRight

    UColorSelectorDialog();
    // Titled "Color Selector" (translated); selector may be null. The controls show the
    // selector's colour.
    UColorSelectorDialog(const URect& frame, UColorSelector* selector);
    UColorSelectorDialog(const UColorSelectorDialog& other);
    UColorSelectorDialog& operator=(const UColorSelectorDialog&) = delete;
    ~UColorSelectorDialog() override;

    CmObject* clone() const override { return new UColorSelectorDialog(*this); }

    // No reference added.
    UColorSelector* getSelector() const { return selector; }

    // The reactions to the dialog's values and buttons (the user's edits).
    void notify(CmObject* sender, int32 message) override;
    // Return and Enter press OK, Escape Cancel.
    bool onKeyDown(const UKeyCode& key) override;

    // The parts, for the window system and tests; null in a dialog made without controls.
    UIntValue* getPaletteValue() const { return paletteValue; }
    UIntValue* getBrightnessValue() const { return brightnessValue; }
    UIntValue* getChannelValue(int32 channel) const;
    USlider* getBrightnessSlider() const { return brightnessSlider; }
    USlider* getChannelSlider(int32 channel) const;
    UColorValue* getTextValue() const { return textValue; }
    UColorCell* getPreview() const { return preview; }
    UColorCellArray* getPalette() const { return palette; }
    const UColor& getBaseColor() const { return baseColor; }
    // The colour of the three channel numbers, opaque.
    UColor getChosenColor() const;

    // 8-bit numbers and 16-bit channels, with white's channel value as the reference.
    static int32 numberOfChannel(uint16 channel, bool rounded);
    static uint16 channelOfNumber(int32 number);

private:
    void build();
    // Shows the colour in the numbers, the preview and the text, and makes it the base colour.
    void showColor(const UColor& colour);
    void scaleToBrightness(int32 brightness);
    void channelsChanged();
    void store();

    UColorSelector* selector = nullptr;
    UColor baseColor;
    UIntValue* paletteValue = nullptr;
    UIntValue* brightnessValue = nullptr;
    UIntValue* channelValues[3] = {nullptr, nullptr, nullptr};
    USlider* brightnessSlider = nullptr;
    USlider* channelSliders[3] = {nullptr, nullptr, nullptr};
    UColorValue* textValue = nullptr;
    UColorCell* preview = nullptr;
    UColorCellArray* palette = nullptr;
    // While the reactions set values themselves.
    bool reacting = false;
    bool scaling = false;
};
