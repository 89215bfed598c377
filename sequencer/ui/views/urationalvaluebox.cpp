/*
 * Joins a text field and two up-down boxes into one editor of a fraction. The field works on the
 * control's value directly, while each stepper has an integer value of its own that names the
 * control as its controller. The two sides meet in notify: a change of the fraction is copied to
 * the steppers, and a stepper's change is written into the fraction and the result read back. Both
 * the ordinary and the copy constructor have buildParts make the parts afresh.
 */
#include "sequencer/ui/views/urationalvaluebox.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/buttons/uupdownbox.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/views/utextedit.h"

CMOBJECT_REGISTER(URationalValueBox, UTextDisplay, 0)

namespace {

constexpr int32 kRationalLedMargin = 7;
constexpr int32 kRationalMargin = 9;
constexpr uint32 kRationalBoxStyle = UUpDownBox::kUpDown;
constexpr uint32 kRationalLedBoxStyle = UUpDownBox::kUpDown | UUpDownBox::kLedLook;
// Attach words: every edge; top, right and bottom; left, top and bottom.
constexpr uint32 kAttachFieldEdges = UView::kAttachAll;
constexpr uint32 kAttachRightEdges = UView::kAttachTop | UView::kAttachRight | UView::kAttachBottom;
constexpr uint32 kAttachLeftEdges = UView::kAttachLeft | UView::kAttachTop | UView::kAttachBottom;

UValue* valueOrFraction(UValue* value) {
    // A fraction made here carries the reference from new, which the constructor gives back once
    // the base class holds its own.
    return value ? value : new URationalValue;
}

} // namespace

URationalValueBox::URationalValueBox() : URationalValueBox(URect(FRect(0, 0, 60, 18)), 0, nullptr, nullptr) {}

URationalValueBox::URationalValueBox(const URect& frame, uint32 style, const char16* name, UValue* value)
    : UTextDisplay(frame, style, valueOrFraction(value), name, -1) {
    // A fraction made here belongs to the control alone: the control took its own reference.
    if (!value) getValue()->release();
    buildParts();
}

URationalValueBox::URationalValueBox(const URationalValueBox& other) : UTextDisplay(other) {
    buildParts();
}

URationalValueBox::~URationalValueBox() {
    // The boxes' values name this control as their controller: they forget it first.
    for (UUpDownBox* box : {numeratorBox, denominatorBox})
        if (box && box->getValue()) box->getValue()->setController(nullptr, 0, false);
}

URationalValue* URationalValueBox::getRational() const {
    UValue* value = getValue();
    if (!value) return nullptr;
    if (value->isTypeOf("URationalValue")) return static_cast<URationalValue*>(value);
    // The proxy is followed just to reach the fraction; getValue still returns the proxy, which is
    // why notify compares its sender with both.
    if (value->isTypeOf("UValueProxy")) {
        UValue* target = static_cast<UValueProxy*>(value)->getFinalTarget();
        if (target && target->isTypeOf("URationalValue")) return static_cast<URationalValue*>(target);
    }
    return nullptr;
}

void URationalValueBox::buildParts() {
    const uint32 style = getStyle();
    const bool led = (style & kLed) != 0;
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    const int32 m = led ? kRationalLedMargin : kRationalMargin;
    URationalValue* rational = getRational();

    // In a client 60 wide the field runs from 9 to 51, or from 7 to 53 with the LED look. The
    // border bit is taken out here and stays with the control.
    textEdit = new UTextEdit(URect(FRect(m, 0, w - m, h)), style & ~uint32(kBorder), getValue(),
                             getName().text16(), 0);
    textEdit->setAttach(kAttachFieldEdges);
    textEdit->setAlignment(0);

    const uint32 boxStyle = led ? kRationalLedBoxStyle : kRationalBoxStyle;
    const UColor background = getBackgroundColor();

    auto* denominator = new UIntValue(1, kMaximumPart);
    // In a client of 60 by 18 the plain box spans 51 to 61 across and 0 to 19 down, one unit past
    // the right and bottom edges; the LED box spans 53 to 60 and stays inside.
    denominatorBox = new UUpDownBox(URect(led ? FRect(w - 7, 0, w, h) : FRect(w - 9, 0, w + 1, h + 1)),
                                    boxStyle, denominator, nullptr);
    // This gives back the reference from new; the box's own keeps the value alive for the calls
    // below.
    denominator->release();
    denominatorBox->setBackgroundColor(background);
    denominatorBox->setAttach(kAttachRightEdges);
    denominatorBox->setController(this, kDenominatorTag);
    denominatorBox->setMax(kMaximumPart);
    // The lower limit keeps the stepper from reaching a denominator of 0.
    denominatorBox->setMin(1);
    // The controller is already set, so a message from this may reach notify while numeratorBox is
    // still null. It checks for that, and finds the denominators equal.
    if (rational) denominatorBox->getValue()->setValue(rational->getDenominator());
    denominatorBox->getValue()->setStepwise(true);
    addSubView(denominatorBox);

    auto* numerator = new UIntValue(0, kMaximumPart);
    numeratorBox =
        new UUpDownBox(URect(led ? FRect(0, 0, 7, h) : FRect(0, 0, 10, h + 1)), boxStyle, numerator, nullptr);
    numerator->release();
    numeratorBox->setBackgroundColor(background);
    numeratorBox->setAttach(kAttachLeftEdges);
    numeratorBox->setController(this, kNumeratorTag);
    numeratorBox->setMax(kMaximumPart);
    if (rational) numeratorBox->getValue()->setValue(rational->getNumerator());
    numeratorBox->getValue()->setStepwise(true);
    addSubView(numeratorBox);

    addSubView(textEdit);
    setFocusable(true);
}

void URationalValueBox::showParts(URationalValue* rational) {
    if (!rational) return;
    if (numeratorBox) numeratorBox->getValue()->setValue(rational->getNumerator());
    if (denominatorBox) denominatorBox->getValue()->setValue(rational->getDenominator());
}

void URationalValueBox::notify(CmObject* sender, int32 message) {
    URationalValue* rational = getRational();
    UValue* numerator = numeratorBox ? numeratorBox->getValue() : nullptr;
    UValue* denominator = denominatorBox ? denominatorBox->getValue() : nullptr;
    if (sender && (sender == getValue() || sender == rational)) {
        // The control's enabled state follows the value (the text display's handling).
        if (sender == getValue()) UTextDisplay::notify(sender, message);
        // While the fraction is disabled the steppers keep their last numbers.
        if (!rational || !rational->plugIsEnabled()) return;
        showParts(rational);
        return;
    }
    if (sender && sender == numerator) {
        // Equal numbers end the exchange. Stepping 3/4 to a numerator of 5 writes 5/4; when the
        // fraction's change then sets the steppers to 5 and 4, any message from them finds nothing
        // left to do.
        if (!rational || rational->getNumerator() == numerator->getValue()) return;
        rational->setFractionEdited(numerator->getValue(), rational->getDenominator());
        // The fraction may have normalised its numerator.
        numerator->setValue(rational->getNumerator());
        return;
    }
    if (sender && sender == denominator) {
        if (!rational || rational->getDenominator() == denominator->getValue()) return;
        rational->setFractionEdited(rational->getNumerator(), denominator->getValue());
        denominator->setValue(rational->getDenominator());
        return;
    }
    UTextDisplay::notify(sender, message);
}

bool URationalValueBox::drawSubViews(const URect& update) {
    // The field and the steppers draw themselves; the control draws no text of its own.
    return UControl::drawSubViews(update);
}

bool URationalValueBox::redrawRect(const URect&) {
    // Reports success without drawing, since the visible text belongs to the field.
    return true;
}

void URationalValueBox::setStyle(uint32 bits) {
    // The field goes without the border bit here too, as in buildParts.
    if (textEdit) textEdit->setStyle(bits & ~uint32(kBorder));
    UTextDisplay::setStyle(bits);
}

void URationalValueBox::setFont(const UFont& newFont) {
    UTextDisplay::setFont(newFont);
    if (textEdit) textEdit->setFont(newFont);
}

void URationalValueBox::setAlignment(uint8 value) {
    // The field is the part that draws text, so the alignment goes to it alone and the text
    // display's own is not changed.
    if (textEdit) textEdit->setAlignment(value);
}

void URationalValueBox::setBackgroundColor(const UColor& color) {
    if (textEdit) textEdit->setBackgroundColor(color);
    if (numeratorBox) numeratorBox->setBackgroundColor(color);
    if (denominatorBox) denominatorBox->setBackgroundColor(color);
}
