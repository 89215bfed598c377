/*
 * Decides from mouse, window and timer events which tooltip is up. A mouse move leads to
 * showTipAt, which finds the view and compares it with the remembered view, tip and text; a change
 * hides the old tip and then starts the timer, opens the tip window at once or hands plain text to
 * the platform window. The timer ends in showTipWindow, which opens and places the popup. The
 * other events mostly end in hide, which either keeps the remembered state, so the same tip stays
 * away, or forgets it.
 */
#include "sequencer/ui/controls/utooltiphandler.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/utipexitem.h"
#include "sequencer/ui/controls/utipexviewcontroller.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <algorithm>

TRANSLATED(UToolTipHandler::kClickText, "Click[Mouse]");

namespace {

UToolTipHandler* currentToolTipHandler = nullptr;
// A handler made by instance(true); the shut-down procedure deletes it.
UToolTipHandler* madeOnDemand = nullptr;

bool deleteHandlerMadeOnDemand() {
    delete madeOnDemand;
    madeOnDemand = nullptr;
    return true;
}

const OneTimeProcedure handlerShutDown(false, &deleteHandlerMadeOnDemand, "UToolTipHandler", 50);

// Views that have a tip: an identifier, one given by the automatic rule, or a tooltip.
class ViewWithTip : public FObjectFilter {
public:
    explicit ViewWithTip(UToolTipHandler& handler) : handler(handler) {}
    // The cast relies on the search passing views and nothing else.
    bool matches(FObject* object) override {
        auto* view = static_cast<UView*>(object);
        // The order matters: assignTipID runs for views without an identifier and may give them
        // one, so the search itself can change a view.
        return view->getTooltipID() || handler.assignTipID(view) || view->hasTooltip();
    }

private:
    UToolTipHandler& handler;
};

// Replaces the first occurrence of word at or after from, ignoring case, when it lies before
// end; end moves by the change in length. False when the word is not there.
bool replaceWord(String& text, int32 from, int32& end, const char8* word, const String& replacement) {
    const int32 at = text.findNext(from, ConstString(word), -1, ConstString::kCaseInsensitive);
    // A match behind the closing bracket does not count.
    if (at < 0 || at >= end) return false;
    const int32 length = ConstString(word).length();
    text.replace(static_cast<uint32>(at), length, replacement);
    // Keeps end on the bracket for the next word: with end at 10, replacing the 4 letters of
    // "CTRL" by a 7-letter name moves it to 13.
    end += replacement.length() - length;
    return true;
}

} // namespace

UToolTipHandler::UToolTipHandler() {
    // The table owns its entries, so removeAll in the destructor lets them go.
    tipTable.setOwnership(CmContainer::kOwning);
    if (!currentToolTipHandler) currentToolTipHandler = this;
    UEventHandlerRegistry::addHandler(this);
}

UToolTipHandler::~UToolTipHandler() {
    // A disabled handler was already taken out of the registry by setEnabled.
    if (enabled) UEventHandlerRegistry::removeHandler(this);
    hide(true);
    stopShowTimer();
    tipTable.removeAll();
    if (currentToolTipHandler == this) currentToolTipHandler = nullptr;
    // Without this the shut-down procedure would delete a handler that something else had deleted
    // before.
    if (madeOnDemand == this) madeOnDemand = nullptr;
}

UToolTipHandler* UToolTipHandler::instance(bool create) {
    // The constructor sets currentToolTipHandler, so the return below already sees the new
    // handler.
    if (!currentToolTipHandler && create && !singletonsDestroyed()) madeOnDemand = new UToolTipHandler;
    return currentToolTipHandler;
}

void UToolTipHandler::viewGone(UView* view) {
    if (view && view == currentView) hide(true);
}

void UToolTipHandler::setEnabled(bool state) {
    // Keeps adding to and removing from the registry strictly paired.
    if (state == enabled) return;
    enabled = state;
    if (!state) {
        hide(true);
        UEventHandlerRegistry::removeHandler(this);
    } else {
        UEventHandlerRegistry::addHandler(this);
    }
}

// --- the state machine ---

bool UToolTipHandler::isLinkOnly(const UTipExItem* tip) const {
    return tip && (tip->flags & UTipExItem::kLinkOnly);
}

UPopupWindow* UToolTipHandler::openTipWindow() {
    return openTipExView(currentView, currentTip);
}

bool UToolTipHandler::getMouseLocation(UPoint& out) {
    UDesktop* desktop = UDesktop::instance();
    return desktop && desktop->getMouseLocation(out);
}

bool UToolTipHandler::isNearTipWindow() {
    if (!tipWindow) return false;
    UPoint mouse;
    if (!getMouseLocation(mouse)) return false;
    const FRect& frame = tipWindow->getFrameRect().rect;
    // Left and top are inclusive, right and bottom exclusive: a frame from 100 to 300 counts x
    // from 80 to 319 as near.
    return mouse.x >= frame.left - kNearMargin && mouse.y >= frame.top - kNearMargin &&
           mouse.x < frame.right + kNearMargin && mouse.y < frame.bottom + kNearMargin;
}

void UToolTipHandler::stopShowTimer() {
    if (!showTimer) return;
    Timer* timer = showTimer;
    // Cleared before the stop, so a call of onTimer still arriving for this timer no longer
    // matches and is ignored.
    showTimer = nullptr;
    timer->stop();
    timer->release();
}

void UToolTipHandler::setCurrentTip(UTipExItem* tip) {
    if (tip == currentTip) return;
    // The handler's own reference keeps the tip valid apart from the table.
    if (tip) tip->addRef();
    if (currentTip) currentTip->release();
    currentTip = tip;
}

void UToolTipHandler::hideNativeTip() {
    if (!nativeTipWindow) return;
    // The platform window is held, so this is safe while the view's window is being destroyed.
    IPlatformWindow* platform = nativeTipWindow;
    nativeTipWindow = nullptr;
    // Needs the view, which is why hide calls this before it forgets currentView.
    if (currentView) platform->removeTooltip(currentView);
    platform->release();
}

void UToolTipHandler::hide(bool forget) {
    if (!tipWindow) hideNativeTip();
    stopShowTimer();
    if (tipWindow) {
        // The close reports the window's end while it is still known as the tip window, so
        // that it does not count as another window closing.
        UPopupWindow* window = tipWindow;
        // Lets onWindowOpened recognise the closing report that this close causes; otherwise it
        // would call hide again from inside hide.
        closingTipWindow = window;
        tipWindow = nullptr;
        window->close();
        closingTipWindow = nullptr;
    }
    // Without forget, view, tip and text stay, so the next move over the same view finds nothing
    // changed in showTipAt and the tip stays hidden.
    if (forget) {
        currentView = nullptr;
        setCurrentTip(nullptr);
        currentText.assign(u"");
    }
}

void UToolTipHandler::showTipAt(UWindow* window, const UPoint& where) {
    if (!enabled || !window || window == tipWindow) return;
    // Moves near an open tip change nothing, so the mouse can cross other views on its way to the
    // popup's button. Link-only tips do not get this grace.
    if (!isLinkOnly(currentTip) && isNearTipWindow()) return;

    ViewWithTip filter(*this);
    UView* view = window->findSubViewAt(where, true, &filter);
    if (view) {
        UDesktop* desktop = UDesktop::instance();
        // The view being edited gets no tip, which would cover the typing.
        if (desktop && desktop->getEditingView() == view) view = nullptr;
    }
    UTipExItem* tip = nullptr;
    String text;
    if (view) {
        tip = findTip(view);
        if (!tip) {
            // The text is asked for with the point in the view's own coordinates, so a view can
            // answer differently for its parts.
            UPoint inside(where);
            view->windowToClient(inside);
            view->getTooltip(text, &inside);
            if (text.isEmpty())
                view = nullptr;
            else
                expandShortcutText(text);
        }
    }
    // Repeated moves over the same view end here, so the delay is not restarted. The text is
    // compared too, as it can change within one view.
    if (view == currentView && tip == currentTip && text.compare(currentText) == 0) return;

    // Must be read before hide, which clears tipWindow.
    const bool wasOpen = tipWindow != nullptr;
    hide(true);
    if (!view) return;
    currentView = view;
    currentText = text;
    setCurrentTip(tip);

    if (tip) {
        if (wasOpen || showDelay <= 0) {
            UPoint screen(where);
            window->clientToScreen(screen);
            showTipWindow(screen);
        } else {
            showTimer = Timer::create(this, static_cast<uint32>(showDelay));
        }
        return;
    }
    if (IPlatformWindow* platform = window->getPlatformWindow()) {
        // The reference lets hideNativeTip remove the tip later; it releases it there.
        platform->addRef();
        nativeTipWindow = platform;
        platform->addTooltip(view, currentText.text16());
    }
}

void UToolTipHandler::onTimer(Timer* timer) {
    if (timer != showTimer) return;
    // Stopping at the first call makes the timer fire once per tip.
    stopShowTimer();
    if (!currentView || !currentTip) return;
    // The position is taken now, since the mouse may have moved within the view during the delay.
    UPoint mouse;
    if (!getMouseLocation(mouse)) return;
    showTipWindow(mouse);
}

void UToolTipHandler::showTipWindow(const UPoint& position) {
    if (tipWindow || !currentView || !currentTip) return;
    UPopupWindow* window = openTipWindow();
    if (!window) return;
    // Set before show, so that an opening report sent from there is recognised as the tip's own
    // and does not hide it.
    tipWindow = window;

    // For a control on screen from x 150 to 250 and y 90 to 110 with the mouse at (200, 100), the
    // start is (210, 110), both limits leave it, and the tip opens at (210, 110), on the lower
    // edge. In a tall plain view it stays 10 pixels off the mouse.
    int32 x = position.x + 10;
    int32 y = position.y + 10;
    const FRect& client = currentView->getClientRect().rect;
    UPoint topLeft(client.left, client.top);
    UPoint bottomRight(client.right, client.bottom);
    currentView->clientToScreen(topLeft);
    currentView->clientToScreen(bottomRight);
    y = std::min(y, bottomRight.y);
    x = std::min(x, bottomRight.x - 10);
    // A control or a low view gets its tip just below it.
    if (currentView->isTypeOf("UControl") || bottomRight.y - topLeft.y < 30) y = std::max(y, bottomRight.y);
    window->setPosition(UPoint(x, y));
    if (autoCloseTime > 0) window->setAutoClose(autoCloseTime);
    window->setPopupFlag(UPopupWindow::kStayWhileUnderMouse, true);
    window->show();
}

// --- the window system's events ---

bool UToolTipHandler::onMouseDown(UWindow* window, uint16) {
    if (window != tipWindow) hide(false);
    return false;
}

bool UToolTipHandler::onMouseUp(UWindow*, uint16) {
    return false;
}

bool UToolTipHandler::onMouseMove(UWindow* window) {
    if (!window) return false;
    if (window == tipWindow) {
        // Reaching the popup of a link-only tip closes it; any other tip stays open for use.
        if (isLinkOnly(currentTip)) hide(true);
        return false;
    }
    if (!window->isEnabled()) return false;
    UPoint where;
    if (!window->getMousePosition(where)) return false;
    // showTipAt expects client coordinates, while the mouse position comes in window coordinates.
    window->windowToClient(where);
    showTipAt(window, where);
    return false;
}

void UToolTipHandler::onMouseLeave(UWindow* window) {
    if (window == tipWindow) return;
    // Near the popup the tip survives, so the mouse can leave the window to reach it.
    if (isLinkOnly(currentTip) || !isNearTipWindow()) hide(true);
}

bool UToolTipHandler::onMouseWheel(UWindow*, int32, int32, int32, int32) {
    return false;
}

bool UToolTipHandler::onKeyDown(const UKeyCode&) {
    return false;
}

bool UToolTipHandler::onKeyUp(const UKeyCode&) {
    return false;
}

void UToolTipHandler::onWindowMoved(UWindow* window) {
    // Placing the tip window moves it, and that must not hide it.
    if (window != tipWindow) hide(true);
}

void UToolTipHandler::onWindowResized(UWindow*) {}

void UToolTipHandler::onWindowOpened(UWindow* window, bool opened) {
    if (window && window == closingTipWindow) return;
    if (window && window == tipWindow) {
        // The popup closed by itself, for example when its time ran out. View and tip are kept, so
        // it does not reopen while the mouse stays.
        if (!opened) {
            stopShowTimer();
            tipWindow = nullptr;
        }
        return;
    }
    // Any other window that opens or closes may change what lies under the mouse, so everything is
    // forgotten.
    hide(true);
}

void UToolTipHandler::onApplicationActivated(bool active) {
    if (!active) hide(true);
}

// --- shortcut hints ---

bool UToolTipHandler::expandShortcutText(String& text) {
    const int32 open = text.findNext(0, u'[');
    if (open < 0) return false;
    int32 close = text.findNext(open, u']');
    if (close < 0) return false;

    bool replaced = false;
    const struct {
        const char8* word;
        uint8 modifier;
    } words[] = {{"ALT", UKeyCode::kAlternate}, {"SHIFT", UKeyCode::kShift}, {"CTRL", UKeyCode::kControl}};
    for (const auto& w : words) {
        String name;
        // Key 0 with just the modifier gives the modifier's own name.
        UKeyCode(0, 0, w.modifier).toString(name, true, true);
        if (replaceWord(text, open, close, w.word, name)) replaced = true;
    }
    String click(FTranslatedString::get(kClickText));
    const int32 marker = click.findNext(1, ConstString("[Mouse]"));
    // Cuts "Click[Mouse]" at 5, leaving "Click"; a translation without the marker is used whole.
    if (marker > 0) click.remove(static_cast<uint32>(marker));
    click.trim();
    if (replaceWord(text, open, close, "CLICK", click)) replaced = true;
    // Brackets that name no key, as in "Gain [dB]", stay as they are.
    if (!replaced) return false;
    text.setChar(static_cast<uint32>(open), u'<');
    const int32 end = text.findNext(open, u']');
    if (end >= 0) text.setChar(static_cast<uint32>(end), u'>');
    return true;
}
