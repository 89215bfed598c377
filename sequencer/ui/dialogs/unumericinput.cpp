#include "sequencer/ui/dialogs/unumericinput.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

bool answerConfirmed = false;
int32 answerNumber = 0;
int32 askedCount = 0;

String& lastTitle() {
    static String title;
    return title;
}

} // namespace

UPopupInput::NumberInput::NumberInput(int32 flags, int32 firstTimeout, int32 keyTimeout)
    : flags(flags), firstTimeout(firstTimeout), keyTimeout(keyTimeout) {
    restartTimer(firstTimeout);
    if (UController* controller = UController::instance()) controller->addKeyHook(&keyHook);
}

UPopupInput::NumberInput::~NumberInput() {
    if (UController* controller = UController::instance()) controller->removeKeyHook(&keyHook);
    // Stops and releases it.
    UTimer::stop(timer);
}

bool UPopupInput::NumberInput::hasNumber() const {
    return number > 0 || !(flags & kZeroIsNoNumber);
}

int32 UPopupInput::NumberInput::getTimerInterval() const {
    return timer && timer->isRunning() ? timer->getInterval() : 0;
}

void UPopupInput::NumberInput::restartTimer(int32 intervalMs) {
    if (intervalMs <= 0) return;
    if (!timer) {
        timer = new UTimer(this, 0, intervalMs);
        return;
    }
    timer->start(intervalMs);
}

void UPopupInput::NumberInput::end(bool confirm) {
    if (ended) return;
    ended = true;
    confirmed = confirm;
    UTimer::stop(timer);
    timer = nullptr;
}

bool UPopupInput::NumberInput::onKey(const UKeyCode& key) {
    if (ended) return false;
    int32 digit = -1;
    if (key.character >= u'0' && key.character <= u'9')
        digit = key.character - u'0';
    else if (key.virtualKey >= UKeyCode::kPad0 && key.virtualKey <= UKeyCode::kPad9)
        digit = key.virtualKey - UKeyCode::kPad0;
    else if (key.virtualKey >= UKeyCode::kDigit0 && key.virtualKey <= UKeyCode::kDigit9)
        digit = key.virtualKey - UKeyCode::kDigit0;
    if (digit >= 0) {
        // In 64 bits and limited to the range: twelve digits stay at the largest number instead of
        // wrapping around to a negative one.
        const int64 next = number < 1 ? digit : int64(number) * 10 + digit;
        number = int32(std::min<int64>(next, std::numeric_limits<int32>::max()));
        restartTimer(keyTimeout);
        return true;
    }
    switch (key.virtualKey) {
    case UKeyCode::kBackspace:
    case UKeyCode::kDelete:
        if (number > 0) number /= 10;
        restartTimer(firstTimeout);
        return true;
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        end(hasNumber());
        return true;
    case UKeyCode::kEscape:
        end(false);
        return true;
    default:
        return false;
    }
}

int32 UPopupInput::NumberInput::handleMessage(FMessage* message) {
    if (message && message->isMessage(UTimer::kTimerMessage)) {
        end(hasNumber());
        return 1;
    }
    return CmObject::handleMessage(message);
}

bool UPopupInput::numberInput(int32& value, const char16* prompt, int32 flags, int32, int32) {
    ++askedCount;
    lastTitle().assign(prompt ? prompt : u"");
    if (!answerConfirmed) return false;
    const int32 number = std::max(answerNumber, 0);
    if (number == 0 && (flags & kZeroIsNoNumber)) return false;
    value = number;
    return true;
}

void UNumericInput::setAnswer(bool confirmed, int32 number) {
    answerConfirmed = confirmed;
    answerNumber = number;
}

const String& UNumericInput::getLastTitle() {
    return lastTitle();
}

int32 UNumericInput::countAsked() {
    return askedCount;
}

int32 UNumericInput::numberOfText(const char16* text, int32 fallback, int32 minimum, int32 maximum) {
    if (maximum < minimum) std::swap(minimum, maximum);
    // An optional sign and digits, blanks around them; anything else is no number. Digits beyond
    // what any range holds saturate instead of overflowing.
    const std::u16string typed(text ? text : u"");
    size_t begin = typed.find_first_not_of(u" \t");
    size_t end = typed.find_last_not_of(u" \t");
    if (begin == std::u16string::npos) return std::clamp(fallback, minimum, maximum);
    bool negative = false;
    if (typed[begin] == u'-' || typed[begin] == u'+') negative = typed[begin++] == u'-';
    if (begin > end) return std::clamp(fallback, minimum, maximum);
    int64 number = 0;
    for (size_t i = begin; i <= end; i++) {
        if (typed[i] < u'0' || typed[i] > u'9') return std::clamp(fallback, minimum, maximum);
        number = std::min<int64>(number * 10 + (typed[i] - u'0'), int64(1) << 40);
    }
    if (negative) number = -number;
    return int32(std::clamp<int64>(number, minimum, maximum));
}

int32 askInt(const char16* title, const char16* label, int32 value, int32 minimum, int32 maximum) {
    ++askedCount;
    lastTitle().assign(title ? title : u"");
    if (maximum < minimum) std::swap(minimum, maximum);
    if (!UModalDialog::showsWindows()) {
        if (!answerConfirmed) return 0;
        return std::clamp(answerNumber, minimum, maximum);
    }
    constexpr int32 kWidth = 280;
    constexpr int32 kMargin = UModalDialog::kButtonMargin;
    auto* dialog = new UModalDialog(URect(FRect(0, 0, kWidth, 3 * kMargin + 40)), UWindow::kDialogStyle,
                                    title ? title : u"");
    dialog->addSubView(
        new ULabel(URect(FRect(kMargin, kMargin, kWidth - kMargin, kMargin + 16)), label, ULabel::kLeft, 0));
    String start;
    start.printf(u"%d", std::clamp(value, minimum, maximum));
    auto* text = new UStringValue(start.text16());
    auto* field = new UTextEdit(URect(FRect(kMargin, 2 * kMargin + 16, kWidth - kMargin, 2 * kMargin + 40)),
                                text, "number");
    text->release();
    field->setMaxLength(16);
    field->setPassesDialogKeys(true);
    dialog->addSubView(field);
    dialog->addStandardButtons();
    dialog->setFocusView(field);
    dialog->center();
    const int32 result = dialog->run();
    int32 number = 0;
    if (dialog->hasEnded() && result == UModalDialog::kOkTag)
        number = UNumericInput::numberOfText(field->getText().text16(), value, minimum, maximum);
    dialog->release();
    return number;
}
