#include "sequencer/ui/dialogs/uprogressdialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

#include <algorithm>

CMOBJECT_REGISTER(UProgressDialog, UModalDialog, 0)

namespace {

// A dialog of this size is centred when it is run.
const FRect kProgressFrame(0, 0, 400, 120);
constexpr int32 kProgressMargin = UModalDialog::kButtonMargin;

} // namespace

UProgressDialog::UProgressDialog() : UModalDialog(URect(kProgressFrame), 0, nullptr) {
    addCancelButton(kProgressFrame);
}

UProgressDialog::UProgressDialog(const char16* title, bool* cancel, int32 dialogFlags)
    : UProgressDialog(title, cancel, dialogFlags, kProgressFrame) {}

UProgressDialog::UProgressDialog(const char16* title, bool* cancel, int32 dialogFlags, const FRect& frame)
    : UModalDialog(URect(frame), kTitle | kFrame, title), cancelFlag(cancel), flags(dialogFlags) {
    addCancelButton(frame);
}

void UProgressDialog::addCancelButton(const FRect& frame) {
    if (!hasCancelButton()) return;
    const int32 right = frame.right - kProgressMargin;
    const int32 bottom = frame.bottom - kProgressMargin;
    addButton(URect(FRect(right - kButtonWidth, bottom - kButtonHeight, right, bottom)), kCancelTag,
              u"Cancel", "cancel");
}

FRect UProgressDialog::textRect() {
    return FRect(kProgressMargin, kProgressMargin, kProgressFrame.right - kProgressMargin,
                 kProgressMargin + 18);
}

FRect UProgressDialog::barRect() {
    return FRect(kProgressMargin, kProgressMargin + 26, kProgressFrame.right - kProgressMargin,
                 kProgressMargin + 42);
}

FRect UProgressDialog::filledRect() const {
    return filledPart(barRect(), minimum, maximum, progress);
}

FRect UProgressDialog::filledPart(const FRect& bar, int32 low, int32 high, int32 value) {
    FRect filled = bar;
    const int64 span = int64(high) - low;
    if (span <= 0) return FRect(bar.left, bar.top, bar.left, bar.bottom);
    const int64 done = std::clamp<int64>(int64(value) - low, 0, span);
    filled.right = bar.left + int32(done * bar.getWidth() / span);
    return filled;
}

void UProgressDialog::setText(const char16* value) {
    const String next(value ? value : u"");
    if (text == next) return;
    text = next;
    invalidate();
}

void UProgressDialog::setMinimum(int32 value) {
    if (minimum == value) return;
    minimum = value;
    invalidate();
}

void UProgressDialog::setMaximum(int32 value) {
    if (maximum == value) return;
    maximum = value;
    invalidate();
}

void UProgressDialog::setProgress(int32 value) {
    if (progress == value) return;
    progress = value;
    invalidate();
}

bool UProgressDialog::cancel() {
    if (!hasCancelButton()) return false;
    if (cancelFlag) *cancelFlag = true;
    return true;
}

void UProgressDialog::endDialog(int32 result) {
    if (result == kCancelTag) {
        cancel();
        return;
    }
    UModalDialog::endDialog(result);
}

bool UProgressDialog::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey == UKeyCode::kEscape && key.modifiers == 0 && cancel()) return true;
    return UModalDialog::onKeyDown(key);
}

bool UProgressDialog::drawFrame(const URect&) {
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    if (scheme) port.setBrush(*scheme->getBrush(UScheme::kDialogBack));
    port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
    const UFont fallback;
    const UFont& font = scheme ? scheme->getFont(UScheme::kMessageFont) : fallback;
    port.setFont(font);
    port.drawString(text.text16(), URect(textRect()), 0x11, 0);
    const URect bar(barRect());
    if (scheme) scheme->drawElement(port, bar, UScheme::kDataField, nullptr);
    const FRect filled = filledRect();
    if (filled.getWidth() > 0 && scheme) {
        port.setBrush(*scheme->getBrush(UScheme::kProgressBar));
        port.fillRect(URect(filled));
    }
    return true;
}
