/*
 * Keeps a progress window alive and responsive while an operation occupies the UI thread. The
 * constructors first fill a controller with tagged values, then bind views to them, either from a
 * skin template or from fixed coordinates. From then on the setters write to those values, and the
 * elapsed ticks together with the bar's normalized position yield the time estimate. Abort presses
 * arrive through `notify` and Escape through `onKeyDown`; both end in `cancel`, which raises the
 * caller's flag but leaves the window open. `open` and `close` bracket the modal section, with
 * `modalSection` remembering whether one has to be ended.
 */
#include "sequencer/ui/dialogs/uprogressdialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/displays/utextview.h"
#include "sequencer/ui/dialogs/uprogressintvalue.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <algorithm>
#include <cmath>
#include <string>

CMOBJECT_REGISTER(UProgressDialog, UModalDialog, 0)

namespace {

// These entries are looked up with `FTranslatedString::get` at the point of use, so the window
// shows the translated text.
FTranslatedString kProgressTitle = {WideLiteralCache::instance()->wideString("Progress"), nullptr};
FTranslatedString kAbortTitle = {WideLiteralCache::instance()->wideString("Abort"), nullptr};
FTranslatedString kEstimatedText = {WideLiteralCache::instance()->wideString("Estimated Time Remaining:"),
                                    nullptr};
FTranslatedString kHourText = {WideLiteralCache::instance()->wideString("hour"), nullptr};
FTranslatedString kMinutesText = {WideLiteralCache::instance()->wideString("minutes"), nullptr};
FTranslatedString kSecText = {WideLiteralCache::instance()->wideString("sec"), nullptr};

// The built-in layouts' window sizes.
const FRect kPlainFrame(0, 0, 400, 140);
const FRect kMultiStepFrame(0, 0, 400, 210);
// The built-in lines: "info" shortened to fit (alignment 1 and bit 0x2000), the others plain.
constexpr int32 kInfoStyle = 0x2001;
constexpr int32 kLineStyle = 0x1;
// Only the width is fixed here; the button's height and margin come from the scheme.
constexpr int32 kAbortWidth = 100;

// The window style: the template's when the skin's "UProgressDialog" names one.
uint32 progressWindowStyle() {
    // Any link of this chain may be missing, and a combined style of zero counts as missing too;
    // both lead to the default style. This is a free function because its result feeds the base
    // class initializer, before the dialog's members exist.
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    UIViewElement* found = description ? description->findTemplate(UProgressDialog::kTemplateName) : nullptr;
    const UITemplateElement* element = found ? found->getTemplate() : nullptr;
    if (element) {
        const uint32 style = element->getWindowStyle() | element->getWindowStylePreset();
        if (style) return style;
    }
    return UProgressDialog::kDefaultStyle;
}

// Decimal digits are plain ASCII, so widening them one by one is correct. With `twoDigits`, 5
// becomes "05" and 12 stays "12"; without it, 5 stays "5".
std::u16string number(uint32 value, bool twoDigits) {
    const std::string digits = (twoDigits && value < 10 ? "0" : "") + std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Handlers may run inside this call, so the dialog can already be cancelled when `setText` or
// `open` returns.
void breathe() {
    if (UController* controller = UController::instance()) controller->checkEvents();
}

// The type check guards the cast; a missing container, a missing tag or a value of another class
// gives null.
UStringValue* stringValue(UValueContainer* values, int32 tag) {
    UValue* value = values ? values->findValueByTag(tag) : nullptr;
    return value && value->isTypeOf("UStringValue") ? static_cast<UStringValue*>(value) : nullptr;
}

String valueText(UValueContainer* values, int32 tag) {
    String text;
    if (values) values->getValueText(tag, text);
    return text;
}

} // namespace

// --- the controller ---

UProgressDialogController::UProgressDialogController(UProgressDialog* dialog) : dialog(dialog) {}

// Once `forgetDialog` has cleared the pointer, messages return 0 instead of reaching a destroyed
// dialog.
int32 UProgressDialogController::handleMessage(FMessage* message) {
    return dialog ? dialog->handleMessage(message) : 0;
}

// Answers from the flag installed at the moment of asking; any other condition name is false.
bool UProgressDialogController::checkCondition(const char8* name) {
    if (name && String(name) == String(kCanCancelCondition))
        return dialog && dialog->getCancelFlag() != nullptr;
    return false;
}

// Called back while `build` creates the template's views. Views that aren't controls, or whose
// names aren't known here, pass through unchanged.
UView* UProgressDialogController::onViewCreated(UView* view, UIViewElement* element) {
    if (!dialog || !view || !element || !view->isTypeOf("UControl", true)) return view;
    auto* control = static_cast<UControl*>(view);
    const String& name = element->getName();
    if (name == String(kProgressName)) {
        dialog->setProgressBar(control);
        control->setStyle(static_cast<uint32>(dialog->getFlags()));
    } else if (name == String(kStepProgressName)) {
        dialog->setStepBar(control);
    } else if (name == String(kAbortName)) {
        dialog->setAbortControl(control);
        // Shown once a cancel flag is installed (see setCancelFlag).
        if (!dialog->getCancelFlag()) control->hide();
    }
    return view;
}

// --- the dialog ---

UProgressDialog::UProgressDialog() : UProgressDialog(nullptr, nullptr, 0) {}

// Delegates the window and values to the protected constructor, then lays out the plain template.
// Values have to exist before views can be bound to them.
UProgressDialog::UProgressDialog(const char16* dialogTitle, std::atomic<bool>* flag, int32 dialogFlags)
    : UProgressDialog(dialogTitle, flag, dialogFlags, URect(kPlainFrame), NoLayout{}) {
    build(kTemplateName, false);
}

// A virtual call made during this class's construction can't reach a subclass override. A subclass
// with its own `setStepBar` therefore starts from this constructor and calls `build` from its own.
UProgressDialog::UProgressDialog(const char16* dialogTitle, std::atomic<bool>* flag, int32 dialogFlags,
                                 const URect& frame, NoLayout)
    : UModalDialog(frame, progressWindowStyle(),
                   dialogTitle ? dialogTitle : FTranslatedString::get(kProgressTitle)),
      flags(dialogFlags) {
    initValues(dialogTitle ? dialogTitle : FTranslatedString::get(kProgressTitle), flag);
}

// Passes a null flag, so cancelling the copy can't stop the operation behind the original.
// Progress, texts and the clock start fresh as well.
UProgressDialog::UProgressDialog(const UProgressDialog& other)
    : UProgressDialog(other.title.text16(), nullptr, other.flags, URect(kPlainFrame), NoLayout{}) {
    build(kTemplateName, false);
}

UProgressDialog::~UProgressDialog() {
    if (controller) {
        // The controller is reference counted and may outlive this release, so its back pointer is
        // cleared first.
        controller->forgetDialog();
        controller->release();
    }
}

// Has to run before `build`: the layout finds its values in the controller, and both
// `onViewCreated` and `checkCondition` look at `cancelFlag`.
void UProgressDialog::initValues(const char16* dialogTitle, std::atomic<bool>* flag) {
    title = String(dialogTitle);
    cancelFlag = flag;
    // Clears a request left from an earlier use of the same flag, which would otherwise end the
    // new operation at once.
    if (cancelFlag) cancelFlag->store(false);
    startTick = UController::getTickCount();
    lastShownSeconds = -1;
    using C = UProgressDialogController;
    controller = new C(this);
    controller->addStringValue(nullptr, C::kTitleTag, C::kTitleName)->setString(dialogTitle);
    controller->addStringValue(nullptr, C::kInfoTag, C::kInfoName);
    controller->addStringValue(nullptr, C::kTimeTag, C::kTimeName);
    // Both progress values use the class that processes pending input on a change, so a long loop
    // needs no event handling beyond setting its progress.
    controller->addValue(new UProgressIntValue, nullptr, C::kProgressTag, C::kProgressName);
    controller->addValue(new UProgressIntValue, nullptr, C::kStepProgressTag, C::kStepProgressName);
    controller->addStringValue(nullptr, C::kStepTag, C::kStepName);
    // The Abort button reports its presses to the dialog.
    controller->addBoolValue(this, C::kAbortTag, C::kAbortName);
}

// Passing the controller along is what brings the created views back to `onViewCreated`, where the
// bar and the Abort control are recorded.
void UProgressDialog::build(const char8* templateName, bool multiStep) {
    UIWizard* wizard = UIWizard::current();
    UView* view =
        wizard ? wizard->createViewFromTemplate(templateName, controller->getController()) : nullptr;
    if (view) {
        if (view->isTypeOf("UBaseView")) {
            auto* base = static_cast<UBaseView*>(view);
            // A skinned look shows the scheme's transparency colour as see-through.
            if (base->getWindowStyle() & kSkinStyle)
                setTransparencyColorByName(UScheme::kWindowTransparencyColor);
            // The look's background fills the whole window, the margins around the view too.
            if (const UBrush* brush = base->getBackgroundBrush(nullptr)) setBackground(*brush);
        }
        // A view the dialog refuses is still owned here and has to be released.
        if (!addSubView(view)) view->release();
        // Sizing comes before centring, since the centre depends on the final size.
        sizeToContent(0, 0);
        center();
        return;
    }
    builtInLayout(multiStep);
}

void UProgressDialog::builtInLayout(bool multiStep) {
    using C = UProgressDialogController;
    UScheme* scheme = getScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    const int32 m = scheme ? scheme->getMetric(UScheme::kMargin) : kButtonMargin;
    const int32 w = getClientRect().rect.getWidth();
    // Several steps add style bit 1 to the bars: flags 0x14 become 0x15.
    const uint32 barStyle = static_cast<uint32>(multiStep ? (flags | 1) : flags);
    auto addLine = [&](int32 top, int32 bottom, int32 style, int32 tag) {
        auto* line = new UTextView(URect(FRect(m, top, w - m, bottom)), nullptr, style,
                                   controller->findValueByTag(tag), 0);
        if (!addSubView(line)) line->release();
    };
    auto addBar = [&](int32 top, int32 bottom, int32 tag) -> UControl* {
        UValue* value = controller->findValueByTag(tag);
        // Gives the bar a range topped at 100 until the owner calls `setMax`.
        value->setMax(100);
        UView* bar =
            scheme ? scheme->createControl(UScheme::kProgressBarControl, URect(FRect(m, top, w - m, bottom)),
                                           static_cast<int32>(barStyle), value, nullptr)
                   : nullptr;
        // Without a scheme, or when it makes no control, the dialog goes on with its text lines;
        // the bar pointer stays null and its users check for that.
        if (!bar) return nullptr;
        if (!addSubView(bar)) {
            bar->release();
            return nullptr;
        }
        return bar->isTypeOf("UControl", true) ? static_cast<UControl*>(bar) : nullptr;
    };
    addLine(30, 50, kInfoStyle, C::kInfoTag);
    setProgressBar(addBar(50, 75, C::kProgressTag));
    // The flag controls only the line. The time value is updated either way, so `getTimeText`
    // works without it.
    if (flags & kShowTimeLeft) addLine(85, 105, kLineStyle, C::kTimeTag);
    if (multiStep) {
        addLine(110, 130, kLineStyle, C::kStepTag);
        UControl* steps = addBar(130, 155, C::kStepProgressTag);
        setStepBar(steps);
        if (steps) steps->setStyle(barStyle);
    }
    if (cancelFlag) addAbortButton();
    center();
}

// Also called later by `setCancelFlag`, so it works from the current client size. A client area of
// 400 by 140 with margin 10 and button height 20 puts the button at 290, 110 to 390, 130. Without
// a scheme no button is made.
void UProgressDialog::addAbortButton() {
    UScheme* scheme = getScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    if (!scheme) return;
    const int32 m = scheme->getMetric(UScheme::kMargin);
    const int32 w = getClientRect().rect.getWidth();
    const int32 h = getClientRect().rect.getHeight();
    const int32 height = scheme->getMetric(UScheme::kButtonHeight);
    UValue* value = controller->findValueByTag(UProgressDialogController::kAbortTag);
    UView* button = scheme->createControl(UScheme::kTextButton,
                                          URect(FRect(w - m - kAbortWidth, h - m - height, w - m, h - m)), 0,
                                          value, FTranslatedString::get(kAbortTitle));
    if (!button) return;
    if (!addSubView(button)) {
        button->release();
        return;
    }
    if (!button->isTypeOf("UControl", true)) return;
    setAbortControl(static_cast<UControl*>(button));
    // Lets Return reach the button through `onKeyDown`, which forwards that key only when a
    // default button exists.
    setDefaultButton(abortControl);
}

// Keeps a plain pointer; this class neither retains nor releases the control through it.
void UProgressDialog::setProgressBar(UControl* bar) {
    progressBar = bar;
}

void UProgressDialog::setAbortControl(UControl* control) {
    abortControl = control;
}

void UProgressDialog::setStepBar(UControl*) {}

// Null clears the line. The explicit breathe gives the new text a chance to appear before the
// operation continues.
void UProgressDialog::setText(const char16* text) {
    if (UStringValue* info = stringValue(controller, UProgressDialogController::kInfoTag))
        info->setString(text ? text : u"");
    breathe();
}

void UProgressDialog::setMin(int32 value) {
    if (UValue* progress = getProgressValue()) progress->setMin(value);
}

void UProgressDialog::setMax(int32 value) {
    if (UValue* progress = getProgressValue()) progress->setMax(value);
}

// The value is set first because the estimate is calculated from its new normalized position.
void UProgressDialog::setProgress(int32 value) {
    if (UValue* progress = getProgressValue()) progress->setValue(value);
    updateTimeRemaining();
}

// Changes the existing bar only; `flags`, which a copy of the dialog takes over, stays as it was.
void UProgressDialog::setBarStyle(int32 style) {
    if (progressBar) progressBar->setStyle(static_cast<uint32>(style));
}

// Only going from no flag to a flag touches the button: a hidden template control is shown,
// otherwise a button is made. Unlike the constructor, this does not reset the flag, so the caller
// chooses its starting state.
void UProgressDialog::setCancelFlag(std::atomic<bool>* flag) {
    if (!cancelFlag && flag) {
        if (abortControl)
            abortControl->show();
        else
            addAbortButton();
    }
    cancelFlag = flag;
}

// The window stays open; the owner is expected to see the flag and call `closeNow`. Repeated calls
// simply store true again.
bool UProgressDialog::cancel() {
    if (!cancelFlag) return false;
    cancelFlag->store(true);
    cancelled = true;
    return true;
}

UValue* UProgressDialog::getProgressValue() const {
    return controller ? controller->findValueByTag(UProgressDialogController::kProgressTag) : nullptr;
}

int32 UProgressDialog::getProgress() const {
    UValue* progress = getProgressValue();
    return progress ? progress->getValue() : 0;
}

int32 UProgressDialog::getMinimum() const {
    UValue* progress = getProgressValue();
    return progress ? progress->getMin() : 0;
}

int32 UProgressDialog::getMaximum() const {
    UValue* progress = getProgressValue();
    return progress ? progress->getMax() : 0;
}

String UProgressDialog::getText() const {
    return valueText(controller, UProgressDialogController::kInfoTag);
}

String UProgressDialog::getTimeText() const {
    return valueText(controller, UProgressDialogController::kTimeTag);
}

// The start tick and last shown seconds are passed by reference and carry over between calls. When
// nothing new is due, the old text stays.
void UProgressDialog::updateTimeRemaining() {
    UValue* progress = getProgressValue();
    if (!progress) return;
    String text;
    if (formatTimeLeft(progress->plugGetNormalized(), startTick, lastShownSeconds, text))
        if (UStringValue* time = stringValue(controller, UProgressDialogController::kTimeTag))
            time->setString(text.text16());
}

// Projects the total time from the share done and subtracts what has passed, rounded to the
// nearest second: a quarter done after 10 seconds gives 40 - 10 = 30.
uint32 UProgressDialog::secondsLeft(float fraction, float elapsed) {
    // A tiny share after a long time would overflow the unsigned seconds: they stop at its top.
    const double seconds = std::floor(double(elapsed) / double(fraction) + 0.5 - double(elapsed));
    // Written as a negation so that NaN gives 0 too, along with zero and negative results.
    if (!(seconds > 0)) return 0;
    return seconds >= 4294967295.0 ? 4294967295u : static_cast<uint32>(seconds);
}

// Shows the two largest units at most, the second padded to two digits, with no space before a
// unit. Untranslated, 3725 seconds end in "1hour 02minutes" with the 5 seconds dropped, 125 in
// "2minutes 05sec" and 45 in "45sec".
void UProgressDialog::timeLeftText(uint32 seconds, String& text) {
    const uint32 hours = seconds / 3600;
    const uint32 minutes = (seconds % 3600) / 60;
    const uint32 secs = seconds % 60;
    std::u16string out(FTranslatedString::get(kEstimatedText));
    out += u" ";
    if (hours) {
        out += number(hours, false) + FTranslatedString::get(kHourText) + u" " + number(minutes, true) +
               FTranslatedString::get(kMinutesText);
    } else if (minutes) {
        out += number(minutes, false) + FTranslatedString::get(kMinutesText) + u" " + number(secs, true) +
               FTranslatedString::get(kSecText);
    } else {
        out += number(secs, false) + FTranslatedString::get(kSecText);
    }
    text = String(out.c_str());
}

// Both reference parameters are the caller's memory between calls. `text` is written only when the
// result is true.
bool UProgressDialog::formatTimeLeft(float fraction, uint32& start, int32& lastShown, String& text) {
    const uint32 now = UController::getTickCount();
    if (fraction == 0.0f) {
        start = now;
        return false;
    }
    // Refuses negative fractions and NaN, which fails every comparison.
    if (!(fraction > 0.0f)) return false;
    const float f = std::min(fraction, 1.0f);
    // Ticks are milliseconds. The unsigned subtraction survives a wrap of the counter: start
    // 4294967000 and now 704 give 1000.
    const float elapsed = float(now - start) / 1000.0f;
    if (elapsed < 0.5f) return false;
    uint32 seconds = secondsLeft(f, elapsed);
    // Early estimates are coarse, so long ones are rounded down: 1238 seconds become 1230 below 1
    // percent done and 1235 below 3 percent. From there on they are kept exact.
    if (seconds > 60) {
        if (f < 0.01f)
            seconds -= seconds % 10;
        else if (f < 0.03f)
            seconds -= seconds % 5;
    }
    if (lastShown >= 0) {
        // Widened to 64 bits so that signed and unsigned seconds compare and subtract without
        // wrapping.
        const int64 last = lastShown;
        const int64 estimate = seconds;
        if (estimate == last) return false;
        // Damps small rises but lets every fall through. After 100, an estimate of 105 is held
        // back and 106 shown; after 1000, 1010 is held back and 1011 shown.
        if (estimate > last && estimate - last <= std::max<int64>(5, estimate / 100)) return false;
    }
    // Capped to fit the signed field, where a negative number would mean that nothing has been
    // shown.
    lastShown = seconds > 2147483647u ? 2147483647 : static_cast<int32>(seconds);
    timeLeftText(seconds, text);
    return true;
}

bool UProgressDialog::open() {
    // Calling this on an open window only breathes, so the modal section isn't entered twice.
    if (!isWindowOpen()) {
        if (!UModalDialog::open()) return false;
        // Other windows take no input while the operation runs (the modal section without a
        // loop of its own); timers, paints and posted messages go on.
        setModal(true);
        modalSection = true;
    }
    breathe();
    return true;
}

// Goes straight to `close` without asking `canClose` or `requestClose`, which both answer false.
void UProgressDialog::closeNow() {
    close();
}

void UProgressDialog::close() {
    if (modalSection) {
        // Cleared before `setModal`, so a nested `close` can't end the section a second time.
        modalSection = false;
        setModal(false);
    }
    UModalDialog::close();
}

// Returns true for unused keys as well, so they are swallowed here rather than handled elsewhere.
bool UProgressDialog::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey == UKeyCode::kEscape) {
        cancel();
    } else if ((key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter) &&
               getDefaultButton()) {
        // Return presses the default button, the Abort button when there is one.
        UModalDialog::onKeyDown(key);
    }
    return true;
}

// Names UView explicitly to bypass the handling in UModalDialog; `onMouseUp` does the same,
// keeping press and release matched.
bool UProgressDialog::onMouseDown(const UPoint& where) {
    return UView::onMouseDown(where);
}

bool UProgressDialog::onMouseUp(const UPoint& where) {
    return UView::onMouseUp(where);
}

void UProgressDialog::notify(CmObject* sender, int32 message) {
    // The sender's class is checked before the cast, as other objects can notify the dialog too.
    if (sender && sender->isTypeOf("UValue", true)) {
        auto* value = static_cast<UValue*>(sender);
        if (value->getTag() == UProgressDialogController::kAbortTag) {
            // Abort marks the dialog cancelled whether or not its owner gave a flag to poll.
            if (message == UValue::kChanged) {
                cancelled = true;
                cancel();
            }
            return;
        }
    }
    // Everything but the Abort value goes on to the base class; messages from that value stop
    // above, even those that aren't changes.
    UModalDialog::notify(sender, message);
}
