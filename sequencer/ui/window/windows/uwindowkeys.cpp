// Window behaviour towards the user and the rest of the UI: keys no view consumed, named messages,
// activation and coming to the front, title, owner and child windows, focus, scheme, background,
// opacity, transparency, help key, drawing and the exclusive redraw window.
#include "sequencer/ui/window/windows/uwindow.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindowdesk.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <algorithm>

namespace {

// The virtual key with which onKeyDown opens a context menu.
constexpr uint8 kAppKey = 58;

// Sends message to a controller object given as any interface; 0 without one.
int32 sendTo(FUnknown* target, const char8* id) {
    if (!target) return 0;
    auto* message = new FMessage(id);
    const int32 answer = UWindow::sendMessageTo(target, message);
    message->release();
    return answer;
}

} // namespace

// --- keys --------------------------------------------------------------------------------------

bool UWindow::onKeyDown(const UKeyCode& key) {
    // The controller can take over the closing by answering 1. With any other answer, or without a
    // controller, the window posts its own close. The key counts as used either way.
    auto closeBy = [this](const char8* messageId) {
        if (!controller || sendToController(messageId) != 1) postClose(this);
        return true;
    };
    // Escape closes only without modifiers, while the Enter keys below close with any.
    if ((style & kCloseOnEscape) && key.virtualKey == UKeyCode::kEscape && key.modifiers == 0)
        return closeBy(WindowMessage::kCloseEscape);
    if ((style & kCloseOnEnter) &&
        (key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter))
        return closeBy(WindowMessage::kCloseEnter);
    constexpr uint8 kAllModifiers = UKeyCode::kShift | UKeyCode::kAlternate | UKeyCode::kControl;
    // F1 counts when pressed alone or with Shift, Alternate and Control all together. With just
    // one or two of them it goes on like any other key.
    if (key.virtualKey == UKeyCode::kF1 && (key.modifiers == 0 || key.modifiers == kAllModifiers)) {
        // Shown by the help service; without one, or without a help key, the key goes on.
        UOnlineHelp* help = UOnlineHelp::instance();
        if (help && !helpKey.isEmpty()) {
            help->showHelp(helpKey.text8());
            return true;
        }
    }
    // The menu is asked for at the focused view, or at the window itself when no view has the
    // focus. If none is shown, the key goes on to the content.
    if (key.virtualKey == kAppKey && showContextMenu(focusView ? focusView : this, false)) return true;
    if (UBaseView* base = getBaseViewContent()) return base->onKeyDown(key);
    return UView::onKeyDown(key);
}

bool UWindow::onKeyUp(const UKeyCode& key) {
    if (UView* base = getBaseViewContent()) return base->onKeyUp(key);
    return false;
}

// --- messages ----------------------------------------------------------------------------------

int32 UWindow::handleMessage(FMessage* message) {
    // The order matters: the window's own messages come first, then the focus controller, then the
    // commands, then the controller, and the base view only when there is no controller.
    if (!message) return 0;
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        auto* item = static_cast<UMenuItem*>(message->getObject(UMenuItem::kItemAttribute));
        // A negative tag together with this window as target marks the entry that brings the
        // window to the front. Any other menu item is answered with -1.
        if (item && item->isTypeOf("UMenuItem") && item->getTag() < 0 && item->getTarget() == this) {
            bringToFront();
            return 1;
        }
        return -1;
    }
    if (message->isMessage("Activate")) {
        bringToFront();
        return 1;
    }
    if (message->isMessage(kCloseWindowMessage)) {
        requestClose();
        return 1;
    }
    if (message->isMessage("redrawWindow")) {
        redraw();
        return 1;
    }
    if (message->isMessage("handleMouseMove")) {
        // Repeats the hover test at the last known mouse position, for views that changed under a
        // resting mouse.
        if (hasMouseLocation) trackHover(mouseLocation);
        return 1;
    }
    if (focusController) {
        FMessage* forwarded = message;
        IController* part = nullptr;
        int32 answer = 0;
        // IController is tried first, and the plain object's handler is used only when that
        // interface is not offered.
        if (focusController->queryInterface(IController::iid, reinterpret_cast<void**>(&part)) == kResultOk &&
            part) {
            answer = part->handleMessage(forwarded);
            part->release();
        } else if (CmObject* object = castToCmObject(focusController)) {
            answer = object->handleMessage(forwarded);
        }
        // Any answer but 0 ends the handling, a refusal of -1 included; 0 lets the window go on.
        if (answer != 0) return answer;
    }
    if (message->isMessage(GAction::kInterpretMessage)) {
        // The action names its command by category and name; a command itself may stand in for it.
        CmObject* action = message->getObject(GAction::kActionAttribute);
        // Stays empty when the message carries neither an action nor a command. The command part
        // is then skipped and the message goes on to the controller.
        String category;
        String name;
        if (action && action->isTypeOf("GAction")) {
            category.assign(static_cast<GAction*>(action)->getCategory().text8());
            name.assign(static_cast<GAction*>(action)->getName().text8());
        } else if (action && action->isTypeOf("GCommand")) {
            category.assign(static_cast<GCommand*>(action)->getCategory());
            name.assign(static_cast<GCommand*>(action)->getName());
        }
        if (!category.isEmpty()) {
            if (category == "Focus") {
                // The controller is asked first and can replace the window's own handling of the
                // focus commands.
                if (int32 answer = sendToController(message)) return answer;
                // The focused view gets the message first; if it answers 0, the matching key is
                // played to the window. For "Escape" this reaches onKeyDown without modifiers, so
                // a window with kCloseOnEscape closes.
                auto feed = [this](const char8* focusMessage, uint8 virtualKey) -> int32 {
                    if (UView* focus = windowdesk::focusView()) {
                        auto* m = new FMessage(focusMessage);
                        int32 answer = focus->handleMessage(m);
                        m->release();
                        if (answer != 0) return answer;
                    }
                    return onKeyDown(UKeyCode(0, virtualKey, 0)) ? 1 : 0;
                };
                if (name == "Escape") return feed("FocusEscape", UKeyCode::kEscape);
                if (name == "Fore" || name == "Back")
                    return windowdesk::navigateFocus(name == "Fore", false, 0, 1) ? 1 : 0;
                if (name == "Hit") return feed(UControl::kFocusHitMessage, UKeyCode::kReturn);
                // Other focus commands end here, since the controller has already been asked
                // above.
                return 0;
            }
            // The inline popups' commands go to the command targets (the dispatch that asked this
            // window asks them later as well, but a refusal here ends it).
            if (category == "Windows" && name.contains(String("Inline")))
                if (GCommandManager* commands = GCommandManager::instance()) {
                    int32 answer = commands->sendToTargets(message);
                    // Only a clear yes or no counts. With any other answer the message still goes
                    // to the controller.
                    if (answer == 1 || answer == -1) return answer;
                }
        }
    }

    if (controller) return sendToController(message);
    // A context menu message is not handed down to the base view; without a controller it is
    // answered with 0.
    if (!message->isMessage(kContextMenuMessage))
        if (UView* base = getBaseViewContent()) return base->handleMessage(message);
    return 0;
}

// --- activation --------------------------------------------------------------------------------

GActionProcessorBase* UWindow::getContextProcessor() const {
    // Null when the controller is missing, offers no window context, or names no processor of the
    // right type. activate() then leaves the application's processor as it is.
    IWindowContext* context = nullptr;
    if (!controller ||
        controller->queryInterface(IWindowContext::iid, reinterpret_cast<void**>(&context)) != kResultOk ||
        !context)
        return nullptr;
    FUnknown* object = context->getActionProcessor();
    context->release();
    CmObject* found = object ? castToCmObject(object) : nullptr;
    return found && found->isTypeOf("GActionProcessorBase", true) ? static_cast<GActionProcessorBase*>(found)
                                                                  : nullptr;
}

bool UWindow::activate(bool active) {
    // Activating the active window again does nothing, while deactivating always runs through.
    if (active && windowdesk::activeWindow() == this) return true;
    // The desktop is told first, so it already knows of the change when the controller and the
    // child windows react.
    windowdesk::windowActivated(this, active);
    // The Edit menu works on the active window's history while it is active; an inactive window
    // gives the application's chosen or own processor back.
    if (GActionProcessorBase* processor = getContextProcessor())
        if (GApplication* application = GApplication::instance())
            application->setCurrentActionProcessor(active ? processor : nullptr);
    if (controller) {
        auto* message = new FMessage(WindowMessage::kOnActivate);
        message->setObject(WindowMessage::kWindowAttribute, this, 0);
        message->setInt(WindowMessage::kStateAttribute, active ? 1 : 0);
        sendToController(message);
        message->release();
    }
    // Works on a copy, because opening or hiding a child can change the list during the loop.
    std::vector<UWindow*> children(childWindows);
    for (UWindow* child : children) {
        if (!(child->style & kFollowsOwnerActivation)) continue;
        if (active)
            child->open();
        else
            child->hide();
    }
    return UView::activate(active);
}

void UWindow::bringToFront() {
    if (platformWindow) platformWindow->activate();
    // Either of the two styles is enough to leave the focus where it is; the platform window is
    // activated in any case.
    if (!(style & (kNoFocusOnFront | kNoActivate))) windowdesk::activateFocusOf(this);
}

bool UWindow::isFrontOfType() {
    return windowdesk::findWindowOfType(getWindowType()) == this;
}

// --- title -------------------------------------------------------------------------------------

void UWindow::setTitle(const char16* title) {
    // The base class is called by name on purpose: the window's own setName() leads back to
    // setTitle() and would never end.
    UView::setName(title);
    if (platformWindow) platformWindow->setTitle(getName().text16());
    if (owner && owner->menuBar) owner->menuBar->updateWindowEntry(this);
    if (controller) sendToController(WindowMessage::kTitle);
    windowdesk::signalChange(1);
}

void UWindow::setName(const char16* text) {
    setTitle(text);
}

// --- owner and child windows -------------------------------------------------------------------

void UWindow::addChildWindow(UWindow* window) {
    if (!window || window == this) return;
    // An owner of this window cannot become its child: the close request and the close test walk
    // the children and would go round the circle for ever.
    for (UWindow* up = owner; up; up = up->owner)
        if (up == window) return;
    bool listed = std::find(childWindows.begin(), childWindows.end(), window) != childWindows.end();
    if (listed && window->owner == this) return;
    // A window has at most one owner, so the former one drops it from its list and its menu bar
    // first.
    if (window->owner && window->owner != this) window->owner->removeChildWindow(window);
    if (listed) return;
    // The list holds plain pointers: no reference is taken here and none is given back in
    // removeChildWindow().
    childWindows.push_back(window);
    window->owner = this;
    if (menuBar) menuBar->addWindowEntry(window);
    windowdesk::signalChange(1);
}

bool UWindow::removeChildWindow(UWindow* window) {
    auto it = std::find(childWindows.begin(), childWindows.end(), window);
    if (it == childWindows.end()) return false;
    childWindows.erase(it);
    if (window->owner == this) window->owner = nullptr;
    if (menuBar) menuBar->removeWindowEntry(window);
    windowdesk::signalChange(1);
    return true;
}

UWindow* UWindow::getOwner() const {
    return owner;
}

const std::vector<UWindow*>& UWindow::getChildWindows() const {
    return childWindows;
}

bool UWindow::canCloseAll() {
    // The window itself is asked before its children, each of which asks its own in turn. The
    // first refusal ends the round, and nothing is closed here.
    if (!canClose()) return false;
    for (UWindow* child : childWindows)
        if (!child->canCloseAll()) return false;
    return true;
}

bool UWindow::setMenuBar(UMenuBar* bar) {
    // Besides saving work, this protects a bar whose only reference is held here: the release
    // below would destroy it before it is taken again.
    if (bar == menuBar) return true;
    if (menuBar) {
        menuBar->detach();
        menuBar->release();
    }
    menuBar = bar;
    if (menuBar) {
        menuBar->addRef();
        // Before the window is created the bar is only kept and not attached.
        if (platformCreated) menuBar->attach(this);
    }
    return true;
}

// --- focus -------------------------------------------------------------------------------------

UView* UWindow::getFocusView() const {
    return focusView;
}

void UWindow::setFocusView(UView* view) {
    // No reference is taken, so forgetView() has to clear the pointer before the view goes away.
    focusView = view;
}

bool UWindow::isFocusView(const UView* view) const {
    return focusView == view;
}

void UWindow::setFocusController(FUnknown* focus) {
    // The window's own controller counts as no special focus, so handleMessage() does not ask it
    // twice.
    if (focus == controller) focus = nullptr;
    if (focus == focusController) return;
    if (focusController) sendTo(focusController, "ResetControllerFocus");
    focusController = focus;
    // The old holder was told before the change, the new one is told after it. When the focus is
    // given up, the message goes to the window's controller.
    sendTo(focusController ? focusController : controller, "SetControllerFocus");
}

void UWindow::forgetView(UView* view) {
    if (!view) return;
    if (hoverView == view) {
        hoverView = nullptr;
        // The hovered view is held by a reference, except when it is the window itself, which must
        // not keep itself alive.
        if (view != this) view->release();
    }
    if (focusView == view) focusView = nullptr;
    // The desktop is a window too and must not pass the call on to itself.
    if (this != UDesktop::instance()) windowdesk::forgetView(view);
}

// --- scheme, background, opacity, transparency, help key ---------------------------------------

void UWindow::setScheme(UScheme* newScheme) {
    if (newScheme == scheme) return;
    // The new scheme is secured before the old one is let go. Null is allowed and makes
    // getScheme() fall back to the active scheme.
    if (newScheme) newScheme->addRef();
    if (scheme) scheme->release();
    scheme = newScheme;
}

UScheme* UWindow::getScheme() const {
    return scheme ? scheme : UScheme::getActiveScheme(getDefaultScheme());
}

UScheme* UWindow::getDefaultScheme() const {
    return UScheme::getDefaultScheme();
}

void UWindow::setBackground(const UBrush& brush) {
    // Copied before the old brush is released, because the caller may pass the very brush that
    // getBackgroundBrush() returned.
    auto* copy = new UBrush(brush);
    if (background) background->release();
    background = copy;
    stateFlags |= kOwnBackground;
}

const UBrush* UWindow::getBackgroundBrush(UView*) const {
    if ((stateFlags & kOwnBackground) && background) return background;
    UScheme* own = getScheme();
    // Without a scheme there is no brush, and draw() then skips the background.
    return own ? own->getBrush(17) : nullptr;
}

void UWindow::setOpacity(float value) {
    // Kept also without a platform window, so it can be saved. The range is not checked here; the
    // values read from storage have passed saneOpacity().
    opacity = value;
    if (platformWindow) platformWindow->setOpacity(value);
}

void UWindow::setTransparencyColor(const UColor& colour) {
    if (platformWindow) {
        platformWindow->setTransparencyColor(colour);
        return;
    }
    if (transparencyColor) transparencyColor->release();
    transparencyColor = new UColor(colour);
}

void UWindow::setTransparencyColorByName(const char8* name) {
    if (!name || !*name) return;
    UColor colour;
    UScheme* application = UScheme::getDefaultScheme();
    if (application && application->findColor(name, colour)) {
        setTransparencyColor(colour);
        return;
    }
    // Else the skin's colours and colour texts; a name nobody knows gives back the fallback,
    // whichever it is, and changes nothing.
    const UColor black(0xFF000000u);
    const UColor white(0xFFFFFFFFu);
    // The name is looked up with two different fallbacks. An unknown name gives black and then
    // white, and nothing is changed. A name that really means black gives black both times, so the
    // second test fails and the colour is used.
    UColor first(name, black);
    UColor second(name, white);
    if (first.getARGB() == black.getARGB() && second.getARGB() == white.getARGB()) return;
    setTransparencyColor(first);
}

void UWindow::setHelpKey(const char8* key) {
    helpKey.assign(key ? key : "");
}

void UWindow::setHelpKey(const char16* key) {
    helpKey.assign(key ? key : u"");
}

// --- drawing -----------------------------------------------------------------------------------

UWindow*& UWindow::exclusiveRedrawWindowRef() {
    static UWindow* window = nullptr;
    return window;
}

void UWindow::setExclusiveRedrawWindow(UWindow* window) {
    UWindow*& current = exclusiveRedrawWindowRef();
    if (window == current) return;
    UWindow* former = current;
    // Changed before any window is invalidated below, because invalidateRect() refuses other
    // windows while one is exclusive.
    current = window;
    // Starting the exclusive drawing needs no more. When it ends, the other windows have missed
    // their invalidations and are marked as a whole; the former exclusive one has not.
    if (window) return;
    std::vector<UWindow*> list = windowdesk::windows();
    for (UWindow* each : list)
        if (each != former) each->invalidate();
    if (UDesktop* desktop = UDesktop::instance())
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(desktop, new FMessage("redrawWindow"), true);
}

UWindow* UWindow::getExclusiveRedrawWindow() {
    return exclusiveRedrawWindowRef();
}

bool UWindow::invalidateRect(const URect& rect) {
    if (!platformCreated || rect.rect.isEmpty()) return false;
    UWindow* exclusive = exclusiveRedrawWindowRef();
    // Dropped and not remembered, which is why the end of the exclusive drawing has to invalidate
    // the others.
    if (exclusive && exclusive != this) return false;
    if (platformWindow) {
        platformWindow->invalidate(rect.rect);
        return true;
    }
    // Without a platform window the areas gather in one rectangle until drawNow() uses it up.
    if (updateRegion.isEmpty())
        updateRegion = rect.rect;
    else
        updateRegion.join(rect.rect);
    return true;
}

bool UWindow::isCollectingUpdates() const {
    return (stateFlags & kCollecting) != 0;
}

void UWindow::redraw() {
    // The invalid area stays recorded and can be drawn once collecting is over.
    if (stateFlags & kCollecting) return;
    drawNow();
}

void UWindow::drawNow() {
    if (platformWindow) {
        platformWindow->update();
        return;
    }
    if (!platformCreated || updateRegion.isEmpty()) return;
    FRect region = updateRegion;
    // Emptied before drawing, so an area that becomes invalid during the drawing is kept for the
    // next time.
    updateRegion = FRect();
    const FRect& client = clientRect.rect;
    // Invalid areas are in client coordinates, but draw() expects frame coordinates. With the
    // client at (8, 30), the area (0, 0, 100, 20) becomes (8, 30, 108, 50); frameToClient()
    // reverses this for the background.
    draw(URect(FRect(region.left + client.left, region.top + client.top, region.right + client.left,
                     region.bottom + client.top)));
}

URect UWindow::frameToClient(const URect& update) const {
    const FRect& client = getClientRect().rect;
    return URect(FRect(update.rect.left - client.left, update.rect.top - client.top,
                       update.rect.right - client.left, update.rect.bottom - client.top));
}

bool UWindow::draw(const URect& update) {
    if (const UBrush* brush = getBackgroundBrush(nullptr)) {
        // This port lives only for the fill and is gone before the views draw over the background.
        UDrawPort port(this);
        port.setBrush(*brush);
        port.fillRect(frameToClient(update));
    }
    return drawContent(update);
}

bool UWindow::drawContent(const URect& update) {
    stateFlags |= kDrawn;
    return UView::draw(update);
}

bool UWindow::eraseBackground(const URect& rect) {
    if (!platformWindow) return false;
    platformWindow->drawBackground(rect.rect);
    return true;
}

FObject* UWindow::getDrawPort() {
    // While updates are collected each call gets a port of its own, bound to no window.
    if (stateFlags & kCollecting) return new UDrawPort(nullptr);
    if (!drawPort) drawPort = new UDrawPort(this);
    // The window keeps one reference to its port and adds one for the caller. The caller therefore
    // owes one release in both cases, also for the separate port above.
    drawPort->addRef();
    return drawPort;
}

int32 UWindow::sizeGripMetric() const {
    UScheme* application = UScheme::getDefaultScheme();
    return application ? application->getMetric(6) : 0;
}

// --- enabling and the view answers -------------------------------------------------------------

void UWindow::setEnabled(bool enabled) {
    UView::setEnabled(enabled);
    if (platformWindow) platformWindow->enable(enabled);
}

bool UWindow::isEnabled() const {
    return (flags & kDisabled) == 0;
}

UWindow* UWindow::getWindow() const {
    // A child window answers the window around it, through any number of nested children, so
    // update guards act on the outer window. Without a parent it answers itself.
    if (getWindowType() == kChild && parent) return parent->getWindow();
    return const_cast<UWindow*>(this);
}

void UWindow::getWindowOffset(UPoint& offset) const {
    // For other windows the offset is left untouched, as their views count from the window itself.
    if (getWindowType() == kChild && parent) UView::getWindowOffset(offset);
}
