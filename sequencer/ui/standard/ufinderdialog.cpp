/*
 * Builds a modal dialog around a finder panel and turns its buttons, the confirmation and the
 * cancel into the end of the dialog. Both outcomes go through settleSearch first, which either
 * waits for the search thread or stops a search on this thread and posts the request again as a
 * message. handleMessage repeats the press through the button's value, so it arrives in notify
 * once more. Change notices from the finder switch Accept on and off.
 */
#include "sequencer/ui/standard/ufinderdialog.h"

#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/controls/displays/useparator.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/standard/ufinder.h"
#include "sequencer/ui/standard/ufinderview.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <algorithm>

TRANSLATED(UFinderDialog::kAcceptText, "Accept");
FTranslatedString& UFinderDialog::kCloseText = FStandardTexts::kClose;

namespace {

constexpr uint32 kFinderDialogFlags = 1;
constexpr int32 kFinderDialogScrollBarMetric = 6;
// What the minimum height leaves off the panel's height.
constexpr int32 kFinderDialogHeightSlack = 50;
constexpr int32 kFinderDialogMaxSize = 1000;

} // namespace

UFinderDialog::UFinderDialog(UFinder* finder, int32 panelFlags, const char16* title)
    : UModalDialog(URect(FRect(150, 150, 500, 400)), kFinderDialogFlags, title), finder(finder) {
    // A view not yet in a window takes the default scheme.
    UScheme* scheme = getScheme() ? getScheme() : UScheme::getDefaultScheme();
    const int32 margin = scheme ? scheme->getMetric(UScheme::kMargin) : 8;
    const int32 buttonHeight = scheme ? scheme->getMetric(UScheme::kButtonHeight) : 20;
    const int32 buttonWidth = scheme ? scheme->getMetric(UScheme::kButtonWidth) : 80;
    FRect client = getClientRect().rect;
    client = FRect(0, 0, client.getWidth(), client.getHeight());
    // Leaves room below the panel for one row of buttons: with the fallback sizes 20 and 8, 36
    // comes off the client height.
    const FRect area(0, 0, client.getWidth(), client.getHeight() - buttonHeight - 2 * margin);
    auto* panel = new UFinderView(URect(area), finder, panelFlags);
    const FRect made = panel->getFrameRect().rect;
    // The panel may have made itself larger than the area offered, to fit its criteria. An area
    // 330 wide and a panel 400 wide give a growX of 70, which is added to the dialog and to the
    // client rectangle used for the layout below.
    const int32 growX = std::max(0, made.getWidth() - area.getWidth());
    const int32 growY = std::max(0, made.getHeight() - area.getHeight());
    if (growX > 0 || growY > 0) {
        UPoint size;
        getSize(size);
        setSize(UPoint(size.x + growX, size.y + growY));
        client = FRect(0, 0, client.getWidth() + growX, client.getHeight() + growY);
    }
    // A panel that was not added still has its creation reference, which is given back here.
    if (!addSubView(panel)) panel->release();
    // The panel may shrink in height but not in width: one made 240 high allows 190, and one 40
    // high is held at 1.
    setSizeLimits(URect(FRect(made.getWidth(), std::max(1, made.getHeight() - kFinderDialogHeightSlack),
                              kFinderDialogMaxSize, kFinderDialogMaxSize)));
    if (panelFlags & UFinderView::kShowLocation) {
        auto* separator =
            new USeparator(URect(FRect(margin, made.bottom, client.right - margin, made.bottom + 2)));
        separator->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
        addSubView(separator);
    }
    int32 right = client.right - margin;
    if ((getStyle() & kSizeGrip) && scheme) right -= scheme->getMetric(kFinderDialogScrollBarMetric);
    const int32 top = made.bottom + margin;
    // Places the buttons from right to left, so Close, made first, sits outermost. With width 80,
    // margin 8 and a right edge of 400, Close covers 320 to 400 and Accept 232 to 312. The value
    // is made even when there is no scheme to make a button, because the rest of the class uses
    // both values unchecked.
    auto makeButton = [&](int32 tag, FTranslatedString& text, UValue*& value) {
        value = new UValue;
        value->setController(this, tag, false);
        const URect rect(FRect(right - buttonWidth, top, right, top + buttonHeight));
        if (UView* button = scheme ? scheme->createControl(UScheme::kTextButton, rect, 0, value,
                                                           FTranslatedString::get(text))
                                   : nullptr) {
            button->setAttach(kAttachRight | kAttachBottom);
            addSubView(button);
        }
        right -= buttonWidth + margin;
    };
    makeButton(kCloseTag, kCloseText, closeValue);
    makeButton(kAcceptTag, kAcceptText, acceptValue);
    acceptValue->getPlug()->setEnabled(false);
    finder->addDependent(this);
}

// The dialog takes no reference of its own to the finder, which must still be alive here.
UFinderDialog::~UFinderDialog() {
    finder->removeDependent(this);
    acceptValue->release();
    closeValue->release();
}

UFinderView* UFinderDialog::getPanel() const {
    UView* content = getFirstSubView();
    // Relies on the panel being added before the separator and the buttons; the type check gives
    // null when another view comes first.
    return content && content->isTypeOf("UFinderView") ? static_cast<UFinderView*>(content) : nullptr;
}

bool UFinderDialog::isAcceptEnabled() const {
    return acceptValue->getPlug()->isEnabled();
}

// The caller must have checked that there is a panel, as notify does.
bool UFinderDialog::settleSearch(const char8* message) {
    UFinderView* panel = getPanel();
    if (finder->isThreaded()) {
        panel->waitForSearchEnd();
        return true;
    }
    // Start is disabled from prepareSearch to finishSearch, so its state tells whether a search is
    // still under way.
    if (panel->isStartEnabled()) return true;
    // The search runs on this thread, inside the Start handler: act once it has returned.
    if (finder->isStopRequested()) return false;
    finder->requestStop();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(static_cast<FObject*>(this), new FMessage(message), false, 1);
    return false;
}

void UFinderDialog::notify(CmObject* sender, int32 message) {
    UFinderView* panel = getPanel();
    if (sender == static_cast<CmObject*>(finder)) {
        acceptValue->getPlug()->setEnabled(finder->countResults() > 0);
        return;
    }
    auto* value = dynamic_cast<UValue*>(sender);
    if (!value || !panel) {
        UModalDialog::notify(sender, message);
        return;
    }
    const int32 tag = value->getTag();
    if (tag == kConfirmTag || tag == kAcceptTag) {
        // Back to 0, so that a later press, or the one repeated by handleMessage, is a change
        // again.
        if (tag == kAcceptTag) value->setValue(0);
        if (!settleSearch(kAcceptMessage)) return;
        // With no results, an accept or a confirmation leaves the dialog open.
        if (finder->countResults() > 0) endDialog(1);
        return;
    }
    if (tag == kCloseTag || tag == kCancelTag) {
        if (tag == kCloseTag) value->setValue(0);
        if (!settleSearch(kCancelMessage)) return;
        if (finder->countResults() > 0) finder->clearResults();
        endDialog(-1);
        return;
    }
    UModalDialog::notify(sender, message);
}

int32 UFinderDialog::handleMessage(FMessage* message) {
    if (message && message->isMessage(kAcceptMessage)) {
        // Goes through the button's value, so notify makes the same checks again before the dialog
        // ends.
        acceptValue->setValueWith(1, true);
        return 0;
    }
    if (message && message->isMessage(kCancelMessage)) {
        closeValue->setValueWith(1, true);
        return 0;
    }
    return UModalDialog::handleMessage(message);
}

bool UFinderDialog::canClose() {
    if (!UModalDialog::canClose()) return false;
    UFinderView* panel = getPanel();
    // The state of Start covers threaded and main-thread searches alike; without a panel there is
    // none to wait for.
    return !panel || panel->isStartEnabled();
}
