// The view elements of buttons, check boxes, switches (with their bitmap-font and popup-overlay
// variants), scroll bars, sliders and range sliders, knobs and ring knobs, up/down boxes,
// progress bars and the bitmap displays (bitmap scale, bitmap display, scrolling display).
//
// Each kind reads the common view attributes first, then its own in a fixed order. Style words
// are read with the keyword tables below, which are part of the skin format: several kinds
// combine a mode (an enumeration, in the low byte) with flag bits above it. Texts naming
// resources, templates, colours, scripts or values are kept as they stand; the view builder
// resolves them.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uiviewelement.h"

#include <string>
#include <vector>

class UIAttributeList;
struct UIKeyword;

// "button" (kind 51).
class UIButtonElement : public UIKindElement<UIButtonElement, UIElement::kButton, UIViewElement> {
public:
    // "style": "default" makes the button the default one.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    bool isDefault() const { return defaultButton; }

private:
    bool defaultButton = false;
};

// "helpbutton" (kind 52).
class UIHelpButtonElement : public UIKindElement<UIHelpButtonElement, UIElement::kHelpButton, UIViewElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;

    // "locator": where the help for the button is found.
    const std::string& getLocator() const { return locator; }

private:
    std::string locator;
};

// "switch" (kind 53), the base of "bitmaptextswitch" and "popupoverlaygadget".
class UISwitchElement : public UIKindElement<UISwitchElement, UIElement::kSwitch, UIViewElement> {
public:
    // The switch modes (an enumeration) and flags of "style".
    static const UIKeyword kModeKeywords[];
    static const UIKeyword kFlagKeywords[];
    // The events a switch element can name a script for, in the order of eventHandler.
    enum Event : int32 {
        kMouseOver = 0,
        kMouseOut,
        kMouseDown,
        kMouseUp,
        kSwitchOn,
        kSwitchOff,
        kEventCount
    };
    // Their attributes, in Event order.
    static const char8* const kEventAttributes[kEventCount];
    // An event text with this prefix names a script element of the description; one with the
    // second is script source; any other names an animation resource.
    static constexpr const char8* kScriptPrefix = "script:";
    static constexpr const char8* kInlineScriptPrefix = "inline:";

    // The mode of the text ORed with its flags. A text without a mode keyword has mode push (0).
    static int32 parseSwitchStyle(const char8* text);

    void readAttributes(const UIAttributeList& attributes) override;

    // "style": the mode in the low byte, the flags above; onoff (1) when the attribute is absent.
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // "just".
    int32 getJustification() const { return justification; }
    const std::string& getBitmap() const { return bitmap; }
    const std::string& getIcon() const { return icon; }
    const std::string& getIcon2() const { return icon2; }
    // "blink" and "rate".
    const std::string& getBlink() const { return blink; }
    const std::string& getRate() const { return rate; }
    // The script text of an event; empty for none and for an event outside the list.
    const std::string& getEventHandler(int32 event) const;
    // True when any event names a script.
    bool hasEventHandlers() const;
    const FPoint& getOffset() const { return offset; }
    // "opacity", 16 bits; -1 for none.
    int32 getOpacity() const { return opacity; }
    void setOpacity(int32 value) { opacity = value; }
    // "template": the popup the switch opens.
    const std::string& getPopupTemplate() const { return popupTemplate; }
    void setPopupTemplate(const char8* text) { popupTemplate = text ? text : ""; }
    // "controller-id".
    const std::string& getControllerId() const { return controllerId; }

private:
    int32 style = 1;
    int32 justification = 0;
    std::string bitmap;
    std::string icon;
    std::string icon2;
    std::string blink;
    std::string rate;
    std::string eventHandlers[kEventCount];
    FPoint offset;
    int32 opacity = -1;
    std::string popupTemplate;
    std::string controllerId;
};

// "checkbox" (kind 54).
class UICheckBoxElement : public UIKindElement<UICheckBoxElement, UIElement::kCheckBox, UIViewElement> {
public:
    // The mode (an enumeration) and flags of "style".
    static const UIKeyword kModeKeywords[];
    static const UIKeyword kFlagKeywords[];
    enum StyleBits : int32 { kCross = 0x1, kRadio = 0x2, kUseFont = 0x4, kPush = 0x8 };

    void readAttributes(const UIAttributeList& attributes) override;

    // "style": the mode ORed with the flags; 0 when the attribute is absent.
    int32 getStyle() const { return style; }
    const std::string& getBitmap() const { return bitmap; }
    // "title-value": the value the check box shows as its title.
    const std::string& getTitleValue() const { return titleValue; }

private:
    int32 style = 0;
    std::string bitmap;
    std::string titleValue;
};

// "radiobutton" (kind 55): the common view attributes only.
class UIRadioButtonElement
    : public UIKindElement<UIRadioButtonElement, UIElement::kRadioButton, UIViewElement> {};

// "scrollbar" (kind 57).
class UIScrollBarElement : public UIKindElement<UIScrollBarElement, UIElement::kScrollBar, UIViewElement> {
public:
    // "style", an enumeration.
    static const UIKeyword kOrientationKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    // 0 horizontal, 1 vertical.
    int32 getOrientation() const { return orientation; }
    const std::string& getBitmaps() const { return bitmaps; }

private:
    int32 orientation = 0;
    std::string bitmaps;
};

// "slider" (kind 58), the base of "rangeslider".
class UISliderElement : public UIKindElement<UISliderElement, UIElement::kSlider, UIViewElement> {
public:
    // The flags of "style": the orientations, then the options.
    static const UIKeyword kOrientationKeywords[];
    static const UIKeyword kOptionKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    // "handlesize"; -1 for none.
    int32 getHandleSize() const { return handleSize; }
    void setHandleSize(int32 value) { handleSize = value; }
    const std::string& getHandle() const { return handle; }
    // Every "handle" and every "selector" attribute, in order (a multi-handle slider's handle
    // bitmaps and the values that choose among them).
    const std::vector<std::string>& getHandles() const { return handles; }
    const std::vector<std::string>& getSelectors() const { return selectors; }
    const std::string& getBackground() const { return background; }
    const std::string& getBitmap() const { return bitmap; }
    // "rotary-multiplier".
    int32 getRotaryMultiplier() const { return rotaryMultiplier; }
    const FPoint& getOffset() const { return offset; }
    // The colour texts "stripcolor", "fgcolor", "bgcolor", "handlecolor" and "color-value".
    const std::string& getStripColor() const { return stripColor; }
    const std::string& getFgColor() const { return fgColor; }
    const std::string& getBgColor() const { return bgColor; }
    const std::string& getHandleColor() const { return handleColor; }
    const std::string& getColorValue() const { return colorValue; }

protected:
    int32 style = 0;

private:
    int32 handleSize = -1;
    std::string handle;
    std::vector<std::string> handles;
    std::vector<std::string> selectors;
    std::string background;
    std::string bitmap;
    int32 rotaryMultiplier = 0;
    FPoint offset;
    std::string stripColor;
    std::string fgColor;
    std::string bgColor;
    std::string handleColor;
    std::string colorValue;
};

// "rangeslider" (kind 59): a slider with a second handle. Its style comes from its own table
// alone; the slider keywords in the same text do not count.
class UIRangeSliderElement
    : public UIKindElement<UIRangeSliderElement, UIElement::kRangeSlider, UISliderElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    // "name2": the value of the second handle.
    const std::string& getName2() const { return name2; }
    const std::string& getHandle2() const { return handle2; }

private:
    std::string name2;
    std::string handle2;
};

// "knob" (kind 60), the base of "ringknob". A "knobmode" attribute sets the process-wide knob
// mode (`GApplication::knobMode`) while the skin is read, so the last knob read wins. With a
// "bitmap", "handle", "background" and "offset" are not read.
class UIKnobElement : public UIKindElement<UIKnobElement, UIElement::kKnob, UIViewElement> {
public:
    // "knobmode", an enumeration; "style", flags.
    static const UIKeyword kModeKeywords[];
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    const std::string& getBitmap() const { return bitmap; }
    const std::string& getHandle() const { return handle; }
    const std::string& getBackground() const { return background; }
    const FPoint& getOffset() const { return offset; }

protected:
    int32 style = 0;

private:
    std::string bitmap;
    std::string handle;
    std::string background;
    FPoint offset;
};

// "ringknob" (kind 61).
class UIRingKnobElement : public UIKindElement<UIRingKnobElement, UIElement::kRingKnob, UIKnobElement> {
public:
    // Flags ORed into the knob's style.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    // "innersize"; 0 without the attribute.
    int32 getInnerSize() const { return innerSize; }
    // The value names "nameleft", "nameright" and "namealt".
    const std::string& getNameLeft() const { return nameLeft; }
    const std::string& getNameRight() const { return nameRight; }
    const std::string& getNameAlt() const { return nameAlt; }
    const std::string& getOverlay() const { return overlay; }
    // The colour texts "backcolor", "ringcolor" and "reversecolor".
    const std::string& getBackColor() const { return backColor; }
    const std::string& getRingColor() const { return ringColor; }
    const std::string& getReverseColor() const { return reverseColor; }

private:
    int32 innerSize = 0;
    std::string nameLeft;
    std::string nameRight;
    std::string nameAlt;
    std::string overlay;
    std::string backColor;
    std::string ringColor;
    std::string reverseColor;
};

// "updownbox" (kind 66).
class UIUpDownBoxElement : public UIKindElement<UIUpDownBoxElement, UIElement::kUpDownBox, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }

private:
    int32 style = 0;
};

// "bitmapscale" (kind 76).
class UIBitmapScaleElement
    : public UIKindElement<UIBitmapScaleElement, UIElement::kBitmapScale, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    // "maximum": the value that gives the scale's maximum.
    const std::string& getMaximum() const { return maximum; }
    int32 getStyle() const { return style; }
    const std::string& getBitmap() const { return bitmap; }
    // "segmentsize".
    int32 getSegmentSize() const { return segmentSize; }
    void setSegmentSize(int32 value) { segmentSize = value; }
    const std::string& getBackground() const { return background; }
    const FPoint& getOffset() const { return offset; }

private:
    std::string maximum;
    int32 style = 0;
    std::string bitmap;
    int32 segmentSize = 1;
    std::string background;
    FPoint offset;
};

// "bitmapdisplay" (kind 77).
class UIBitmapDisplayElement
    : public UIKindElement<UIBitmapDisplayElement, UIElement::kBitmapDisplay, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "bitmap" is set.
    bool isValid() const override;

    const std::string& getBitmap() const { return bitmap; }
    void setBitmap(const char8* text) { bitmap = text ? text : ""; }
    const std::string& getIcon() const { return icon; }
    const std::string& getIcon2() const { return icon2; }
    int32 getStyle() const { return style; }
    const FPoint& getOffset() const { return offset; }

private:
    std::string bitmap;
    std::string icon;
    std::string icon2;
    int32 style = 0;
    FPoint offset;
};

// "progressbar" (kind 81).
class UIProgressBarElement
    : public UIKindElement<UIProgressBarElement, UIElement::kProgressBar, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }

private:
    int32 style = 0;
};

// "bitmapradiobutton" (kind 82): the common view attributes only.
class UIBitmapRadioButtonElement
    : public UIKindElement<UIBitmapRadioButtonElement, UIElement::kBitmapRadioButton, UIViewElement> {};

// "scrolldisplay" (kind 86): bitmap-font text that scrolls.
class UIScrollDisplayElement
    : public UIKindElement<UIScrollDisplayElement, UIElement::kScrollDisplay, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    const std::string& getBitmapFont() const { return bitmapFont; }
    int32 getStep() const { return step; }
    void setStep(int32 value) { step = value; }
    int32 getDistance() const { return distance; }
    // "modeval": the value that chooses how the text scrolls.
    const std::string& getModeValue() const { return modeValue; }
    // "rate": 150 before reading; reading always sets it (0 without the attribute).
    int32 getRate() const { return rate; }
    void setRate(int32 value) { rate = value; }
    int32 getStyle() const { return style; }

private:
    std::string bitmapFont;
    int32 step = 1;
    int32 distance = 0;
    std::string modeValue;
    int32 rate = 150;
    int32 style = 0;
};

// "popupoverlaygadget" (kind 97): a switch that lays a template over its window. Its "template"
// is read twice: as the switch's popup template and as the overlay template.
class UIPopupOverlayGadgetElement
    : public UIKindElement<UIPopupOverlayGadgetElement, UIElement::kPopupOverlayGadget, UISwitchElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "template" is set.
    bool isValid() const override;

    const std::string& getOverlayTemplate() const { return overlayTemplate; }
    // Sets both templates, as the "template" attribute does.
    void setTemplateName(const char8* text) {
        setPopupTemplate(text);
        overlayTemplate = text ? text : "";
    }
    // "maskcolor".
    const std::string& getMaskColor() const { return maskColor; }

private:
    std::string overlayTemplate;
    std::string maskColor;
};

// "bitmaptextswitch" (kind 102): a switch that writes its title with bitmap fonts.
class UIBitmapTextSwitchElement
    : public UIKindElement<UIBitmapTextSwitchElement, UIElement::kBitmapTextSwitch, UISwitchElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "fontNames" is set.
    bool isValid() const override;

    const std::string& getFontNames() const { return fontNames; }
    void setFontNames(const char8* text) { fontNames = text ? text : ""; }
    int32 getMargin() const { return margin; }
    // The fonts of the four looks: "fontNormal", "fontPressed", "fontRollover", "fontDisabled"
    // (index 0 to 3), else the entry of the "fontNames" list (commas between, in that order).
    std::string getLookFont(int32 look) const;

private:
    std::string fontNames;
    std::string lookFonts[4];
    int32 margin = 0;
};
