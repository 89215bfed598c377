// The view elements of buttons, switches, sliders, knobs, scroll bars and bitmap displays.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uiviewelement.h"
#include <string>

class UIAttributeList;

// "button" (kind 51).
class UIButtonElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kButton; }
    bool isKindOf(int32 kind) const override { return kind == kButton || UIViewElement::isKindOf(kind); }
};

// "helpbutton" (kind 52).
class UIHelpButtonElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kHelpButton; }
    bool isKindOf(int32 kind) const override { return kind == kHelpButton || UIViewElement::isKindOf(kind); }
};

// "switch" (kind 53).
class UISwitchElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kSwitch; }
    bool isKindOf(int32 kind) const override { return kind == kSwitch || UIViewElement::isKindOf(kind); }

    // "style", kept when the attribute is absent.
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // "opacity".
    int32 getOpacity() const { return opacity; }
    void setOpacity(int32 value) { opacity = value; }

private:
    int32 style = 1;
    int32 opacity = -1;
};

// "checkbox" (kind 54).
class UICheckBoxElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kCheckBox; }
    bool isKindOf(int32 kind) const override { return kind == kCheckBox || UIViewElement::isKindOf(kind); }
};

// "radiobutton" (kind 55).
class UIRadioButtonElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRadioButton; }
    bool isKindOf(int32 kind) const override { return kind == kRadioButton || UIViewElement::isKindOf(kind); }
};

// "scrollbar" (kind 57).
class UIScrollBarElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kScrollBar; }
    bool isKindOf(int32 kind) const override { return kind == kScrollBar || UIViewElement::isKindOf(kind); }
};

// "slider" (kind 58).
class UISliderElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kSlider; }
    bool isKindOf(int32 kind) const override { return kind == kSlider || UIViewElement::isKindOf(kind); }

    // "handlesize".
    int32 getHandleSize() const { return handleSize; }
    void setHandleSize(int32 value) { handleSize = value; }

private:
    int32 handleSize = -1;
};

// "rangeslider" (kind 59).
class UIRangeSliderElement : public UISliderElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRangeSlider; }
    bool isKindOf(int32 kind) const override {
        return kind == kRangeSlider || UISliderElement::isKindOf(kind);
    }
};

// "knob" (kind 60).
class UIKnobElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kKnob; }
    bool isKindOf(int32 kind) const override { return kind == kKnob || UIViewElement::isKindOf(kind); }
};

// "ringknob" (kind 61).
class UIRingKnobElement : public UIKnobElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRingKnob; }
    bool isKindOf(int32 kind) const override { return kind == kRingKnob || UIKnobElement::isKindOf(kind); }
};

// "updownbox" (kind 66).
class UIUpDownBoxElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kUpDownBox; }
    bool isKindOf(int32 kind) const override { return kind == kUpDownBox || UIViewElement::isKindOf(kind); }
};

// "bitmapscale" (kind 76).
class UIBitmapScaleElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kBitmapScale; }
    bool isKindOf(int32 kind) const override { return kind == kBitmapScale || UIViewElement::isKindOf(kind); }

    // "segmentsize".
    int32 getSegmentSize() const { return segmentSize; }
    void setSegmentSize(int32 value) { segmentSize = value; }

private:
    int32 segmentSize = 1;
};

// "bitmapdisplay" (kind 77).
class UIBitmapDisplayElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "bitmap" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kBitmapDisplay; }
    bool isKindOf(int32 kind) const override {
        return kind == kBitmapDisplay || UIViewElement::isKindOf(kind);
    }

    // "bitmap".
    const std::string& getBitmap() const { return bitmap; }
    void setBitmap(const char8* text) { bitmap = text ? text : ""; }

private:
    std::string bitmap;
};

// "progressbar" (kind 81).
class UIProgressBarElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kProgressBar; }
    bool isKindOf(int32 kind) const override { return kind == kProgressBar || UIViewElement::isKindOf(kind); }
};

// "bitmapradiobutton" (kind 82).
class UIBitmapRadioButtonElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kBitmapRadioButton; }
    bool isKindOf(int32 kind) const override {
        return kind == kBitmapRadioButton || UIViewElement::isKindOf(kind);
    }
};

// "scrolldisplay" (kind 86).
class UIScrollDisplayElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kScrollDisplay; }
    bool isKindOf(int32 kind) const override {
        return kind == kScrollDisplay || UIViewElement::isKindOf(kind);
    }

    // "step".
    int32 getStep() const { return step; }
    void setStep(int32 value) { step = value; }
    // "rate".
    int32 getRate() const { return rate; }
    void setRate(int32 value) { rate = value; }

private:
    int32 step = 1;
    int32 rate = 150;
};

// "popupoverlaygadget" (kind 97).
class UIPopupOverlayGadgetElement : public UISwitchElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "template" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kPopupOverlayGadget; }
    bool isKindOf(int32 kind) const override {
        return kind == kPopupOverlayGadget || UISwitchElement::isKindOf(kind);
    }

    // "template".
    const std::string& getTemplateName() const { return templateName; }
    void setTemplateName(const char8* text) { templateName = text ? text : ""; }

private:
    std::string templateName;
};

// "bitmaptextswitch" (kind 102).
class UIBitmapTextSwitchElement : public UISwitchElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "fontNames" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kBitmapTextSwitch; }
    bool isKindOf(int32 kind) const override {
        return kind == kBitmapTextSwitch || UISwitchElement::isKindOf(kind);
    }

    // "fontNames".
    const std::string& getFontNames() const { return fontNames; }
    void setFontNames(const char8* text) { fontNames = text ? text : ""; }

private:
    std::string fontNames;
};
