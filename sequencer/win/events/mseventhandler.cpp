#include "sequencer/win/events/mseventhandler.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/crash/fcrashhandler.h"
#include "sequencer/win/events/framemessages.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/events/platformkeys.h"
#include "sequencer/win/plat/commandline.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/inputstate.h"
#include "sequencer/win/plat/instancesocket.h"
#include "sequencer/win/plat/keytranslator.h"
#include "sequencer/win/plat/virtualkeys.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/oledroptarget.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <pthread.h>
#include <unistd.h>

CMOBJECT_REGISTER_ABSTRACT(MsEventHandler, CmObject, 0)

namespace {

using namespace plat;

// Process-wide values of the frame, shared by the handler and the frame procedure. Main thread.
HWnd frameWindow = 0;
// The desktop's drop target on the frame window; the seam's registration holds it.
OleDropTarget* frameDropTarget = nullptr;
int32 applicationMode = 1;
std::string frameClass;
bool keyOffered = false;
Point lastCursorPosition;
MsEventHandler::WindowLookup windowLookup = nullptr;
std::unique_ptr<InstanceSocket> instanceSocket;

uint64 currentThreadId() {
    return static_cast<uint64>(pthread_self());
}

bool isEventKeyMessage(uint32 message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool isButtonUp(uint32 message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

// The program file, for the frame class and the hand-over socket's name.
std::string programPath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string programFileName() {
    const std::string path = programPath();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The token a second start brings for the activation it asks of the first.
std::string activationTokenOfThisStart() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        if (const char* value = std::getenv(name); value && *value) return value;
    }
    return {};
}

std::string applicationName8() {
    UApplication* application = UApplication::instance();
    if (!application) return {};
    return std::string(application->getName().text8());
}

// The native window of a UI window; 0 while it has none.
HWnd nativeHandleOf(const UWindow* window) {
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    return platform ? static_cast<HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())) : 0;
}

// Brings the program to the front: the desktop's front window, else the first visible
// top-level window of ours.
void activateFrontWindow() {
    if (UDesktop* desktop = UDesktop::instance()) {
        for (int32 i = 0; i < desktop->getWindowCount(); ++i) {
            UWindow* window = desktop->getWindowAt(i);
            if (window && window->isShowing() && window->getPlatformWindow()) {
                window->getPlatformWindow()->activate();
                return;
            }
        }
    }
    for (HWnd hwnd : enumTopLevel()) {
        if (hwnd != frameWindow && isVisible(hwnd)) {
            activate(hwnd);
            return;
        }
    }
}

// 5.105's style bits that 4.103 tests: windows that change their style stay as they are, and
// windows that follow their owner's activation are the owner's business.
constexpr uint32 kKeepsItsVisibility = 0x2;
constexpr uint32 kFollowsOwner = 0x4000000;

// The floating windows the activation shows and hides.
class FloatingWindows : public UWindowFilter {
public:
    bool accept(UWindow* window) override {
        return window && window->getWindowType() == 1 && !(window->getStyle() & kKeepsItsVisibility);
    }
};

// The frame's answer to the readiness query of a second start. A ready answer means the second
// start hands over and ends; the first brings itself to the front, as the second would have
// brought it on Windows.
int64 askFrameReadiness(uint32 message, uint64 wParam, int64 lParam) {
    if (!frameWindow) return 0;
    const int64 answer = sendMessage(frameWindow, message, wParam, lParam);
    if (message == framemessages::kReadinessQuery &&
        static_cast<uint32>(answer) == framemessages::kInstanceReadyAnswer)
        activateFrontWindow();
    return answer;
}

bool postToFrame(uint32 message, uint64 wParam, int64 lParam) {
    return frameWindow && postMessage(frameWindow, message, wParam, lParam);
}

bool keyIsDown(uint32 virtualKey) {
    return plat::keyDown(virtualKey);
}

// The virtual key of a Latin letter or digit; 0 for any other character.
uint32 letterOrDigitKey(char16 character) {
    if (character >= u'a' && character <= u'z') return uint32(character - u'a' + 'A');
    if ((character >= u'A' && character <= u'Z') || (character >= u'0' && character <= u'9'))
        return character;
    return 0;
}

// The controller's flush while a wait pumps; the handler's own without a controller.
bool flushWhileWaiting() {
    if (UController* controller = UController::instance()) return controller->flushEvents();
    MsEventHandler::instance()->flush();
    return true;
}

void dispatchCurrent(void* context) {
    MsEventHandler::dispatchMessage(*static_cast<const Msg*>(context), false);
}

// Classes of native controls that take their keys themselves.
bool isNativeControlClass(const std::string& name) {
    std::string lower = name.substr(0, 64);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.find("edit") != std::string::npos) return true;
    return lower == "button" || lower == "scrollbar" || lower == "combobox" || lower == "listbox";
}

} // namespace

MsEventHandler* MsEventHandler::instance() {
    // Made on first use and never destroyed: callers reach it without a null check, some as late
    // as other objects' own ends at exit (the controller's end terminates through it), and it
    // holds nothing to give back (terminate destroys the frame).
    static MsEventHandler* handler = new MsEventHandler;
    return handler;
}

MsEventHandler::MsEventHandler() : mainThreadId(currentThreadId()) {}

MsEventHandler::~MsEventHandler() = default;

tresult MsEventHandler::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPlatformEventHandler::iid) {
        addRef();
        *obj = static_cast<IPlatformEventHandler*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool MsEventHandler::initialize(int32 mode) {
    applicationMode = mode;
    // No display, no frame: the controller quits, and the program with it.
    if (isHeadless()) return false;

    frameClass = framemessages::frameClassName(mode, applicationName8(), programPath());
    registerClass(frameClass.c_str(), &MsEventHandler::frameWindowProc);

    if (mode != framemessages::kEmbeddedMode) {
        auto socket = std::make_unique<InstanceSocket>(InstanceSocket::socketPath(programFileName().c_str()),
                                                       framemessages::kInstanceReadyAnswer, ::getuid());
        const std::u16string document = framemessages::documentArgument(getCommandLine());
        switch (socket->initialize(document, activationTokenOfThisStart())) {
        case InstanceSocket::Outcome::HandedOver:
            // The running instance took this start's document: end without a window.
            unregisterClass(frameClass.c_str());
            return false;
        case InstanceSocket::Outcome::First:
            instanceSocket = std::move(socket);
            break;
        case InstanceSocket::Outcome::Separate:
            break;
        }
    }

    CreateParams params;
    params.exStyle = WS_EX_WINDOWEDGE;
    params.cls = frameClass.c_str();
    String title;
    if (UApplication* application = UApplication::instance()) title = application->getTitle();
    const std::u16string title16(title.text16());
    params.title = title16;
    params.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    params.role = Role::Hidden;
    params.client = Rect{0, 0, metric(SM_CXMAXTRACK) - 20, metric(SM_CYMAXTRACK) - 50};
    if (params.client.empty()) params.client = Rect{0, 0, 640, 480};
    frameWindow = createWindow(params);
    if (!frameWindow) {
        instanceSocket.reset();
        unregisterClass(frameClass.c_str());
        return false;
    }
    setLeaderWindow(frameWindow);
    setTimer(frameWindow, kIdleTimerId, kIdleTimerMilliseconds, nullptr);
    // The in-window menu bars open their menus as popups of this platform; one installed
    // before stays.
    if (UCustomMenuBar::MenuPopup previous = UCustomMenuBar::setMenuPopup(&runMenuPopup))
        UCustomMenuBar::setMenuPopup(previous);
    if (UDesktop* desktop = UDesktop::instance()) {
        desktop->setDesktopFlag(UDesktop::kFrameWindowExists, true);
        // Drops on the frame go to the desktop, which opens what the application can open.
        frameDropTarget = OleDropTarget::registerFor(frameWindow, desktop);
    }
    // From now on a second start asks this frame whether it may hand over.
    if (instanceSocket) {
        instanceSocket->setFrame(frameWindow);
        instanceSocket->setFrameMessages(&askFrameReadiness, &postToFrame);
    }
    return true;
}

void MsEventHandler::terminate(bool /*keepPlacement*/) {
    instanceSocket.reset();
    if (screenSaverChanged) {
        suspendScreenSaver(false);
        screenSaverChanged = false;
    }
    if (frameWindow) {
        if (frameDropTarget) OleDropTarget::revoke(frameWindow, frameDropTarget);
        frameDropTarget = nullptr;
        killTimer(frameWindow, kIdleTimerId);
        destroyWindow(frameWindow);
        frameWindow = 0;
    }
    if (!frameClass.empty()) unregisterClass(frameClass.c_str());
}

void MsEventHandler::start(UApplication* application) {
    if (!application) return;
    const std::u16string document = framemessages::documentArgument(getCommandLine());
    if (!document.empty()) application->openDocumentFromCommandLine(document.c_str());
    activateFrontWindow();
    application->started();
}

void MsEventHandler::runLoop() {
    loopRunning = true;
    while (loopRunning) waitAndDispatch();
}

void MsEventHandler::stopLoop() {
    loopRunning = false;
}

void MsEventHandler::flush() {
    if (UController* controller = UController::instance()) controller->idle(true);
    Msg msg;
    for (int32 i = 0; i < kFlushTimerMessages; ++i) {
        if (!peekMessage(msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD)) break;
        // The frame's own ticks are idle steps, and one was just done.
        if (frameWindow && msg.hwnd == frameWindow) continue;
        translateMessage(msg);
        plat::dispatchMessage(msg);
    }
    while (peekMessage(msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE | PM_NOYIELD)) plat::dispatchMessage(msg);
    while (peekMessage(msg, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_NOYIELD)) {
        plat::dispatchMessage(msg);
        trackMouseOver(msg);
    }
    if (!peekMessage(msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) return;
    dispatchMessage(msg, true);
}

void MsEventHandler::waitAndDispatch() {
    // WM_QUIT does not end the loop by itself: only stopLoop does.
    getMessage(currentMessage);
    FCrashHandler::guardedDispatch(&dispatchCurrent, &currentMessage);
}

bool MsEventHandler::isInputPending() {
    if ((getQueueStatus(QS_ALLEVENTS) >> 16) == 0) return false;
    Msg msg;
    return peekMessage(msg, 0, 0, 0, PM_NOREMOVE);
}

bool MsEventHandler::waitKeyReleased(const UKeyCode& key) {
    uint32 virtualKey = 0;
    if (key.virtualKey == 0) {
        const int32 scan = vkKeyScan(key.character);
        // A command stroke names its letter or digit key by the Latin character, which the
        // present layout may not type.
        virtualKey = scan != -1 && (scan & 0xFF) != 0 ? static_cast<uint32>(scan & 0xFF)
                                                      : letterOrDigitKey(key.character);
        if (virtualKey == 0) return false;
    } else {
        virtualKey = platformkeys::heldVirtualKeyFor(key.virtualKey, &keyIsDown);
        if (virtualKey == 0) return false;
    }
    const UKeyCode held = platformkeys::strokeFor(key.virtualKey, key.character, key.modifiers);
    while (keyIsDown(virtualKey) && !isHeadless()) {
        if (!flushWhileWaiting()) break;
        Msg pending;
        if (!peekMessage(pending, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) &&
            !peekMessage(pending, 0, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE))
            continue;
        UKeyCode next;
        if (!translateKey(pending.lParam, static_cast<uint32>(pending.wParam), next, pending.keys) ||
            next.virtualKey != held.virtualKey || next.character != held.character)
            break;
        // The key's auto-repeat: swallowed.
        peekMessage(pending, 0, pending.message, pending.message, PM_REMOVE);
    }
    return true;
}

bool MsEventHandler::isDoubleClick() {
    const uint32 clickTime = doubleClickTime();
    const uint32 pressTime = currentMessage.time;
    UPoint press;
    if (UController* controller = UController::instance()) controller->getMousePosition(press);
    while (static_cast<int32>(getTickCount() - (pressTime + clickTime)) < 0) {
        UPoint now;
        getMousePosition(now);
        if (now.x < press.x - 3 || now.x > press.x + 3 || now.y < press.y - 3 || now.y > press.y + 3)
            return false;
        Msg next;
        if (peekMessage(next, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
            if (currentMessage.message != WM_LBUTTONDOWN ||
                (next.wParam == currentMessage.wParam && next.hwnd == currentMessage.hwnd))
                return true;
            // A press elsewhere is dropped.
            continue;
        }
        if (!flushWhileWaiting() || isHeadless()) return false;
    }
    return false;
}

int32 MsEventHandler::charFromScanCode(int32 scanCode) {
    const uint32 virtualKey = vkFromScan(static_cast<uint32>(scanCode));
    if (!virtualKey) return 0;
    uint8 noKeys[256] = {};
    char16 text[4] = {};
    // Bit 2: asking leaves no dead key behind.
    const int32 units = toUnicode(virtualKey, static_cast<uint32>(scanCode), noKeys, text, 4, 4);
    return units == 1 ? text[0] : 0;
}

bool MsEventHandler::getMousePosition(UPoint& point) {
    Point position;
    cursorPos(position);
    point.x = position.x;
    point.y = position.y;
    return true;
}

void MsEventHandler::setMousePosition(const UPoint& point) {
    setCursorPos(Point{point.x, point.y});
}

int32 MsEventHandler::getMouseButtons() {
    // Read from the server now, as GetAsyncKeyState does; X hands out the buttons already
    // mapped to their meaning, swapped or not.
    const uint32 held = heldInputState();
    int32 buttons = 0;
    if (held & MK_LBUTTON) buttons |= kPrimaryButton;
    if (held & MK_MBUTTON) buttons |= kMiddleButton;
    if (held & MK_RBUTTON) buttons |= kSecondaryButton;
    return buttons;
}

int32 MsEventHandler::getModifiers() {
    const uint32 held = heldInputState();
    int32 modifiers = 0;
    if (held & MK_SHIFT) modifiers |= kShiftKey;
    if (held & MK_ALT) modifiers |= kAltKey;
    if (held & MK_CONTROL) modifiers |= kControlKey;
    return modifiers;
}

bool MsEventHandler::isEscapePressed() {
    return isKeyHeld(VK_ESCAPE);
}

bool MsEventHandler::enableScreenSaver(bool on) {
    // The seam keeps the saver off while suspended; it is on unless this program turned it off.
    if (!screenSaverChanged) {
        savedScreenSaverSetting = 1;
        screenSaverChanged = on != (savedScreenSaverSetting != 0);
    }
    suspendScreenSaver(!on);
    return true;
}

void MsEventHandler::cancelMode() {
    if (frameWindow) sendMessage(frameWindow, WM_CANCELMODE, 0, 0);
}

void MsEventHandler::setModal(bool) {}

bool MsEventHandler::isMainThread() {
    return currentThreadId() == mainThreadId;
}

int32 MsEventHandler::modifiersOfKeys(uint32 keys) {
    return ((keys & KEYS_SHIFT) ? kShiftKey : 0) | ((keys & KEYS_ALT) ? kAltKey : 0) |
           ((keys & KEYS_CONTROL) ? kControlKey : 0);
}

bool MsEventHandler::translateKey(int64 lParam, uint32 virtualKey, UKeyCode& key, uint32 keys) {
    UController* controller = UController::instance();
    const bool noted = (keys & KEYS_KNOWN) != 0;
    if (controller) {
        // A key handled after it was typed (start-up, a busy moment) keeps the modifiers it came
        // with: the keys held by now may be others.
        if (noted)
            controller->setModifiers(modifiersOfKeys(keys));
        else
            controller->updateModifiers();
    }
    if (virtualKey == VK_CAPITAL) return false;
    const bool extended = (lParam >> 24) & 1;
    const uint8 keyCode = platformkeys::keyCodeFor(virtualKey, extended);

    uint8 state[256];
    keyboardState(state);
    uint8 probe[256];
    for (int i = 0; i < 256; ++i) probe[i] = state[i];
    probe[VK_NUMLOCK] = 0;
    if (noted) {
        // The character is the one the key typed with its own modifiers.
        const auto set = [&probe](std::initializer_list<uint32> modifiers, bool held, uint32 side) {
            for (uint32 modifier : modifiers) probe[modifier] = 0;
            if (held) probe[*modifiers.begin()] = probe[side] = 0x80;
        };
        set({VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, keys & KEYS_SHIFT, VK_LSHIFT);
        set({VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, keys & KEYS_CONTROL, VK_LCONTROL);
        set({VK_MENU, VK_LMENU, VK_RMENU}, keys & KEYS_ALT, VK_LMENU);
    }
    const uint32 scanCode = static_cast<uint32>((lParam >> 16) & 0xFF);
    char16 text[4] = {};
    char16 character = 0;
    // Bit 2: the probes leave the keyboard's dead-key state as it was.
    if (toUnicode(virtualKey, scanCode, probe, text, 4, 4) == 1 &&
        (text[0] > 31 || text[0] == 9 || text[0] == 10 || text[0] == 13)) {
        character = text[0];
    } else {
        for (uint32 modifier : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                                VK_LMENU, VK_RMENU})
            probe[modifier] = 0;
        if (toUnicode(virtualKey, scanCode, probe, text, 4, 4) == 1 && text[0] >= 32) character = text[0];
    }
    if (character == 0 && keyCode == 0) return false;
    key = platformkeys::strokeFor(keyCode, character,
                                  static_cast<uint8>(controller ? controller->getModifiers() & 0xFF : 0));
    return true;
}

int64 MsEventHandler::frameWindowProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (filterKeyMessage(hwnd, message, wParam, lParam)) return 0;
    UController* controller = UController::instance();
    switch (message) {
    case WM_DESTROY:
        if (applicationMode != framemessages::kEmbeddedMode) postQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (controller && !controller->isApplicationActive() && getActiveWindow() == hwnd)
            showFloatingWindows(true);
        return 0;
    case WM_CLOSE:
        // Quitting goes through the controller, which may refuse; the frame never goes here.
        if (applicationMode != framemessages::kEmbeddedMode && controller) controller->quit();
        return 1;
    case WM_QUERYENDSESSION:
        // The session ends (SIGTERM, SIGHUP): quit unless the application or a window refuses.
        if (applicationMode == framemessages::kEmbeddedMode || !controller) return 1;
        return controller->quit() ? 1 : 0;
    case WM_ENDSESSION:
        // The display went away under the program: nothing can be asked or shown any more, and
        // the windows' own shut-down has nothing left to talk to. The application finishes what
        // must not be lost; the seam ends the process when this returns. It comes once: the seam
        // stopped reading the display before it sent it.
        if (wParam && (lParam & ENDSESSION_CRITICAL))
            if (UApplication* application = UApplication::instance()) application->endSessionNow();
        return 0;
    case WM_COMMAND:
        if (UMenuBar* bar = controller ? controller->getMenuBar() : nullptr)
            bar->handleCommand(static_cast<int32>(lParam), static_cast<int32>(wParam & 0xFFFF));
        return 0;
    case 0x001A: // WM_WININICHANGE
    case 0x001D: // WM_FONTCHANGE
    case WM_NCDESTROY:
        return 0;
    case WM_ACTIVATEAPP:
        if (controller && controller->isQuitting()) break;
        showFloatingWindows(wParam != 0 && !isIconic(hwnd));
        return 0;
    case WM_SETCURSOR:
        if ((lParam & 0xFFFF) == HTCLIENT) {
            if (UDesktop* desktop = UDesktop::instance()) desktop->updateCursor();
            return 1;
        }
        break;
    case WM_TIMER:
        if (wParam == kIdleTimerId) {
            checkMouseLeft();
            if (controller) controller->idle(false);
        }
        return 0;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        if (controller) controller->menuTracking = message == WM_ENTERMENULOOP;
        return 0;
    case framemessages::kDocumentHandOver: {
        // The text comes from another process: it is used only as a document path.
        const std::u16string document = framemessages::takeHandedOverDocument(static_cast<uint16>(wParam));
        if (!document.empty()) {
            // The main window comes forward, not whichever window opened last (a panel); without
            // a main window yet (the start-up view alone) the front window does.
            if (UDesktop* desktop = UDesktop::instance(); desktop && desktop->getMainWindow())
                bringToFront();
            else
                activateFrontWindow();
            if (UApplication* application = UApplication::instance())
                application->openDocumentFromCommandLine(document.c_str());
        }
        return 0;
    }
    case framemessages::kIdentify:
        return framemessages::kFrameIdentAnswer;
    case framemessages::kReadinessQuery: {
        framemessages::ReadinessState state;
        state.controllerExists = controller != nullptr;
        state.quitting = controller && controller->isQuitting();
        UApplication* application = UApplication::instance();
        state.hasApplication = application != nullptr;
        state.applicationMode = application ? application->getApplicationMode() : applicationMode;
        if (UDesktop* desktop = UDesktop::instance()) state.desktopWindowCount = desktop->getWindowCount();
        return framemessages::readinessAnswer(state);
    }
    default:
        break;
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}

bool MsEventHandler::filterKeyMessage(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (!isEventKeyMessage(message) || keyOffered) return false;
    // The message taken from the queue carries the modifiers it was typed with.
    const Msg& current = plat::currentMessage();
    const bool queued = current.message == message && current.wParam == wParam && current.lParam == lParam &&
                        current.hwnd == hwnd;
    UKeyCode key;
    if (!translateKey(lParam, static_cast<uint32>(wParam), key, queued ? current.keys : 0)) return false;
    UController* controller = UController::instance();
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    bool handled = false;
    if (controller) handled = down ? controller->onKeyDown(key) : controller->onKeyUp(key);
    UKeyCode tableForm;
    if (!handled && down && controller &&
        platformkeys::tableStrokeFor(
            platformkeys::keyCodeFor(static_cast<uint32>(wParam), (lParam >> 24) & 1), key, tableForm)) {
        // Nobody took the typed character ("#" of Shift+3): the key commands are asked for the
        // key as their table writes it ("3" with Shift).
        handled = controller->handleKeyCommand(tableForm);
    }
    if (key.virtualKey == platformkeys::kAlt) {
        if (handled || !UApplication::instance()) return handled;
        // An unhandled Alt is swallowed: the program has no system menu mode to enter.
        if (applicationMode != framemessages::kEmbeddedMode) return true;
    }
    // The embedded mode's hand-over of keys to the host's windows is not built: mode 1 only.
    return handled;
}

void MsEventHandler::dispatchMessage(const Msg& msg, bool deferInput) {
    if (deferInput && (isEventKeyMessage(msg.message) || isButtonUp(msg.message))) {
        repost(msg);
        return;
    }
    bool offer = false;
    if (isEventKeyMessage(msg.message)) {
        keyOffered = false;
        offer = true;
        if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && isVisible(msg.hwnd) &&
            isNativeControlClass(className(msg.hwnd)))
            offer = false;
        else if (msg.hwnd != frameWindow && !findWindowForHandle(msg.hwnd))
            offer = false;
    }
    if (offer) {
        if (filterKeyMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam)) return;
        keyOffered = true;
    }
    translateMessage(msg);
    plat::dispatchMessage(msg);
    if (msg.message == WM_MOUSEMOVE) trackMouseOver(msg);
}

UWindow* MsEventHandler::findWindowForHandle(HWnd hwnd) {
    while (hwnd) {
        if (windowLookup) {
            if (UWindow* window = windowLookup(hwnd)) return window;
        }
        if (!(static_cast<uint32>(getWindowLong(hwnd, GWL_STYLE)) & WS_CHILD)) return nullptr;
        hwnd = getParent(hwnd);
    }
    return nullptr;
}

bool MsEventHandler::routeMouseWheel(uint64 wParam, int64 lParam) {
    const int32 steps = framemessages::wheelSteps(wParam);
    UDesktop* desktop = UDesktop::instance();
    UWindow* window = desktop ? desktop->getMouseWindow() : nullptr;
    if (!window) return false;
    UPoint point(lowSigned(lParam), highSigned(lParam));
    window->screenToWindow(point);
    return desktop->routeWheel(0, steps, point, window, 0);
}

void MsEventHandler::trackMouseOver(const Msg& msg) {
    UWindow* window = findWindowForHandle(msg.hwnd);
    const HWnd native = nativeHandleOf(window);
    // Only a move over a native child inside a UI window: the window's own moves are its own.
    if (!window || !native || native == msg.hwnd) return;
    const Point origin = clientOrigin(msg.hwnd);
    const Point windowOrigin = clientOrigin(native);
    const UPoint point(lowSigned(msg.lParam) + origin.x - windowOrigin.x,
                       highSigned(msg.lParam) + origin.y - windowOrigin.y);
    window->handleMouseEvent(UWindow::kMouseMove, point, static_cast<int32>(msg.wParam & 0xFFFF), 0);
}

void MsEventHandler::checkMouseLeft() {
    // While a menu tracks the mouse nothing is noted, so that a pointer that left meanwhile is
    // still seen as moved at the first tick after the tracking.
    UController* controller = UController::instance();
    if (controller && controller->menuTracking) return;
    Point position;
    if (!cursorPos(position) || position == lastCursorPosition) return;
    lastCursorPosition = position;
    UDesktop* desktop = UDesktop::instance();
    UWindow* window = desktop ? desktop->getMouseWindow() : nullptr;
    if (!window || window == desktop->getCaptureWindow()) return;
    const HWnd native = nativeHandleOf(window);
    if (!native) return;
    const HWnd under = windowFromPoint(position);
    if (under == native || isChild(native, under)) return;
    UPoint point(position.x, position.y);
    window->screenToWindow(point);
    window->handleMouseEvent(UWindow::kMouseExit, point, 0, 0);
}

void MsEventHandler::showFloatingWindows(bool active) {
    UController* controller = UController::instance();
    UDesktop* desktop = UDesktop::instance();
    if (!controller || controller->isApplicationActive() == active) return;
    if (desktop) {
        FloatingWindows filter;
        CmArray windows(0, 10);
        desktop->collectWindows(filter, &windows);
        for (int32 i = 0; i < windows.count(); ++i) {
            UWindow* window = static_cast<UWindow*>(windows.at(i));
            if (!window) continue;
            if (active) {
                UWindow* owner = window->getOwner();
                if ((window->getStyle() & kFollowsOwner) && owner && owner != desktop->getMainWindow())
                    continue;
                if (window->isShowing()) continue;
                FStringIDAttribute* restore =
                    findAttributeValue(*window->getAttributeList(), kRestoreVisible);
                if (restore && restore->getInt() > 0) {
                    removeAttributeValue(*window->getAttributeList(), kRestoreVisible);
                    window->show();
                }
            } else if (window->isShowing()) {
                window->hide();
                setAttributeValueInt(window->getAttributeList(), kRestoreVisible, 1);
            }
        }
    }
    controller->setApplicationActive(active);
}

void MsEventHandler::setWindowLookup(WindowLookup lookup) {
    windowLookup = lookup;
}

HWnd MsEventHandler::getFrameWindow() {
    return frameWindow;
}

void MsEventHandler::setFrameWindow(HWnd frame) {
    frameWindow = frame;
}

int32 MsEventHandler::getApplicationMode() {
    return applicationMode;
}

const char8* MsEventHandler::getFrameClassName() {
    return frameClass.c_str();
}

bool MsEventHandler::isKeyOffered() {
    return keyOffered;
}

void MsEventHandler::setKeyOffered(bool offered) {
    keyOffered = offered;
}
