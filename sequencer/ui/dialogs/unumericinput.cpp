/*
 * Asks the user for numbers, texts and logins through modal windows and hands the result back to
 * the caller. The number pop-up pairs a window with a NumberInput, which collects digits from a
 * key hook and ends on a key or a timeout; the ask functions build a dialog, run it, read the
 * entry and release everything. Each question first records its title and raises the count.
 * Without dialog windows, the number questions use the stored test answer, while the text and
 * login questions return false. In the dialogs, entries must be read before the references that
 * keep them alive are released.
 */
#include "sequencer/ui/dialogs/unumericinput.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/displays/upassworddisplay.h"
#include "sequencer/ui/dialogs/ucommondialog.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/popups/upopupwindow.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

// Shared by all number questions and kept until the next setAnswer: asking does not use the answer
// up. Starting as false, it makes unattended questions count as cancelled.
bool answerConfirmed = false;
int32 answerNumber = 0;
int32 askedCount = 0;

// A local static is constructed on first use, so the title does not depend on the order in which
// static objects of different files are set up.
String& lastTitle() {
    static String title;
    return title;
}

} // namespace

// Both references are taken before the timer and the key hook are started, since from then on
// events can reach this object and use the value and the popup.
UPopupInput::NumberInput::NumberInput(int32 flags, int32 firstTimeout, int32 keyTimeout, UIntValue* shown,
                                      UPopupWindow* window)
    : value(shown), popup(window), flags(flags), firstTimeout(firstTimeout), keyTimeout(keyTimeout) {
    if (value) value->addRef();
    if (popup) popup->addRef();
    restartTimer(firstTimeout);
    if (UController* controller = UController::instance()) controller->addKeyHook(&keyHook);
}

UPopupInput::NumberInput::~NumberInput() {
    // The hook goes first: it points into this object, so the controller must not keep it once the
    // members are gone.
    if (UController* controller = UController::instance()) controller->removeKeyHook(&keyHook);
    // Stops and releases it.
    UTimer::stop(timer);
    if (popup) popup->release();
    if (value) value->release();
}

// Zero counts as a number unless kZeroIsNoNumber is set, so an untouched input can still be
// confirmed as 0.
bool UPopupInput::NumberInput::hasNumber() const {
    return number > 0 || !(flags & kZeroIsNoNumber);
}

int32 UPopupInput::NumberInput::getTimerInterval() const {
    return timer && timer->isRunning() ? timer->getInterval() : 0;
}

void UPopupInput::NumberInput::restartTimer(int32 intervalMs) {
    // An interval of 0 or less changes nothing: a timer already running goes on with its old
    // interval, and if none was started the input waits for a key without limit.
    if (intervalMs <= 0) return;
    if (!timer) {
        timer = new UTimer(this, 0, intervalMs);
        return;
    }
    timer->start(intervalMs);
}

void UPopupInput::NumberInput::end(bool confirm) {
    // The first ending decides. A later key or timer message, or one arriving while the popup
    // closes, cannot change the result, because the state is set before close is called.
    if (ended) return;
    ended = true;
    confirmed = confirm;
    UTimer::stop(timer);
    timer = nullptr;
    if (popup && popup->isWindowOpen()) popup->close();
}

bool UPopupInput::NumberInput::onKey(const UKeyCode& key) {
    if (ended) return false;
    int32 digit = -1;
    // The typed character is tried first, then the key pad codes, then the digit row codes, so a
    // digit key counts even when the event carries no digit character.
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
        // For example 214748364 followed by 9 would be 2147483649 and is held at 2147483647.
        number = int32(std::min<int64>(next, std::numeric_limits<int32>::max()));
        if (value) value->setValue(number);
        restartTimer(keyTimeout);
        return true;
    }
    switch (key.virtualKey) {
    case UKeyCode::kBackspace:
    case UKeyCode::kDelete:
        // Integer division drops the last digit: 120 becomes 12, and 5 becomes 0, the same state
        // as before any key.
        if (number > 0) number /= 10;
        if (value) value->setValue(number);
        // A correction brings back the first timeout in place of the key timeout.
        restartTimer(firstTimeout);
        return true;
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        // Return on a zero that is no number still ends the input, but unconfirmed.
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
        // A pause acts like Return: after typing 12 and waiting, 12 is confirmed.
        end(hasNumber());
        return 1;
    }
    return CmObject::handleMessage(message);
}

// Builds the row first and sizes the window from it. A view that its parent refuses is released
// here, as nobody else took over its creation reference; an accepted one is left to the parent.
UPopupWindow* UPopupInput::makePopup(UIntValue* value, const char16* prompt) {
    // Even the default scheme may be null, so every later use of the scheme is guarded.
    UScheme* scheme = UScheme::getDialogScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    // The views take the dialog scheme while they are built.
    SchemeOverrideScope building(scheme);
    constexpr int32 kHeight = 31;
    auto* row = new URowColumn(URect(FRect(0, 0, 10, kHeight)), URowColumnLayout::kHorizontal);
    row->setMargins(5, 0, 5, 0);
    UFont font = scheme ? scheme->getFont(1) : UFont();
    font.setSize(20);
    if (scheme) font.setColor(scheme->getColor(UScheme::getColorIndex("datafieldfore")));
    if (prompt && *prompt) {
        auto* label = new ULabel(URect(FRect(0, 0, 10, kHeight)), prompt, ULabel::kLeft, ULabel::kAutoWidth);
        label->setTextFont(font);
        label->sizeToContent(0, -1);
        if (!row->addSubView(label)) label->release();
    }
    auto* display = new UTextDisplay(URect(FRect(0, 0, 65, kHeight)), 10, value, nullptr);
    // Copied from the finished prompt font, so the number differs from the prompt in weight only.
    UFont bold(font);
    bold.setStyle(int16(bold.getStyle() | UFont::kBold));
    display->setFont(bold);
    if (!row->addSubView(display)) display->release();
    row->sizeToContent(0, 0);
    const FRect size = row->getFrameRect().rect;
    auto* popup =
        new UPopupWindow(URect(FRect(0, 0, size.getWidth(), size.getHeight())), 0, prompt ? prompt : u"");
    if (scheme)
        if (const UBrush* brush = scheme->getBrush(UScheme::getColorIndex("datafieldback")))
            popup->setBackground(*brush);
    if (!popup->addSubView(row)) row->release();
    popup->sizeToContent(0, 0);
    popup->center();
    return popup;
}

bool UPopupInput::numberInput(int32& out, const char16* prompt, int32 flags, int32 firstTimeoutMs,
                              int32 keyTimeoutMs) {
    ++askedCount;
    lastTitle().assign(prompt ? prompt : u"");
    if (!UModalDialog::showsWindows()) {
        if (!answerConfirmed) return false;
        // A negative test answer counts as 0 and then meets the same zero rule as a typed number.
        const int32 number = std::max(answerNumber, 0);
        if (number == 0 && (flags & kZeroIsNoNumber)) return false;
        out = number;
        return true;
    }
    auto* value = new UIntValue(0, std::numeric_limits<int32>::max());
    UPopupWindow* popup = makePopup(value, prompt);
    // Must exist before the popup runs: its key hook and timer are what feed and end the loop.
    auto* input = new NumberInput(flags, firstTimeoutMs, keyTimeoutMs, value, popup);
    // The popup's close lets go of its creation reference (also when another popup runs and
    // both close at once); the input holds its own.
    const bool ran = UPopupWindow::runPopup(popup);
    bool answered = false;
    // The caller's number is written only here, so a cancelled or refused pop-up leaves it
    // untouched.
    if (ran && input->isConfirmed()) {
        out = input->getNumber();
        answered = true;
    }
    input->release();
    value->release();
    return answered;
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

// Examples with the range 1 to 100: " 42 " gives 42, "-5" gives 1, "250" gives 100, and "12a", "+"
// or an empty text give the fallback, itself limited to the range.
int32 UNumericInput::numberOfText(const char16* text, int32 fallback, int32 minimum, int32 maximum) {
    if (maximum < minimum) std::swap(minimum, maximum);
    // An optional sign and digits, blanks around them; anything else is no number. Digits beyond
    // what any range holds saturate instead of overflowing.
    const std::u16string typed(text ? text : u"");
    size_t begin = typed.find_first_not_of(u" \t");
    size_t end = typed.find_last_not_of(u" \t");
    if (begin == std::u16string::npos) return std::clamp(fallback, minimum, maximum);
    bool negative = false;
    // Either sign is stepped over; only a minus is remembered.
    if (typed[begin] == u'-' || typed[begin] == u'+') negative = typed[begin++] == u'-';
    // A sign with nothing after it is no number.
    if (begin > end) return std::clamp(fallback, minimum, maximum);
    int64 number = 0;
    for (size_t i = begin; i <= end; i++) {
        if (typed[i] < u'0' || typed[i] > u'9') return std::clamp(fallback, minimum, maximum);
        // The cap of 2^40 lies beyond every int32 limit, so the final clamp still lands on the
        // right end, and one more digit on top of it fits easily into 64 bits.
        number = std::min<int64>(number * 10 + (typed[i] - u'0'), int64(1) << 40);
    }
    if (negative) number = -number;
    return int32(std::clamp<int64>(number, minimum, maximum));
}

namespace {

// The prompts' fields: bordered, closing their window on Return and Escape, the number's and the
// text's also sized to their display; the caption (the prompt) stands before the field.
constexpr uint32 kPromptNumberStyle = 0x200001 | UTextDisplay::kTitleRight;
constexpr uint32 kPromptTextStyle = 0x200011 | UTextDisplay::kTitleRight;
constexpr uint32 kPromptLoginStyle = 0x1 | UTextDisplay::kTitleRight;

// The fallback serves both a missing scheme and a metric name without an index.
int32 promptMetric(const UScheme* scheme, const char8* name, int32 fallback) {
    const int32 index = UScheme::getMetricIndex(name);
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

// The number of askInt: a text that is no whole number keeps the number shown (the field shows
// it again) instead of counting as 0; a number is brought into the range.
class PromptNumberValue : public UIntValue {
public:
    using UIntValue::UIntValue;
    CmObject* clone() const override { return new PromptNumberValue(*this); }
    void plugSetText(const char16* text) override {
        // The smallest int32 serves as the mark for "no number". It is passed as the minimum too,
        // so no other result is cut off by the range; a text of that value or below reads as no
        // number as well.
        constexpr int32 kNoNumber = std::numeric_limits<int32>::min();
        const int32 typed =
            UNumericInput::numberOfText(text, kNoNumber, kNoNumber, std::numeric_limits<int32>::max());
        if (typed == kNoNumber) {
            // The value has not changed, but the notification makes the field replace the rejected
            // text with the number still held.
            notifyChanged(kChanged);
            return;
        }
        UIntValue::plugSetText(text);
    }
};

// Adds OK and Cancel, focuses the input and runs the prompt; true when it was confirmed.
bool runPrompt(UCommonDialog* dialog, UView* focus) {
    // The dialog is not released here: callers still read the entry from it or from its value
    // after the run.
    dialog->addStandardButtons(UModalDialog::kOkTag, UModalDialog::kCancelTag);
    if (focus) dialog->setFocusView(focus);
    dialog->center();
    dialog->run();
    return dialog->isConfirmed();
}

// The number field of askInt and askFloat, inside the frame, vertically centred, the data field's
// height high; its caption is the label, labelWidth wide. Return and Escape reach the dialog too.
UValueBox* addNumberField(UCommonDialog* dialog, UView* frame, UValue* number, const char16* label,
                          int32 width, int32 labelWidth) {
    const int32 height = promptMetric(dialog->getScheme(), "datafieldheight", 20);
    UView* parent = frame ? frame : static_cast<UView*>(dialog);
    // A client height of 60 and a field of 20 give a top of 20. In a parent lower than the field
    // the result is negative, and the field starts at 0 instead.
    const int32 top = (parent->getClientHeight() - height) / 2;
    // The last argument is the room left for the number: a width of 200 and a caption of 45 leave
    // 155. When the caption takes the whole width, -1 is passed instead.
    auto* box = new UValueBox(URect(FRect(0, top > 0 ? top : 0, width, (top > 0 ? top : 0) + height)),
                              kPromptNumberStyle, number, label ? label : u"",
                              width - labelWidth > 0 ? width - labelWidth : -1);
    box->setPassesDialogKeys(true);
    if (!parent->addSubView(box)) {
        box->release();
        // Null tells the caller that there is no field to focus; the prompt still runs with its
        // buttons.
        return nullptr;
    }
    return box;
}

} // namespace

int32 askInt(const char16* title, const char16* label, int32 value, int32 minimum, int32 maximum) {
    ++askedCount;
    lastTitle().assign(title ? title : u"");
    // std::clamp requires the lower limit not to exceed the upper one, so the swap comes before
    // both the unattended and the dialog path.
    if (maximum < minimum) std::swap(minimum, maximum);
    if (!UModalDialog::showsWindows()) {
        // Cancelling gives 0 even when the range excludes it. If the range includes 0, the caller
        // cannot tell a cancel from a confirmed 0.
        if (!answerConfirmed) return 0;
        return std::clamp(answerNumber, minimum, maximum);
    }
    auto* dialog =
        new UCommonDialog(URect(FRect(150, 150, 400, 250)), title, 0, UCommonDialog::kOwnContent, nullptr);
    UFrame* frame = dialog->addFrame();
    auto* number = new PromptNumberValue(minimum, maximum);
    number->setValue(std::clamp(value, minimum, maximum));
    const int32 width = frame ? frame->getClientWidth() : dialog->getClientWidth();
    UValueBox* box = addNumberField(dialog, frame, number, label, width, 45);
    const bool confirmed = runPrompt(dialog, box);
    // Read while this call still holds its reference to the value.
    const int32 answer = confirmed ? number->getValue() : 0;
    number->release();
    dialog->release();
    return answer;
}

float askFloat(const char16* title, const char16* label, float value, float minimum, float maximum) {
    ++askedCount;
    lastTitle().assign(title ? title : u"");
    if (maximum < minimum) std::swap(minimum, maximum);
    if (!UModalDialog::showsWindows()) {
        if (!answerConfirmed) return 0.f;
        // The stored answer is an integer, so unattended answers are whole numbers unless a range
        // limit replaces them.
        return std::clamp(float(answerNumber), minimum, maximum);
    }
    auto* dialog =
        new UCommonDialog(URect(FRect(150, 150, 400, 250)), title, 0, UCommonDialog::kOwnContent, nullptr);
    UFrame* frame = dialog->addFrame();
    auto* number = new UFloatValue(minimum, maximum);
    number->setPrecision(3);
    number->setValueFloat(std::clamp(value, minimum, maximum));
    // The field has a fixed width, 60 for the caption and 60 for the number, and the frame is then
    // fitted around it.
    UValueBox* box = addNumberField(dialog, frame, number, label, 120, 60);
    const int32 margin = promptMetric(dialog->getScheme(), "margin", 8);
    if (frame) frame->sizeToContent(margin, margin);
    // These steps are written out instead of using runPrompt, because the dialog must be sized
    // after the buttons are added and before it is centred.
    dialog->addStandardButtons(UModalDialog::kOkTag, UModalDialog::kCancelTag);
    dialog->sizeToContent(margin, margin);
    if (box) dialog->setFocusView(box);
    dialog->center();
    dialog->run();
    const float answer = dialog->isConfirmed() ? number->getValueFloat() : 0.f;
    number->release();
    dialog->release();
    return answer;
}

bool askText(const char16* title, const char16* prompt, const char16* initial, String& out, bool password) {
    ++askedCount;
    lastTitle().assign(title ? title : u"");
    // The stored test answer is a number and plays no part here; out stays as it was.
    if (!UModalDialog::showsWindows()) return false;
    auto* dialog =
        new UCommonDialog(URect(FRect(0, 0, 350, 100)), title, 0,
                          password ? UCommonDialog::kPasswordInput : UCommonDialog::kTextInput, prompt);
    bool confirmed = false;
    // With a template the text passes through a string value connected to the template's input
    // view; without one an edit field is built by hand below.
    if (dialog->hasTemplate()) {
        auto* text = new UStringValue(initial);
        dialog->setUserInput(text);
        confirmed = runPrompt(dialog, dialog->getInputView());
        if (confirmed) text->toString(out);
        // The dialog outlives this block, so the text is detached before its reference is given
        // up.
        dialog->setUserInput(nullptr);
        text->release();
    } else {
        UFrame* frame = dialog->addFrame();
        UView* parent = frame ? static_cast<UView*>(frame) : dialog;
        const URect area(FRect(0, 0, parent->getClientWidth(), parent->getClientHeight()));
        constexpr int32 kLabelWidth = 150;
        const int32 textWidth = area.rect.getWidth() - kLabelWidth;
        UTextEdit* field = password ? new UPasswordDisplay(area, kPromptTextStyle, initial, prompt, textWidth)
                                    : new UTextEdit(area, kPromptTextStyle, initial, prompt, textWidth);
        field->setAttach(UView::kAttachAll);
        field->setPassesDialogKeys(true);
        if (!parent->addSubView(field)) {
            field->release();
            // A refused field may already be destroyed, so the null keeps the focus and the read
            // below from touching it. A confirmed prompt then returns true with out unchanged.
            field = nullptr;
        }
        dialog->addStandardButtons(UModalDialog::kOkTag, UModalDialog::kCancelTag);
        // The present height is both the lower and the upper limit, so only the width can grow, up
        // to 1000.
        dialog->setSizeLimits(URect(
            FRect(dialog->getClientWidth(), dialog->getClientHeight(), 1000, dialog->getClientHeight())));
        if (field) dialog->setFocusView(field);
        dialog->center();
        dialog->run();
        confirmed = dialog->isConfirmed();
        // The field belongs to its parent view, so its text is copied out before the dialog is
        // released.
        if (confirmed && field) out = field->getText();
    }
    dialog->release();
    return confirmed;
}

bool askPassword(const char16* title, const char16* prompt, const char16* initial, String& out) {
    return askText(title, prompt, initial, out, true);
}

bool askLogin(const char16* title, const char16* message, const char16* initialName,
              const char16* initialPassword, String& name, String& password) {
    ++askedCount;
    lastTitle().assign(title ? title : u"");
    if (!UModalDialog::showsWindows()) return false;
    auto* dialog =
        new UCommonDialog(URect(FRect(150, 150, 500, 330)), title, 0, UCommonDialog::kOwnContent, nullptr);
    UScheme* scheme = dialog->getScheme();
    const int32 margin = promptMetric(scheme, "margin", 8);
    const int32 fieldHeight = promptMetric(scheme, "datafieldheight", 20);
    const int32 buttonHeight = promptMetric(scheme, "buttonheight", UModalDialog::kButtonHeight);
    // Makes room for three rows, the buttons and seven margins: with a margin of 8 and fields of
    // 20 that is 116 plus the button height.
    dialog->setSize(UPoint(350, 7 * margin + buttonHeight + 3 * fieldHeight));
    UFrame* frame = dialog->addFrame();
    UView* parent = frame ? static_cast<UView*>(frame) : dialog;
    const int32 width = parent->getClientWidth();
    // Rows follow each other at one field height plus one margin: with 20 and 8, row 2 spans 56 to
    // 76.
    auto row = [&](int32 index) {
        const int32 top = index * (margin + fieldHeight);
        return URect(FRect(0, top, width, top + fieldHeight));
    };
    constexpr int32 kLabelWidth = 150;
    // Without a message, row 0 stays empty and the two fields keep their places.
    if (message && *message) {
        auto* label = new ULabel(row(0), message, ULabel::kLeft, 0);
        if (!parent->addSubView(label)) label->release();
    }
    auto* nameField = new UTextEdit(row(1), kPromptLoginStyle, initialName,
                                    FTranslator::instance()->translate(u"Name"), width - kLabelWidth);
    auto* passwordField =
        new UPasswordDisplay(row(2), kPromptLoginStyle, initialPassword,
                             FTranslator::instance()->translate(u"Password"), width - kLabelWidth);
    // The fields are read after the run: this call keeps a reference to each of its own, so a
    // field the frame refused is still there to read (and is never focused).
    bool nameShown = false;
    for (UTextEdit* field : {static_cast<UTextEdit*>(nameField), static_cast<UTextEdit*>(passwordField)}) {
        field->setPassesDialogKeys(true);
        // The second reference is this call's own. The creation reference goes to the parent, or
        // is released right away when the parent refuses the field.
        field->addRef();
        const bool added = parent->addSubView(field);
        if (!added) field->release();
        if (field == nameField) nameShown = added;
    }
    const bool confirmed = runPrompt(dialog, nameShown ? nameField : nullptr);
    // Both texts are written together or not at all, so a cancel leaves the caller's name and
    // password as they were.
    if (confirmed) {
        name = nameField->getText();
        password = passwordField->getText();
    }
    dialog->release();
    nameField->release();
    passwordField->release();
    return confirmed;
}
