#include "sequencer/ui/dialogs/umultistepprogressdialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

CMOBJECT_REGISTER(UMultiStepProgressDialog, UProgressDialog, 0)

namespace {

// The plain dialog's frame with room for the step text and bar.
const FRect kMultiStepFrame(0, 0, 400, 170);
// How far the step part lies below the part of the step under way.
constexpr int32 kStepOffset = 50;

FRect belowByStepOffset(FRect rect) {
    rect.top += kStepOffset;
    rect.bottom += kStepOffset;
    return rect;
}

} // namespace

UMultiStepProgressDialog::UMultiStepProgressDialog() : UMultiStepProgressDialog(nullptr, nullptr, 0) {}

UMultiStepProgressDialog::UMultiStepProgressDialog(const char16* title, bool* cancelFlag, int32 flags)
    : UProgressDialog(title, cancelFlag, flags, kMultiStepFrame) {}

FRect UMultiStepProgressDialog::stepTextRect() {
    return belowByStepOffset(textRect());
}

FRect UMultiStepProgressDialog::stepBarRect() {
    return belowByStepOffset(barRect());
}

FRect UMultiStepProgressDialog::filledStepRect() const {
    return filledPart(stepBarRect(), 0, stepCount, stepPosition);
}

void UMultiStepProgressDialog::setStepText(const char16* value) {
    const String next(value ? value : u"");
    if (stepText == next) return;
    stepText = next;
    invalidate();
}

void UMultiStepProgressDialog::setStepCount(int32 count) {
    if (stepCount == count) return;
    stepCount = count;
    invalidate();
}

void UMultiStepProgressDialog::setStepPosition(int32 position) {
    if (stepPosition == position) return;
    stepPosition = position;
    invalidate();
}

bool UMultiStepProgressDialog::drawFrame(const URect& update) {
    UProgressDialog::drawFrame(update);
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    const UFont fallback;
    port.setFont(scheme ? scheme->getFont(UScheme::kMessageFont) : fallback);
    port.drawString(stepText.text16(), URect(stepTextRect()), 0x11, 0);
    const URect bar(stepBarRect());
    if (scheme) scheme->drawElement(port, bar, UScheme::kDataField, nullptr);
    const FRect filled = filledStepRect();
    if (filled.getWidth() > 0 && scheme) {
        port.setBrush(*scheme->getBrush(UScheme::kProgressBar));
        port.fillRect(URect(filled));
    }
    return true;
}
