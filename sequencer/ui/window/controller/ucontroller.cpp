#include "sequencer/ui/window/controller/ucontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/controller/iidlehandler.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/core/vendorfolder.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/uapplication.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(UController, CmObject, 0)

namespace {

UController* currentController = nullptr;

// Process-wide, like the controller: registered handlers, guarded by the controller's idle lock.
std::vector<IIdleHandler*>& idleHandlers() {
    static std::vector<IIdleHandler*> handlers;
    return handlers;
}

// The tick before which a throttled idle step sleeps.
int32 nextIdleTime = 0;

// The translated modifier words, one for each of the key code's English words and in their order.
struct ModifierWordTexts {
    FTranslatedString texts[std::size(UKeyCode::kModifierWords)] = {};
    ModifierWordTexts() {
        for (size_t i = 0; i < std::size(texts); ++i)
            texts[i].key = WideLiteralCache::instance()->wideString(UKeyCode::kModifierWords[i].word);
    }
};

FTranslatedString& modifierWordText(size_t index) {
    static ModifierWordTexts words;
    return words.texts[index];
}

// The translated word written for one modifier bit.
const char16* writtenModifierWord(int32 bit) {
    for (size_t i = 0; i < std::size(UKeyCode::kModifierWords); ++i)
        if (UKeyCode::kModifierWords[i].bit == bit) return FTranslatedString::get(modifierWordText(i));
    return u"";
}
FTranslatedString kApplicationDisabled = {WideLiteralCache::instance()->wideString("Application Disabled"),
                                          nullptr};

bool textContains(const String& text, FTranslatedString& name) {
    const char16* wide = FTranslatedString::get(name);
    return wide[0] != 0 && text.contains(String(wide));
}

} // namespace

// --- the application object, the menu bar and the event registry ---
//
// These belong to the application frame, the menus and the window event handlers; the
// controller asks them only through the few calls below.

namespace {

bool applicationCanQuit() {
    UApplication* application = UApplication::instance();
    return !application || application->canQuit(0);
}

bool applicationHandlesKey(const UKeyCode& key) {
    UApplication* application = UApplication::instance();
    return application && application->handleKey(key);
}

bool applicationExists() {
    return UApplication::instance() != nullptr;
}

void applicationActivated(bool active) {
    if (UApplication* application = UApplication::instance()) application->onActivate(active);
}

// The folder name of the per-user data folder: the application's folder-name override, else
// its name; empty without an application.
String applicationFolderName() {
    return UApplication::instance() ? UApplication::getSettingsFolderName() : String();
}

String controllerApplicationName() {
    UApplication* application = UApplication::instance();
    return application ? String(application->getName()) : String();
}

void attachMenuBar(UMenuBar* bar) {
    bar->attach(nullptr);
}

void releaseMenuBar(UMenuBar* bar) {
    bar->release();
}

bool menuBarHandlesKey(UMenuBar* bar, const UKeyCode& key) {
    return bar->handleKey(key);
}

bool registryKeyDown(const UKeyCode& key) {
    UEventHandler* registry = UEventHandlerRegistry::getCurrent();
    return registry && registry->onKeyDown(key);
}

bool registryKeyUp(const UKeyCode& key) {
    UEventHandler* registry = UEventHandlerRegistry::getCurrent();
    return registry && registry->onKeyUp(key);
}

// Closing, or already closed: a window that has closed never sets its closing flag again.
bool windowIsClosing(UWindow* window) {
    return (window->getStateFlags() & UWindow::kClosing) != 0 || !window->isWindowOpen();
}

UMenuBar* menuBarOf(UWindow* window) {
    return window->getMenuBar();
}

} // namespace

const UController::Clock* UController::setClock(const Clock* replacement) {
    return uiclock::set(replacement);
}

// The controller's lock, re-entrant like every `FLock`, remembering which thread holds it.
class UController::OwnedLock final : public ILock {
public:
    void lock() override {
        mutex.lock();
        enter();
    }
    void unlock() override {
        if (--depth == 0) owner.store(std::thread::id(), std::memory_order_release);
        mutex.unlock();
    }
    bool tryLock() override {
        if (!mutex.tryLock()) return false;
        enter();
        return true;
    }
    bool isHeldByCaller() const {
        return owner.load(std::memory_order_acquire) == std::this_thread::get_id();
    }

private:
    void enter() {
        if (depth++ == 0) owner.store(std::this_thread::get_id(), std::memory_order_release);
    }

    FLock mutex{"UControllerLock"};
    std::atomic<std::thread::id> owner{};
    int32 depth = 0;
};

ILock& UController::getLock() {
    return *controllerLock;
}

bool UController::isLockHeldByCaller() const {
    return controllerLock->isHeldByCaller();
}

UController::UController(int32 applicationMode)
    : idleLock(new FLock("FLock")), idleListeners(new CmArray(0, 10)), releaseLock(new FLock("FLock")),
      controllerLock(new OwnedLock), releaseList(new CmLinkedList),
      applicationFolder(new FNPath(FPath::kFolder)), systemFolder(new FNPath(FPath::kFolder)),
      tempFolder(new FNPath(FPath::kFolder)), userDataFolder(new FNPath(FPath::kFolder)),
      commonFilesFolder(new FNPath(FPath::kFolder)), applicationFileName(new String),
      applicationMode(applicationMode) {
    currentController = this;
    IMainLoop::setInstance(this);
    desktop = new UDesktop;
    readFolders();
    if (IPlatformEventHandler* platform = platformEventHandler()) {
        if (!platform->initialize(applicationMode)) {
            // Another instance took this start's document, or there is no frame: the program
            // quits before it runs, and neither start-up nor shut-down procedures run.
            quitting = true;
            startupFailed = true;
            discardProcedures();
        }
    }
    releaseList->setOwnership(CmContainer::kOwning);
}

UController::~UController() {
    runExitProcedures();
    // The dialog writes its cancel flag into the controller: it goes first.
    if (progressWindow) endProgress();
    // A message posted to the controller holds a reference the messenger would give back later.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    if (menuBar) {
        UMenuBar* bar = menuBar;
        menuBar = nullptr;
        detachMenuBar(bar);
        releaseMenuBar(bar);
    }
    if (IPlatformEventHandler* platform = platformEventHandler()) platform->terminate(startupFailed);
    // Objects still waiting for their release go before the desktop, which they may still ask.
    delete releaseList;
    releaseList = nullptr;
    desktop->release();
    desktop = nullptr;
    keyHooks.clear();
    // The process-wide schemes go with the UI.
    UScheme::setDefaultScheme(nullptr);
    UScheme::setDialogScheme(nullptr);
    UScheme::setApplicationScheme(nullptr);
    UScheme::setSystemScheme(nullptr);
    delete idleListeners;
    delete releaseLock;
    delete idleLock;
    delete controllerLock;
    applicationFolder->release();
    systemFolder->release();
    tempFolder->release();
    userDataFolder->release();
    commonFilesFolder->release();
    delete applicationFileName;
    // Cleared at once, so that services asking for the controller from now on get none.
    if (currentController == this) {
        currentController = nullptr;
        IMainLoop::setInstance(nullptr);
    }
}

UController* UController::instance() {
    return currentController;
}

bool UController::idle(bool throttle) {
    if (idleSuspended) return false;
    if (!inIdle) {
        FReentrancyGuard guard(&inIdle);
        int32 now = static_cast<int32>(getTickCount());
        if (throttle) {
            if (nextIdleTime - now > 5) {
                sleep(5);
                now += 5;
            }
            nextIdleTime = now + 10;
        }
        lastIdleTick = now;
        if (UDesktop* desktop = UDesktop::instance()) desktop->onIdle(now);

        FLockGuard lock(idleLock);
        FReentrancyGuard notifying(&notifyingIdle);
        if (!idleWorkSuspended && idleListeners->count() > 0) {
            FMessage message(kIdleMessage);
            // Listeners may add or remove listeners, themselves included, while they are told:
            // the count is read again after each call, and a listener that left its place (or
            // whose earlier neighbour left) does not make the next one miss the step.
            for (int32 i = 0; i < idleListeners->count();) {
                CmObject* listener = idleListeners->at(i);
                if (listener) listener->handleMessage(&message);
                if (i < idleListeners->count() && idleListeners->at(i) == listener) ++i;
            }
        }
        std::vector<IIdleHandler*>& handlers = idleHandlers();
        for (size_t i = 0; !idleWorkSuspended && i < handlers.size();) {
            IIdleHandler* handler = handlers[i];
            handler->onIdle();
            if (i < handlers.size() && handlers[i] == handler) ++i;
        }
    }
    // These also run when an idle listener that pumps events enters the step again.
    releasePending();
    deliverDeferredUpdates();
    // A blocking progress dialog keeps the events flowing and ends when it was cancelled (or
    // was closed by somebody else).
    if (progressWindow) {
        if (IPlatformEventHandler* platform = platformEventHandler()) platform->waitAndDispatch();
        if (progressWindow && (progressCancelled || !progressWindow->isWindowOpen())) endProgress();
    }
    return true;
}

void UController::releasePending() {
    FLockGuard lock(releaseLock);
    // A release may hand new objects to releaseLater; they go in the same step.
    while (releaseList->count() > 0) releaseList->removeAll();
}

// One more event loop inside the current one for the life of the scope: a delivery under way
// may be entered again from inside it (deliverDeferredUpdates).
class UController::PumpLevel {
public:
    explicit PumpLevel(UController& controller) : controller(controller) { ++controller.pumpDepth; }
    ~PumpLevel() { --controller.pumpDepth; }
    PumpLevel(const PumpLevel&) = delete;
    PumpLevel& operator=(const PumpLevel&) = delete;

private:
    UController& controller;
};

namespace {

// Sets a value for the life of the scope and puts the one before back, also when an exception
// passes.
template <typename T> class ValueRestorer {
public:
    ValueRestorer(T& value, T now) : value(value), saved(value) { value = now; }
    ~ValueRestorer() { value = saved; }
    ValueRestorer(const ValueRestorer&) = delete;
    ValueRestorer& operator=(const ValueRestorer&) = delete;

private:
    T& value;
    T saved;
};

} // namespace

void UController::deliverDeferredUpdates() {
    // A delivery already runs at this loop depth: this call comes from inside it, not from a
    // loop it started.
    if (idleSuspended || deliveryLevel >= pumpDepth || deliveryDepth >= kMaxNestedDeliveries) return;
    ValueRestorer<int32> level(deliveryLevel, pumpDepth);
    ValueRestorer<int32> depth(deliveryDepth, deliveryDepth + 1);
    // Made on demand, but not once the singletons were released at exit.
    UpdateHandler* handler = UpdateHandler::instance(true);
    if (handler) handler->deliverDeferedChanges(nullptr);
    dispatchPostedMessages();
    // Messages often defer changes of their own; they arrive in the same step.
    if (handler) handler->deliverDeferedChanges(nullptr);
}

bool UController::suspendIdle(bool state) {
    bool previous = idleSuspended;
    idleSuspended = state;
    return previous;
}

bool UController::suspendIdleWork(bool state) {
    bool previous = idleWorkSuspended;
    idleWorkSuspended = state;
    return previous;
}

void UController::addIdleListener(CmObject* listener) {
    if (!listener) return;
    FLockGuard lock(idleLock);
    idleListeners->add(listener);
}

void UController::removeIdleListener(CmObject* listener) {
    FLockGuard lock(idleLock);
    for (int32 i = 0; i < idleListeners->count(); ++i) {
        if (idleListeners->at(i) == listener) {
            idleListeners->removeAtIndex(i);
            return;
        }
    }
}

bool UController::isIdleListener(const CmObject* listener) const {
    FLockGuard lock(idleLock);
    for (int32 i = 0; i < idleListeners->count(); ++i)
        if (idleListeners->at(i) == listener) return true;
    return false;
}

tresult UController::addIdleHandler(IIdleHandler* handler) {
    if (!handler) return kInvalidArgument;
    FLockGuard lock(idleLock);
    idleHandlers().push_back(handler);
    return kResultOk;
}

tresult UController::removeIdleHandler(IIdleHandler* handler) {
    FLockGuard lock(idleLock);
    std::vector<IIdleHandler*>& handlers = idleHandlers();
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (*it == handler) {
            handlers.erase(it);
            return kResultOk;
        }
    }
    return kInvalidArgument;
}

void UController::releaseLater(CmObject* object) {
    if (!object) return;
    FLockGuard lock(releaseLock);
    releaseList->append(object);
}

void UController::setModifier(int32 bits, bool on) {
    if (on)
        modifiers |= bits;
    else
        modifiers &= ~bits;
}

const char16* UController::getModifierText(int32 bits) {
    static String text;
    text.assign(u"");
    for (int32 bit : {kShift, kControl, kAlt, kMeta}) {
        if (!(bits & bit)) continue;
        if (!text.isEmpty()) text.append(u"+");
        text.append(writtenModifierWord(bit));
    }
    return text.text16();
}

int32 UController::parseModifierText(const char16* text) {
    if (!text) return 0;
    String s(text);
    int32 bits = 0;
    for (size_t i = 0; i < std::size(UKeyCode::kModifierWords); ++i)
        if (textContains(s, modifierWordText(i))) bits |= UKeyCode::kModifierWords[i].bit;
    return bits;
}

void UController::setMouseEvent(const UPoint& position, uint16 buttons) {
    mousePosition = position;
    mouseEventButtons = buttons;
    doubleClickState = -1;
    dragStarted = false;
}

bool UController::isDoubleClick() {
    if (doubleClickState == -1) {
        IPlatformEventHandler* platform = platformEventHandler();
        doubleClickState = platform && platform->isDoubleClick() ? 2 : 1;
    }
    return doubleClickState == 2;
}

bool UController::isDragStarted() {
    if (dragStarted) return true;
    const UPoint p = mousePosition;
    // Half-open boxes: left and top inclusive, right and bottom exclusive.
    auto inBox = [&p](const UPoint& q, int32 reach) {
        return q.x >= p.x - reach && q.x < p.x + reach && q.y >= p.y - reach && q.y < p.y + reach;
    };
    const uint32 start = getTickCount();
    for (;;) {
        const int32 held = getMouseButtons();
        if (held == 0 || held != mouseEventButtons) return false;
        const bool late = dragDelay < 1 || static_cast<int32>(getTickCount() - start) > dragDelay;
        UPoint pos = p;
        IPlatformEventHandler* platform = platformEventHandler();
        if (platform) platform->getMousePosition(pos);
        if (inBox(pos, 20) && (!late || inBox(pos, 1))) {
            flushEvents();
            continue;
        }
        dragStarted = true;
        return true;
    }
}

int32 UController::getMouseButtons() {
    IPlatformEventHandler* platform = platformEventHandler();
    return platform ? platform->getMouseButtons() : 0;
}

int32 UController::updateModifiers() {
    IPlatformEventHandler* platform = platformEventHandler();
    if (platform) modifiers = platform->getModifiers() & (kShift | kAlt | kControl);
    return modifiers;
}

bool UController::flushEvents() {
    FReentrancyGuard guard(&flushingEvents);
    PumpLevel pumping(*this);
    updateModifiers();
    if (IPlatformEventHandler* platform = platformEventHandler()) platform->flush();
    return true;
}

bool UController::setMouseDispatching(bool state) {
    bool previous = mouseDispatching;
    mouseDispatching = state;
    return previous;
}

bool UController::blockMouseInput(bool state) {
    const bool previous = mouseInputBlocked;
    mouseInputBlocked = state;
    return previous;
}

uint32 UController::getTickCount() {
    return uiclock::tickCount();
}

void UController::sleep(int32 milliseconds) {
    uiclock::sleep(milliseconds);
}

void UController::sleepUntil(int32 tick) {
    int32 wait = tick - static_cast<int32>(getTickCount());
    if (wait > 0) sleep(wait);
}

bool UController::isMainThread() {
    return plat::isMainThread();
}

void UController::detachMenuBar(UMenuBar* bar) {
    bar->detach();
}

// --- messages ---

tresult UController::queryInterface(const TUID& iid, void** obj) {
    if (iid == IUIController::iid || iid == IUIController::iid2) {
        addRef();
        *obj = &service;
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

namespace {

// "Text" as a text attribute or as a string object; empty when it is neither.
const char16* messageText(FMessage* message) {
    if (const char16* text = message->getString(UController::kTextKey)) return text;
    IString* object = nullptr;
    if (FUnknown* unknown = message->getUnknown(UController::kTextKey))
        if (unknown->queryInterface(IString::iid, reinterpret_cast<void**>(&object)) == kResultOk && object) {
            const char16* text = object->getText16();
            // The message keeps its own reference for as long as the text is used.
            object->release();
            return text;
        }
    return u"";
}

} // namespace

int32 UController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kNotificationMessage)) {
        UAlertController::alert(messageText(message), UAlertController::kWarning, nullptr);
        return 1;
    }
    if (message->isMessage(kPopupMessage)) {
        showNotification(messageText(message), static_cast<int32>(message->getInt(kDurationKey)));
        return 1;
    }
    if (message->isMessage(kQuitMessage)) {
        quit();
        return 1;
    }
    return 0;
}

void UController::postNotification(const char16* text) {
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return;
    auto* message = new FMessage(kNotificationMessage);
    message->setString(kTextKey, text ? text : u"");
    messenger->postMessage(this, message);
}

void UController::postPopupMessage(const char16* text, int32 durationMs) {
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return;
    auto* message = new FMessage(kPopupMessage);
    message->setString(kTextKey, text ? text : u"");
    message->setInt(kDurationKey, durationMs);
    messenger->postMessage(this, message);
}

void UController::postQuit() {
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(this, new FMessage(kQuitMessage));
}

// --- main loop and quitting ---

void UController::run(UApplication* application) {
    if (quitting) return;
    if (menuBar) attachMenuBar(menuBar);
    IPlatformEventHandler* platform = platformEventHandler();
    if (platform) platform->start(application);
    if (!quitting) {
        if (platform) platform->runLoop();
        // A release may hand new objects to releaseLater; they go too.
        releasePending();
    }
    if (menuBar) detachMenuBar(menuBar);
}

bool UController::quit() {
    if (quitting) return true;
    if (!applicationCanQuit()) return false;
    if (desktop->isClosing() || desktop->closeAllWindows()) {
        quitting = true;
        if (IPlatformEventHandler* platform = platformEventHandler()) platform->stopLoop();
    }
    return quitting;
}

namespace {

uint32 lastEventCheck = 0;
bool flushDisabled = false;

} // namespace

int32 UController::checkEvents() {
    IPlatformEventHandler* platform = platformEventHandler();
    const uint32 now = getTickCount();
    // The platform tells pending input, not pending button presses alone: any input counts.
    const bool input = platform && platform->isInputPending();
    if (now - lastEventCheck < static_cast<uint32>(kCheckInterval) && !input) return 0;
    {
        PumpLevel pumping(*this);
        // The idle step the platform's flush calls skips its listeners meanwhile.
        ValueRestorer<bool> idleGuard(inIdle, true);
        // A queued event is dispatched (the platform tells any queued event as input, so this
        // covers the forced dispatch after kForcedCheckInterval too). The platform's dispatch
        // waits for an event: with nothing queued a dispatch would stall the long work until the
        // user moved the mouse, so then the deferred changes and the platform's flush run.
        if (input) {
            if (platform) platform->waitAndDispatch();
        } else {
            if (UpdateHandler* handler = UpdateHandler::instance(true))
                handler->deliverDeferedChanges(nullptr);
            flushEvents();
        }
        lastEventCheck = getTickCount();
    }
    return static_cast<int32>(lastEventCheck);
}

bool UController::dispatchNextEvent() {
    PumpLevel pumping(*this);
    if (IPlatformEventHandler* platform = platformEventHandler()) platform->waitAndDispatch();
    return !quitting;
}

bool UController::processPendingEvent() {
    PumpLevel pumping(*this);
    if (hasInputPending()) {
        platformEventHandler()->waitAndDispatch();
        return !quitting;
    }
    deliverDeferredUpdates();
    return true;
}

void UController::flushPendingEvents() {
    if (flushDisabled) return;
    IPlatformEventHandler* platform = platformEventHandler();
    while (platform && platform->isInputPending()) platform->waitAndDispatch();
    deliverDeferredUpdates();
}

void UController::setFlushDisabled(bool disabled) {
    flushDisabled = disabled;
}

bool UController::isFlushDisabled() {
    return flushDisabled;
}

bool UController::hasInputPending() {
    IPlatformEventHandler* platform = platformEventHandler();
    return platform && platform->isInputPending();
}

uint32 UController::runPopupLoop(UWindow* window) {
    if (!window) return 0;
    IPlatformEventHandler* platform = platformEventHandler();
    if (platform) platform->setModal(true);
    window->addRef();
    PumpLevel pumping(*this);
    // Without a platform nothing could ever close the window: the loop does not start.
    while (platform && !windowIsClosing(window)) platform->waitAndDispatch();
    if (platform) platform->setModal(false);
    return window->release();
}

// --- keys ---

void UController::addKeyHook(IKeyHook* hook) {
    if (hook) keyHooks.insert(keyHooks.begin(), hook);
}

void UController::removeKeyHook(IKeyHook* hook) {
    for (auto it = keyHooks.begin(); it != keyHooks.end(); ++it) {
        if (*it == hook) {
            keyHooks.erase(it);
            return;
        }
    }
}

bool UController::routeModifierKey(const UKeyCode& key, bool down) {
    if (key.character != 0) return false;
    if (key.virtualKey != kShiftKey && key.virtualKey != kControlKey && key.virtualKey != kAltKey)
        return false;
    UWindow* window = desktop->getMouseWindow();
    UPoint where;
    if (!window || !window->getMousePosition(where)) return false;
    for (UView* view = window->findSubViewAt(where, true, nullptr); view; view = view->getParent()) {
        if (down ? view->onKeyDown(key) : view->onKeyUp(key)) return true;
    }
    return false;
}

bool UController::onKeyDown(const UKeyCode& key) {
    currentKey = key;
    if (registryKeyDown(key)) return true;
    // A hook may add or remove hooks while it is asked.
    const std::vector<IKeyHook*> hooks(keyHooks);
    for (IKeyHook* hook : hooks)
        if (hook->onKeyDown(key)) return true;
    if (routeModifierKey(key, true)) return true;
    if (UView* focus = desktop->getFocusView())
        if (focus->onKeyDown(key)) return true;
    if (desktop->onNavigationKey(key)) return true;
    if (UWindow* modal = desktop->findWindowOfType(2))
        if (modal->onKeyDown(key)) return true;
    if (UWindow* popup = desktop->findWindowOfType(3))
        if (popup->onKeyDown(key)) return true;
    // Under a modal dialog, or in a window that keeps them off, no key command runs
    // (handleKeyCommand).
    if (desktop->isModal() || keyCommandsAreOff()) return false;
    if (UWindow* document = desktop->findWindowOfType(0)) {
        if (document->onKeyDown(key)) return true;
        if (UMenuBar* bar = menuBarOf(document))
            if (menuBarHandlesKey(bar, key)) return true;
    }
    if (UWindow* full = desktop->findWindowOfType(4))
        if (full->onKeyDown(key)) return true;
    return handleKeyCommand(key);
}

bool UController::handleKeyCommand(const UKeyCode& key) {
    if (desktop->isModal() || keyCommandsAreOff()) return false;
    return applicationHandlesKey(key);
}

bool UController::keyCommandsAreOff() const {
    UWindow* active = desktop->getActiveWindow();
    UBaseView* content = active ? active->getBaseViewContent() : nullptr;
    return content && content->areKeyCommandsOff();
}

bool UController::onKeyUp(const UKeyCode& key) {
    currentKey = UKeyCode();
    if (registryKeyUp(key)) return true;
    const std::vector<IKeyHook*> hooks(keyHooks);
    for (IKeyHook* hook : hooks)
        if (hook->onKeyUp(key)) return true;
    if (routeModifierKey(key, false)) return true;
    if (UView* focus = desktop->getFocusView())
        if (focus->onKeyUp(key)) return true;
    for (int32 type : {2, 3, 0})
        if (UWindow* window = desktop->findWindowOfType(type))
            if (window->onKeyUp(key)) return true;
    return false;
}

bool UController::waitKeyReleased(const UKeyCode& key) {
    IPlatformEventHandler* platform = platformEventHandler();
    return platform ? platform->waitKeyReleased(key) : false;
}

// --- activation and platform state ---

void UController::setApplicationActive(bool active) {
    if (!applicationExists() || active == applicationActive) return;
    applicationActive = active;
    if (!active) {
        modifiers = 0;
        // No key stays pressed while another program has the keyboard.
        if (!currentKey.isEmpty()) {
            const UKeyCode held = currentKey;
            onKeyUp(held);
        }
    }
    applicationActivated(active);
    desktop->activate(active);
}

bool UController::isEscapePressed() {
    IPlatformEventHandler* platform = platformEventHandler();
    return platform && platform->isEscapePressed();
}

void UController::enableScreenSaver(bool on) {
    if (IPlatformEventHandler* platform = platformEventHandler()) platform->enableScreenSaver(on);
}

void UController::cancelMode() {
    if (IPlatformEventHandler* platform = platformEventHandler()) platform->cancelMode();
}

void UController::cancelMenu() {
    // Menus are tracked in the program's own popups: closing the running one ends its loop, and
    // the tracking answers no choice.
    if (UPopupWindow* popup = UPopupWindow::getRunningPopup()) popup->close();
}

bool UController::setMenuBar(UMenuBar* bar) {
    const bool hadBar = menuBar != nullptr;
    if (menuBar) detachMenuBar(menuBar);
    menuBar = bar;
    if (hadBar && bar) attachMenuBar(bar);
    return true;
}

// --- folders ---

namespace {

// $name when set to an absolute folder, else fallback ("" for none).
std::string environmentFolder(const char* name, const std::string& fallback) {
    const char* value = getenv(name);
    if (value && value[0] == '/') return value;
    return fallback;
}

std::string homeFolder(const char* relative) {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return std::string();
    return std::string(home) + "/" + relative;
}

// The first absolute entry of a colon-separated list, else fallback.
std::string firstListEntry(const char* name, const char* fallback) {
    const char* value = getenv(name);
    if (value) {
        std::string list(value);
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            std::string entry = list.substr(start, end - start);
            if (!entry.empty() && entry[0] == '/') return entry;
            start = end + 1;
        }
    }
    return fallback;
}

void trimSlashes(std::string& native) {
    while (native.size() > 1 && native.back() == '/') native.pop_back();
}

} // namespace

void UController::readFolders() {
    applicationFolder->setStandardFolder(FNPath::kProgramFolder, nullptr, false);
    applicationFileName->assign(FComponentDescription::programFileName());
    systemFolder->setStandardFolder(FNPath::kSystemFolder, nullptr, false);
    tempFolder->setStandardFolder(FNPath::kTempFolder, nullptr, false);

    // The per-user data folder: <AppData>/<vendor>/<application folder name>_64, each made when
    // missing; the application folder when there is no per-user folder or no application.
    userDataFolder->assign(*applicationFolder);
    FNPath* appData = getShellFolder(u"AppData");
    const String folderName = applicationFolderName();
    if (appData && !folderName.isEmpty()) {
        FNFileSystem* system = FNFileSystem::instance();
        String vendorText;
        appData->getFullPath(vendorText);
        if (!vendorText.endsWith(ConstString(u"\\"))) vendorText.append(u"\\");
        vendorText.append(VendorFolder::getName());
        FNPath vendor(vendorText.text16(), FPath::kFolder);
        if (!system->folderExists(&vendor)) system->createFolder(&vendor);
        FNPath::setApplicationFolderNames(VendorFolder::getName().text16(), folderName.text16());
        FNPath candidate(FPath::kFolder);
        if (candidate.setStandardFolder(FNPath::kUserDataFolder, nullptr, true))
            userDataFolder->assign(candidate);
    }
    if (appData) appData->release();

    // Shared program files: the first data folder of the system with the vendor folder.
    std::string common = firstListEntry("XDG_DATA_DIRS", "/usr/local/share");
    trimSlashes(common);
    String commonText = FNFileSystem::fromNativePath(common.c_str());
    if (!commonText.endsWith(ConstString(u"\\"))) commonText.append(u"\\");
    commonText.append(VendorFolder::getName());
    commonText.append(u"\\");
    commonFilesFolder->setFullPath(commonText.text16(), FPath::kFolder);
}

const String& UController::getApplicationFileName() const {
    return *applicationFileName;
}

void UController::getApplicationName(String& out) const {
    out = controllerApplicationName();
}

FNPath* UController::getFolder(int32 kind, bool) const {
    const FNPath* source = nullptr;
    switch (kind) {
    case kApplicationFolder:
        source = applicationFolder;
        break;
    case kSystemFolder:
        source = systemFolder;
        break;
    case kTempFolder:
        source = tempFolder;
        break;
    case kUserDataFolder:
        source = userDataFolder;
        break;
    default:
        return nullptr;
    }
    return new FNPath(*source);
}

FNPath* UController::getShellFolder(const char16* name) {
    if (!name || String(name) != String(u"AppData")) return nullptr;
    std::string native = environmentFolder("XDG_CONFIG_HOME", homeFolder(".config"));
    trimSlashes(native);
    if (native.empty()) return nullptr;
    String text = FNFileSystem::fromNativePath(native.c_str());
    if (!text.endsWith(ConstString(u"\\"))) text.append(u"\\");
    return new FNPath(text.text16(), FPath::kFolder);
}

const String& UController::getVendorFolderName() {
    return VendorFolder::getName();
}

void UController::setVendorFolderName(const char16* name) {
    VendorFolder::setName(name);
}

// --- notifications and the blocking progress dialog ---

void UController::showNotification(const char16* text, int32 durationMs) {
    UPopupWindow::showNotification(text, durationMs);
}

tresult UController::beginProgress(const char16* text) {
    if (progressWindow) return kResultFailed;
    progressCancelled = false;
    const char16* title = FTranslatedString::get(kApplicationDisabled);
    // No cancel flag: the dialog has no Abort button.
    auto* dialog = new UProgressDialog(title, nullptr, 0);
    dialog->setText(text ? text : title);
    // The window system holds the open dialog; the controller keeps a reference of its own, so
    // that a dialog closed by somebody else is never used after it went.
    dialog->addRef();
    progressWindow = dialog;
    dialog->open();
    return kResultOk;
}

tresult UController::beginProgressWindow(FUnknown* window) {
    if (progressWindow) return kResultFailed;
    UWindow* progress = UWindow::fromUnknown(window);
    if (!progress) return kInvalidArgument;
    progress->addRef();
    progressWindow = progress;
    progress->open();
    // The window's modal switch, which also ends the mouse dispatching; a progress dialog made
    // itself modal as it opened.
    if (!progress->isTypeOf("UProgressDialog", true)) progress->setModal(true);
    return kResultOk;
}

tresult UController::endProgress() {
    if (!progressWindow) return kResultFailed;
    UWindow* progress = progressWindow;
    progressWindow = nullptr;
    if (progress->isTypeOf("UProgressDialog", true)) progressCancelled = false;
    if (progress->isWindowOpen()) progress->close();
    progress->release();
    return kResultOk;
}

UWindow* UController::getProgressWindow() const {
    return progressWindow;
}

// --- the service interface ---

void UController::ServicePart::setBusyCursor(bool on) {
    owner->desktop->setBusyCursor(on);
}

bool UController::ServicePart::isBusyCursorShown() {
    return owner->desktop->isBusyCursorShown();
}

void UController::ServicePart::showCursor(bool show) {
    owner->desktop->showCursor(show);
}

bool UController::ServicePart::isModal() {
    return owner->desktop->isModal();
}

namespace {

// The class ids under which components ask for the UI controller service.
FUnknown* createUIControllerService() {
    UController* controller = UController::instance();
    if (!controller) return nullptr;
    IUIController* service = controller->getService();
    service->addRef();
    return service;
}

MetaClass uiControllerById(nullptr, &createUIControllerService, &IUIController::iid, nullptr, 0);
MetaClass uiControllerBySecondId(nullptr, &createUIControllerService, &IUIController::iid2, nullptr, 0);

} // namespace
