/*
 * Shows message boxes with up to three buttons and returns the number of the pressed one. Requests
 * arrive through the alert hooks, the alert service or direct calls, and meet in alert or
 * alertWithView, which record the request, settle it unseen when off the main thread, and
 * otherwise create a controller and run it. The controller supplies the skin template or the
 * fallback window with values, conditions, views and titles; a button press comes back through
 * notify, which stores the result and ends the box. The preset answer, the alert count and the
 * last text are shared by the whole process and may be touched from several threads.
 */
#include "sequencer/ui/ualertcontroller.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/ui/controls/buttons/ucheckboxbase.h"
#include "sequencer/ui/controls/buttons/utextcontrol.h"
#include "sequencer/ui/controls/displays/utextview.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/graphics/images/uimage.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ualertwindow.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/window/iconfactory.h"

#include <atomic>
#include <cstring>
#include <mutex>

CMOBJECT_REGISTER(UAlertController, UValueContainer, 0)

namespace {

// Alerts may be asked from any thread: the shared bookkeeping is atomic, the text guarded.
std::atomic<int32> answer{1};
// Tells an answer set through setAnswer from the default 1. The difference matters in
// answersUnseen, where the default must not count as pressing the first button.
std::atomic<bool> answerChosen{false};
std::atomic<int32> alertCount{0};

// A function-local static is made on first use, so an alert raised while other static objects are
// still being constructed finds a working lock.
std::mutex& textLock() {
    static std::mutex lock;
    return lock;
}

// Callers must hold textLock() for as long as they use the returned reference.
String& lastText() {
    static String text;
    return text;
}

// The buttons the box shows: a missing first button is "OK", and every button after a missing
// one is left out.
int32 countAlertButtons(const char16* button2, const char16* button3) {
    // A third button without a second is not counted: null and "No" give 1, not 2.
    if (!button2) return 1;
    return button3 ? 3 : 2;
}

int32 alertThroughHook(const char16* text, int32 kind, const char16* button1, const char16* button2,
                       const char16* button3) {
    return UAlertController::alert(text, kind, button1, button2, button3);
}

int32 alertWithCheckThroughHook(const char16* text, int32 kind, const char16* button1, const char16* button2,
                                const char16* button3, bool* notAgain) {
    return UAlertController::alert(text, kind, button1, button2, button3, notAgain);
}

// The static object below sets the hooks during static initialization and clears them at exit, so
// code that knows only the hooks can raise alerts without depending on this class.
struct HookInstaller {
    HookInstaller() {
        setAlertHook(&alertThroughHook);
        setAlertCheckHook(&alertWithCheckThroughHook);
    }
    ~HookInstaller() {
        setAlertHook(nullptr);
        setAlertCheckHook(nullptr);
    }
} hookInstaller;

bool sameName(const char8* a, const char8* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// While a box is open the user needs the arrow, not the busy cursor: a busy cursor shown at the
// start is taken away and put back at the end, however the box ends.
class BusyCursorPause {
public:
    BusyCursorPause() {
        // Leaving early keeps busy null, which makes the destructor do nothing.
        if (!UController::instance() || !UController::isMainThread()) return;
        desktop = UDesktop::instance();
        if (!desktop) return;
        busy = desktop->getBusyCursor();
        if (busy) {
            // Our own reference comes first, so the cursor survives even if the desktop lets go of
            // it when the busy state ends.
            busy->addRef();
            desktop->setBusyCursor(false);
        } else {
            desktop->updateCursor();
        }
    }
    ~BusyCursorPause() {
        if (!busy) return;
        // The desktop may have gone while the box was open (the program quits).
        if (UDesktop::instance() == desktop) desktop->setBusyCursor(true, busy);
        busy->release();
    }
    BusyCursorPause(const BusyCursorPause&) = delete;
    BusyCursorPause& operator=(const BusyCursorPause&) = delete;

private:
    UDesktop* desktop = nullptr;
    UCursor* busy = nullptr;
};

// The loaded skin's own "AlertBox" template, when it has one.
bool skinHasAlertTemplate() {
    UIWizard* wizard = UIWizard::current();
    return wizard && wizard->getDescription()->findTemplate(UAlertController::kTemplateName);
}

String applicationTitle() {
    UApplication* application = UApplication::instance();
    return application ? application->getTitle() : String();
}

// Runs a box for the controller when boxes are shown; else the unattended answer.
int32 runOrAnswer(UAlertController* controller, int32 buttons) {
    // Without windows the preset answer is limited to the buttons present: 3 with two buttons
    // gives 2, while 0, closed without a choice, stays 0.
    if (UModalDialog::showsWindows()) return controller->run();
    const int32 chosen = answer.load(std::memory_order_acquire);
    return chosen <= buttons ? chosen : buttons;
}

// Off the main thread nobody sees a box: unless a test chose the answer, the question counts as
// closed without a choice, so that no acting button ("Remove", "Replace") is taken unseen.
bool answersUnseen(int32 buttons, int32& out) {
    if (UController::isMainThread()) return false;
    // This acquire pairs with the release in setAnswer, which stores the answer before the flag; a
    // thread that sees the flag set also sees the answer that goes with it.
    if (!answerChosen.load(std::memory_order_acquire)) {
        out = 0;
        return true;
    }
    const int32 chosen = answer.load(std::memory_order_acquire);
    out = chosen <= buttons ? chosen : buttons;
    return true;
}

void recordAlert(const char16* text) {
    // Relaxed order is enough, as the count guards no other data.
    alertCount.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(textLock());
    // A null text also replaces the stored one, so getLastText does not go on reporting an earlier
    // alert.
    lastText().assign(text ? text : u"");
}

// The alert service: one static object, answering its own interface and `FUnknown` only.
class AlertService : public IAlertService {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        if (iid == FUnknown::iid || iid == IAlertService::iid) {
            *obj = static_cast<IAlertService*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The object is static, so reference counts are constant and release never deletes it;
    // queryInterface can therefore hand out the pointer without counting.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 warning(const char16* message, const char16* button1, const char16* button2,
                  const char16* button3) override {
        return UAlertController::alert(message, UAlertController::kWarning, button1, button2, button3);
    }
    int32 ask(const char16* message, const char16* button1, const char16* button2, const char16* button3,
              bool* notAgain) override {
        return UAlertController::alert(message, UAlertController::kQuestion, button1, button2, button3,
                                       notAgain);
    }
};

FUnknown* alertServiceInstance() {
    static AlertService service;
    UController* ui = UController::instance();
    // While idle work is suspended no service is given out, so callers must cope with null. A
    // missing UController does not block it.
    if (ui && ui->isIdleSuspended()) return nullptr;
    return &service;
}

MetaClass alertServiceById(nullptr, &alertServiceInstance, &IAlertService::kClassId, nullptr);

} // namespace

const char8* UAlertController::getIconName(int32 kind) {
    switch (kind) {
    case kWarning:
        return IconFactory::kExclamation;
    case kQuestion:
        return IconFactory::kQuestion;
    // Information and unknown kinds share this icon.
    default:
        return IconFactory::kAsterisk;
    }
}

const char16* UAlertController::getNotAgainText(int32 kind) {
    switch (kind) {
    case kWarning:
        return u"Please, don't display this warning again.";
    case kQuestion:
        return u"Please, don't ask again.";
    case kInformation:
        return u"Please, don't show this message again.";
    default:
        // An unknown kind has no text, and onViewCreated then leaves the check box title alone.
        return nullptr;
    }
}

UAlertController::UAlertController()
    : UAlertController(kWarning, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}

// Takes over the caller's reference to view, which the destructor releases. With a view the text
// is ignored. The button titles are kept as pointers, so the caller's strings must outlive their
// use by the controller.
UAlertController::UAlertController(int32 kind, const char16* text, UView* view, const char16* button1,
                                   const char16* button2, const char16* button3, bool* notAgainFlag)
    : type(kind), message(view ? nullptr : text), messageView(view), notAgain(notAgainFlag) {
    if (!button1) {
        // okTitle owns the translated text, which keeps the pointer in buttonTitles[0] valid as
        // long as the controller lives.
        okTitle.assign(FTranslatedString::get(FStandardTexts::kOk));
        button1 = okTitle.text16();
    }
    buttonTitles[0] = button1;
    buttonTitles[1] = button2;
    // Dropping the third title here keeps the array in step with countButtons, which stops at the
    // first missing button.
    buttonTitles[2] = button2 ? button3 : nullptr;
    // Must follow the title assignments, as countButtons reads them. Values exist only for the
    // buttons shown, and checkCondition relies on that; their consecutive tags are turned back
    // into button numbers in notify.
    for (int32 i = 0; i < countButtons(); ++i) addBoolValue(this, kButton1Tag + i, kButtonValues[i]);
    if (notAgain) addBoolValue(this, kNotAgainTag, kNotAgainValue);
}

UAlertController::UAlertController(const UAlertController& other)
    : UValueContainer(other), AlertKinds(other), type(other.type), message(other.message),
      messageView(other.messageView), notAgain(other.notAgain), result(other.result), okTitle(other.okTitle) {
    for (int32 i = 0; i < kMaxButtons; ++i) buttonTitles[i] = other.buttonTitles[i];
    // A default title points into the other controller's okTitle; it is redirected to this copy's
    // own string so that it does not dangle once the other is gone.
    if (other.buttonTitles[0] == other.okTitle.text16()) buttonTitles[0] = okTitle.text16();
    // Both destructors release the view, so the copy needs a reference of its own.
    if (messageView) messageView->addRef();
    // The copied values report to the copy.
    for (int32 i = 0; i < countValues(); ++i)
        if (UValue* value = getValueAt(i); value && value->getController() == &other)
            value->setController(this, value->getTag(), false);
}

UAlertController::~UAlertController() {
    if (messageView) messageView->release();
}

const char16* UAlertController::getButtonTitle(int32 number) const {
    // Numbers start at 1. Null stands for a number out of range as well as for a button that is
    // not there.
    if (number < 1 || number > kMaxButtons) return nullptr;
    return buttonTitles[number - 1];
}

int32 UAlertController::countButtons() const {
    return countAlertButtons(buttonTitles[1], buttonTitles[2]);
}

UValue* UAlertController::findValue(const char8* name) {
    if (UValue* found = UValueContainer::findValue(name)) return found;
    if (!sameName(name, kMessageValue) || !message) return nullptr;
    // Made on the first request and found by the base class from then on. It has no controller, so
    // changes to it do not come back to notify. With a message view there is no message, and the
    // lookup yields null.
    UStringValue* text = addStringValue(nullptr, kMessageTag, kMessageValue);
    text->setString(message);
    return text;
}

bool UAlertController::checkCondition(const char8* name) {
    // Holds for every alert, whatever its kind or buttons.
    if (sameName(name, kSkipStandardButtons)) return true;
    // The button and check box conditions ask whether the constructor made the value, so they
    // cannot disagree with what the template can bind to.
    if (sameName(name, kHasButton2)) return findValueByTag(kButton2Tag) != nullptr;
    if (sameName(name, kHasButton3)) return findValueByTag(kButton3Tag) != nullptr;
    if (sameName(name, kHasNotAgainOption)) return findValueByTag(kNotAgainTag) != nullptr;
    if (sameName(name, kHasMessageView)) return messageView != nullptr;
    if (sameName(name, kIsWarning)) return type == kWarning;
    if (sameName(name, kIsQuestion)) return type == kQuestion;
    if (sameName(name, kIsInformation)) return type == kInformation;
    return false;
}

UView* UAlertController::createView(const char8* name, UIViewElement* element) {
    const FRect size = element ? element->getSizeRect() : FRect();
    if (sameName(name, kMessageView)) {
        if (messageView) {
            // The caller receives a reference of its own, while the controller keeps the one its
            // destructor releases.
            messageView->addRef();
            return messageView;
        }
        auto* text = new UTextView(URect(size), message, kMessageStyle, kMessageWidth);
        if (element && element->getFont()) text->setFont(*element->getFont());
        return text;
    }
    if (sameName(name, kIconView)) {
        UBitmap* icon = IconFactory::getIcon(getIconName(type));
        if (!icon) return nullptr;
        // Only the element's top left corner is used and the size comes from the icon: an element
        // at 10, 10 with a 32 by 32 icon gives 10, 10, 42, 42.
        auto* image = new UImage(
            URect(FRect(size.left, size.top, size.left + icon->getWidth(), size.top + icon->getHeight())),
            icon);
        icon->release();
        return image;
    }
    return nullptr;
}

// Hands the same view back in every case and only adjusts titles. Controls bound to other
// controllers' values are left as the skin made them.
UView* UAlertController::onViewCreated(UView* view, UIViewElement*) {
    if (!view || !view->isTypeOf("UControl", true)) return view;
    UValue* value = static_cast<UControl*>(view)->getValue();
    if (!value || value->getController() != this) return view;
    auto setTitle = [view](const char16* title) {
        if (view->isTypeOf("UTextControl", true)) static_cast<UTextControl*>(view)->setTitle(title);
        if (view->isTypeOf("UCheckBoxBase", true)) static_cast<UCheckBoxBase*>(view)->setTitle(title);
        view->setName(title);
    };
    FTranslator* translator = FTranslator::instance();
    const int32 tag = value->getTag();
    // Button titles always replace those of the template, since only the caller knows them. The
    // tag gives the number: kButton2Tag - kButton1Tag + 1 is 2.
    if (tag >= kButton1Tag && tag <= kButton3Tag) {
        if (const char16* title = getButtonTitle(tag - kButton1Tag + 1))
            setTitle(translator->translate(title));
    } else if (tag == kNotAgainTag) {
        // The check box differs from the buttons: a name or title already set by the skin wins,
        // and the standard text only fills a gap.
        const bool untitled = view->getName().isEmpty() &&
                              (!view->isTypeOf("UTextControl", true) ||
                               static_cast<UTextControl*>(view)->getTitle().isEmpty()) &&
                              (!view->isTypeOf("UCheckBoxBase", true) ||
                               static_cast<UCheckBoxBase*>(view)->getTitle().isEmpty());
        if (const char16* text = getNotAgainText(type); text && untitled)
            setTitle(translator->translate(text));
    }
    return view;
}

void UAlertController::notify(CmObject* sender, int32 changeMessage) {
    if (!sender || !sender->isTypeOf("UValue", true)) {
        UValueContainer::notify(sender, changeMessage);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    const int32 tag = value->getTag();
    if (value->getController() != this) return;
    if (tag >= kButton1Tag && tag <= kButton3Tag) {
        // A button going back to 0 is a change too, but not a press.
        if (value->getValue() < 1) return;
        // Stored before the box is ended, because run reads the result as soon as the box's loop
        // returns.
        result = tag - kButton1Tag + 1;
        // The box ends with the result: one in its own loop leaves the loop at once. A close
        // posted instead would wait for the main loop, which never comes while the box was
        // opened from a posted message (the loop is then inside that delivery).
        UWindow* window = UDesktop::instance() ? UDesktop::instance()->findWindowByController(this) : nullptr;
        if (window && window->isTypeOf("UModalDialog", true))
            static_cast<UModalDialog*>(window)->endDialog(result);
        else
            UStandardDialog::endDialog(this, true);
    } else if (tag == kNotAgainTag && notAgain) {
        *notAgain = value->getValue() > 0;
    }
}

// Returns the result that notify stored, not the return value of the dialog call. The loaded
// skin's template is preferred, with UAlertWindow as the fallback; if windows are not shown
// either, no box opens and the stored result is returned unchanged.
int32 UAlertController::run() {
    BusyCursorPause pause;
    // Keeps the controller alive until the result has been read, even if closing the box drops
    // other references to it.
    addRef();
    if (skinHasAlertTemplate()) {
        const String title = applicationTitle();
        UStandardDialog::runDialog(kTemplateName, this, 0, title.text16());
    } else if (UModalDialog::showsWindows()) {
        auto* box = new UAlertWindow(this);
        box->center();
        box->run();
        box->release();
    }
    // Copied before release, which may delete this object.
    const int32 answered = result;
    release();
    return answered;
}

int32 UAlertController::alert(const char16* text, int32 kind, const char16* button1, const char16* button2,
                              const char16* button3, bool* notAgain) {
    // Recorded before the unseen check, so alerts that never show a box are counted as well.
    recordAlert(text);
    const int32 buttons = countAlertButtons(button2, button3);
    int32 unseen = 0;
    // Off the main thread the call ends here, before a controller or any window is created.
    if (answersUnseen(buttons, unseen)) return unseen;
    auto* controller = new UAlertController(kind, text, nullptr, button1, button2, button3, notAgain);
    const int32 answered = runOrAnswer(controller, buttons);
    controller->release();
    return answered;
}

// Takes over the caller's reference to view on every path. The text is only recorded and not
// displayed, so the controller is given null for it.
int32 UAlertController::alertWithView(UView* view, int32 kind, const char16* button1, const char16* button2,
                                      const char16* button3, bool* notAgain, const char16* text) {
    recordAlert(text);
    const int32 buttons = countAlertButtons(button2, button3);
    int32 unseen = 0;
    if (answersUnseen(buttons, unseen)) {
        // No controller is made on this path to take the view over, so its reference is dropped
        // here.
        if (view) view->release();
        return unseen;
    }
    auto* controller = new UAlertController(kind, nullptr, view, button1, button2, button3, notAgain);
    const int32 answered = runOrAnswer(controller, buttons);
    controller->release();
    return answered;
}

void UAlertController::setAnswer(int32 button) {
    // Negative numbers become 0, closed without a choice. The upper limit is applied later, when
    // the number of buttons is known. The answer is stored before the flag, as answersUnseen
    // expects.
    answer.store(button < 0 ? 0 : button, std::memory_order_release);
    answerChosen.store(true, std::memory_order_release);
}

void UAlertController::resetAnswer() {
    // Back to the defaults: without windows the main thread then answers 1, while other threads
    // answer 0.
    answer.store(1, std::memory_order_release);
    answerChosen.store(false, std::memory_order_release);
}

int32 UAlertController::getAnswer() {
    return answer.load(std::memory_order_acquire);
}

String UAlertController::getLastText() {
    // The returned copy is made while the lock is held, so another thread's alert cannot change
    // the text halfway.
    std::lock_guard<std::mutex> guard(textLock());
    return lastText();
}

int32 UAlertController::countAlerts() {
    // setAnswer and resetAnswer leave the count alone, so compare it with an earlier reading to
    // count the alerts of one operation.
    return alertCount.load(std::memory_order_relaxed);
}
