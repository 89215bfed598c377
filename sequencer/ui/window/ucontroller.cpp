/*
 * Runs the controller's idle step and its mouse, modifier and timing helpers. An idle step
 * throttles itself if asked, tells the desktop, the idle listeners and then the idle handlers, and
 * afterwards empties the release list and delivers deferred changes and posted messages. Listeners
 * and handlers share one lock; the release list has its own. `setMouseEvent` must come before the
 * double-click and drag queries, which judge by the position and buttons it stored and keep their
 * positive findings until the next event. Ticks and sleeps in these helpers go through a
 * replaceable clock.
 */
#include "sequencer/ui/window/ucontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/iidlehandler.h"
#include "sequencer/ui/window/udesktop.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/plat/eventloop.h"

#include <chrono>
#include <thread>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(UController, CmObject, 0)

namespace {

// Set by the constructor and cleared by the destructor, so it is null before the first controller
// exists.
UController* current = nullptr;

uint32 platformTick() {
    return plat::getTickCount();
}

void threadSleep(int32 milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

const UController::Clock platformClock = {&platformTick, &threadSleep};
// Not null at any time: `setClock` puts the platform clock here when it is given null.
const UController::Clock* activeClock = &platformClock;

// Process-wide, like the controller: registered handlers, guarded by the controller's idle lock.
std::vector<IIdleHandler*>& idleHandlers() {
    static std::vector<IIdleHandler*> handlers;
    return handlers;
}

// The tick before which a throttled idle step sleeps.
int32 nextIdleTime = 0;

FTranslatedString kShiftName = {WideLiteralCache::instance()->wideString("Shift"), nullptr};
FTranslatedString kAltName = {WideLiteralCache::instance()->wideString("Alt"), nullptr};
FTranslatedString kCtrlName = {WideLiteralCache::instance()->wideString("Ctrl"), nullptr};
FTranslatedString kMetaName = {WideLiteralCache::instance()->wideString("Meta"), nullptr};
// This name and the next two are only read by `parseModifierText`, as further spellings;
// `getModifierText` writes Alt, Ctrl and Meta.
FTranslatedString kOptionName = {WideLiteralCache::instance()->wideString("Option"), nullptr};
FTranslatedString kCommandName = {WideLiteralCache::instance()->wideString("Command"), nullptr};
FTranslatedString kControlName = {WideLiteralCache::instance()->wideString("Control"), nullptr};

// Finds the name anywhere in the text. An empty name counts as absent, so it can't set a modifier
// bit.
bool textContains(const String& text, FTranslatedString& name) {
    const char16* wide = FTranslatedString::get(name);
    return wide[0] != 0 && text.contains(String(wide));
}

} // namespace

// Keeps the pointer, not a copy, so the replacement must live as long as it is active. Handing the
// returned clock back later restores the earlier state.
const UController::Clock* UController::setClock(const Clock* replacement) {
    const Clock* previous = activeClock;
    activeClock = replacement ? replacement : &platformClock;
    return previous;
}

UController::UController(int32)
    : idleLock(new FLock("FLock")), idleListeners(new CmArray(0, 10)), releaseLock(new FLock("FLock")),
      releaseList(new CmLinkedList) {
    current = this;
    // With an owning list, `removeAll` gives up the references taken by `releaseLater`; that is
    // the delayed release itself.
    releaseList->setOwnership(CmContainer::kOwning);
}

UController::~UController() {
    // Objects still waiting for their release go with the list.
    delete releaseList;
    delete idleListeners;
    delete releaseLock;
    delete idleLock;
    // Cleared at once, so that services asking for the controller from now on get none.
    if (current == this) current = nullptr;
}

UController* UController::instance() {
    return current;
}

// False only while idling is suspended. A nested call skips the throttle and the notifications but
// still does the releases and deliveries at the end.
bool UController::idle(bool throttle) {
    if (idleSuspended) return false;
    if (!inIdle) {
        FReentrancyGuard guard(&inIdle);
        int32 now = static_cast<int32>(getTickCount());
        if (throttle) {
            // Example: a throttled step at tick 1000 sets the next time to 1010. A call at 1003 is
            // 7 early, sleeps 5, goes on as tick 1008 and sets 1018. A call at 1006 is only 4
            // early and runs at once.
            if (nextIdleTime - now > 5) {
                sleep(5);
                now += 5;
            }
            nextIdleTime = now + 10;
        }
        lastIdleTick = now;
        if (UDesktop* desktop = UDesktop::instance()) desktop->onIdle(now);

        // Held while listeners and handlers run, so adding or removing from another thread waits
        // for them. Calls made by a listener itself rely on the holding thread being able to enter
        // the lock again.
        FLockGuard lock(idleLock);
        FReentrancyGuard notifying(&notifyingIdle);
        if (idleListeners->count() > 0) {
            FMessage message("Idle");
            // Listeners may add or remove listeners, themselves included, while they are told.
            for (int32 i = 0; i < idleListeners->count(); ++i) {
                if (CmObject* listener = idleListeners->at(i)) listener->handleMessage(&message);
            }
        }
        std::vector<IIdleHandler*>& handlers = idleHandlers();
        // Goes by index because a handler may register another one, which can move the vector's
        // storage; the new one is still called in this step.
        for (size_t i = 0; i < handlers.size(); ++i) handlers[i]->onIdle();
    }
    // These also run when an idle listener that pumps events enters the step again.
    releasePending();
    deliverDeferredUpdates();
    return true;
}

void UController::releasePending() {
    // Stays locked during the releases: a destructor calling `releaseLater` enters it again on
    // this thread, while other threads wait.
    FLockGuard lock(releaseLock);
    // A release may hand new objects to releaseLater; they go in the same step.
    while (releaseList->count() > 0) releaseList->removeAll();
}

void UController::deliverDeferredUpdates() {
    // Suspension is tested again because a listener or a release may have suspended idling since
    // the step began. The second flag stops a recursive delivery when a receiver runs the idle
    // step.
    if (idleSuspended || delivering) return;
    FReentrancyGuard guard(&delivering);
    // Made on demand, but not once the singletons were released at exit.
    UpdateHandler* handler = UpdateHandler::instance(true);
    if (handler) handler->deliverDeferedChanges(nullptr);
    dispatchPostedMessages();
    // Messages often defer changes of their own; they arrive in the same step.
    if (handler) handler->deliverDeferedChanges(nullptr);
}

// A plain flag, not a counter: nested callers must put back the returned state, since passing
// false would resume idling under an outer suspension.
bool UController::suspendIdle(bool state) {
    bool previous = idleSuspended;
    idleSuspended = state;
    return previous;
}

// Duplicates are kept: a listener added twice is told twice per step and needs two removals.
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

// Stores the bare pointer without adding a reference, so a handler must be removed before it is
// destroyed.
tresult UController::addIdleHandler(IIdleHandler* handler) {
    if (!handler) return kInvalidArgument;
    FLockGuard lock(idleLock);
    idleHandlers().push_back(handler);
    return kResultOk;
}

// Removes one registration per call. Null ends in kInvalidArgument too, as it is never stored.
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

// The list takes over the caller's reference and drops it near the end of an idle step, after the
// listeners and handlers have run. Useful for an object that is still in use further up the call
// stack.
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

// The result points into a static string that the next call overwrites, so copy it to keep it. The
// order is fixed: kAlt and kShift together give "Shift+Alt" with untranslated names, and 0 gives
// an empty text.
const char16* UController::getModifierText(int32 bits) {
    static String text;
    text.assign(u"");
    if (bits & kShift) text.append(FTranslatedString::get(kShiftName));
    const struct {
        int32 bit;
        FTranslatedString* name;
    } rest[] = {{kControl, &kCtrlName}, {kAlt, &kAltName}, {kMeta, &kMetaName}};
    for (const auto& entry : rest) {
        if (!(bits & entry.bit)) continue;
        if (!text.isEmpty()) text.append(u"+");
        text.append(FTranslatedString::get(*entry.name));
    }
    return text.text16();
}

// Neither order nor separators matter, since each name is searched for on its own: "Ctrl+Shift"
// and "Shift Ctrl" give the same bits.
int32 UController::parseModifierText(const char16* text) {
    if (!text) return 0;
    String s(text);
    int32 bits = 0;
    if (textContains(s, kShiftName)) bits |= kShift;
    if (textContains(s, kAltName) || textContains(s, kOptionName)) bits |= kAlt;
    // Follows the Mac layout, where Command plays the part of Ctrl. "Control" written out
    // therefore gives kMeta in the next line, not kControl.
    if (textContains(s, kCtrlName) || textContains(s, kCommandName)) bits |= kControl;
    if (textContains(s, kMetaName) || textContains(s, kControlName)) bits |= kMeta;
    return bits;
}

void UController::setMouseEvent(const UPoint& position, uint16 buttons) {
    mousePosition = position;
    mouseEventButtons = buttons;
    // -1 means not asked yet; `isDoubleClick` turns it into 1 (no) or 2 (yes).
    doubleClickState = -1;
    dragStarted = false;
}

// Asks the platform once per mouse event and repeats that answer afterwards. Without a platform
// handler the answer is no.
bool UController::isDoubleClick() {
    if (doubleClickState == -1) {
        IPlatformEventHandler* platform = platformEventHandler();
        doubleClickState = platform && platform->isDoubleClick() ? 2 : 1;
    }
    return doubleClickState == 2;
}

// Blocks until the gesture is decided: false once the buttons are released or differ from those of
// the event, true once the pointer has moved far enough. A pointer held on the spot keeps it
// waiting, even after the delay.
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
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // are 32 ticks. A delay below 1 counts as over from the start.
        const bool late = dragDelay < 1 || static_cast<int32>(getTickCount() - start) > dragDelay;
        UPoint pos = p;
        IPlatformEventHandler* platform = platformEventHandler();
        if (platform) platform->getMousePosition(pos);
        // Example with the press at x 100 and a delay of 200: within the delay x 80 to 119 keeps
        // waiting and 120 starts the drag at once; after it only 99 and 100 keep waiting, so a
        // pointer resting at 105 starts the drag at tick 201.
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
    // Without a platform handler no button counts as held, which also ends the wait in
    // `isDragStarted`.
    return platform ? platform->getMouseButtons() : 0;
}

int32 UController::updateModifiers() {
    IPlatformEventHandler* platform = platformEventHandler();
    // Replaces the stored bits instead of merging them: what `setModifier` set is lost here, and
    // kMeta is cleared each time. Without a platform handler they stay as they are.
    if (platform) modifiers = platform->getModifiers() & (kShift | kAlt | kControl);
    return modifiers;
}

bool UController::flushEvents() {
    FReentrancyGuard guard(&flushingEvents);
    updateModifiers();
    if (IPlatformEventHandler* platform = platformEventHandler()) platform->flush();
    return true;
}

bool UController::setMouseDispatching(bool state) {
    bool previous = mouseDispatching;
    mouseDispatching = state;
    return previous;
}

uint32 UController::getTickCount() {
    return activeClock->tick();
}

void UController::sleep(int32 milliseconds) {
    activeClock->sleep(milliseconds);
}

// Returns at once for a tick already reached; with the clock at 980, a target of 1000 sleeps 20.
void UController::sleepUntil(int32 tick) {
    int32 wait = tick - static_cast<int32>(getTickCount());
    if (wait > 0) sleep(wait);
}

bool UController::isMainThread() {
    return plat::isMainThread();
}

// --- still to come ---

tresult UController::queryInterface(const TUID& iid, void** obj) {
    return CmObject::queryInterface(iid, obj);
}
int32 UController::handleMessage(FMessage*) {
    return 0;
}
void UController::run(UApplication*) {}
bool UController::quit() {
    return quitting;
}
void UController::postQuit() {}
int32 UController::checkEvents() {
    return 0;
}
bool UController::dispatchNextEvent() {
    return !quitting;
}
bool UController::processPendingEvent() {
    return true;
}
void UController::flushPendingEvents() {}
void UController::setFlushDisabled(bool) {}
bool UController::isFlushDisabled() {
    return false;
}
bool UController::hasInputPending() {
    return false;
}
uint32 UController::runPopupLoop(UWindow*) {
    return 0;
}
bool UController::onKeyDown(const UKeyCode&) {
    return false;
}
bool UController::onKeyUp(const UKeyCode&) {
    return false;
}
void UController::addKeyHook(IKeyHook*) {}
void UController::removeKeyHook(IKeyHook*) {}
bool UController::waitKeyReleased(const UKeyCode&) {
    return true;
}
void UController::setApplicationActive(bool) {}
bool UController::isEscapePressed() {
    return false;
}
void UController::enableScreenSaver(bool) {}
void UController::cancelMode() {}
bool UController::setMenuBar(UMenuBar* bar) {
    menuBar = bar;
    return true;
}
const String& UController::getApplicationFileName() const {
    return *applicationFileName;
}
void UController::getApplicationName(String&) const {}
FNPath* UController::getFolder(int32, bool) const {
    return nullptr;
}
FNPath* UController::getShellFolder(const char16*) {
    return nullptr;
}
const String& UController::getVendorFolderName() {
    static String name(u"Tolvane");
    return name;
}
void UController::setVendorFolderName(const char16*) {}
void UController::postNotification(const char16*) {}
void UController::postPopupMessage(const char16*, int32) {}
tresult UController::beginProgress(const char16*) {
    return kResultFailed;
}
tresult UController::beginProgressWindow(FUnknown*) {
    return kResultFailed;
}
tresult UController::endProgress() {
    return kResultFailed;
}
UWindow* UController::getProgressWindow() const {
    return nullptr;
}
void UController::readFolders() {}
bool UController::routeModifierKey(const UKeyCode&, bool) {
    return false;
}
void UController::ServicePart::setBusyCursor(bool) {}
bool UController::ServicePart::isBusyCursorShown() {
    return false;
}
void UController::ServicePart::showCursor(bool) {}
bool UController::ServicePart::isModal() {
    return false;
}
