// `URationalValueBox`: edits a fraction (a `URationalValue`, such as a time signature) as a small
// composite control: a text field in the middle shows and takes the fraction as text, an up-down
// box at its left steps the numerator and one at its right the denominator (1 to 10000). The
// fraction holds the state; the field and the steppers follow it through change messages, and a
// stepper's step is written to the fraction as a user edit, so they and the fraction stay in step
// both ways.
//
// The fraction is the control's value when that is a "URationalValue", or the final target of a
// "UValueProxy" that is one; with any other value the boxes are not bound and only the text
// field works. Main thread only.
#pragma once

#include "sequencer/ui/views/utextdisplay.h"

class URationalValue;
class UTextEdit;
class UUpDownBox;

class URationalValueBox : public UTextDisplay {
public:
    CMOBJECT_CLASS(URationalValueBox, UTextDisplay)

    // The tags of the boxes' values; this control is their controller.
    static constexpr int32 kNumeratorTag = 6;
    static constexpr int32 kDenominatorTag = 7;
    static constexpr int32 kMaximumPart = 10000;

    URationalValueBox();
    // value: referenced (null: a new `URationalValue` of the control's own).
    URationalValueBox(const URect& frame, uint32 style, const char16* name, UValue* value);
    URationalValueBox(const URationalValueBox& other);
    ~URationalValueBox() override;

    CmObject* clone() const override { return new URationalValueBox(*this); }

    // The fraction edited, or null (see the header comment).
    URationalValue* getRational() const;
    UTextEdit* getTextEdit() const { return textEdit; }
    UUpDownBox* getNumeratorBox() const { return numeratorBox; }
    UUpDownBox* getDenominatorBox() const { return denominatorBox; }

    void notify(CmObject* sender, int32 message) override;
    bool drawSubViews(const URect& update) override;
    bool redrawRect(const URect& rect) override;
    void setStyle(uint32 bits) override;
    bool acceptsPlug() const override { return true; }
    void setFont(const UFont& newFont) override;
    void setAlignment(uint8 value) override;
    void setBackgroundColor(const UColor& color) override;

private:
    void buildParts();
    // The steppers show the fraction's numerator and denominator.
    void showParts(URationalValue* rational);

    UTextEdit* textEdit = nullptr;
    UUpDownBox* numeratorBox = nullptr;
    UUpDownBox* denominatorBox = nullptr;
};
