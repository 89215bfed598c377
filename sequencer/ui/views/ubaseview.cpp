/*
 * Implements a content view that works alike inside a window of its own and as a pane among
 * others. Most geometry, title and visibility calls first ask `getSoleWindow`: with a sole window
 * they act on it as well or instead, otherwise on the view's own frame. Messages arrive in
 * `handleMessage`, which deals with the context menu, menu selections and pane activation and lets
 * the controller answer before the view's own handling where both could. The open state decides
 * what a menu choice does, and `UWindow::openView` then carries out the change of window. The last
 * open state is kept in the default pool under the settings name, so without such a name nothing
 * is saved or read.
 */
#include "sequencer/ui/views/ubaseview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/ufullscreenwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <cstdio>

CMOBJECT_REGISTER(UBaseView, UView, 0)

namespace {

constexpr const char8* kStateKey = "State";
constexpr const char8* kMonitorKey = "monitor";
// The minimums are switched off by -1, while the maximums are real limits: a width of 12000 comes
// back from `applyLimits` as 10000.
const FRect kNoSizeLimits(-1, -1, 10000, 10000);

// The class name of the object behind an interface; null when it is no object of this module.
const char8* classNameOf(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    return object ? object->getClassName() : nullptr;
}

bool isView(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    return object && object->isTypeOf("UView");
}

// Limits one dimension; a limit of -1 does not count.
int32 limited(int32 value, int32 minimum, int32 maximum) {
    if (minimum >= 0 && value < minimum) value = minimum;
    // The maximum is tested last and so wins over a larger minimum: value 50 with minimum 100 and
    // maximum 80 first becomes 100, then 80.
    if (maximum >= 0 && value > maximum) value = maximum;
    return value;
}

// Applies the limits to r (left and top fixed); true when nothing changed.
bool applyLimits(FRect& r, const FRect& limits) {
    // In limits, left and right hold the minimum and maximum width, top and bottom those of the
    // height; they are not a position.
    const int32 width = limited(r.getWidth(), limits.left, limits.right);
    const int32 height = limited(r.getHeight(), limits.top, limits.bottom);
    const bool unchanged = width == r.getWidth() && height == r.getHeight();
    r.right = r.left + width;
    r.bottom = r.top + height;
    return unchanged;
}

// The format with its first "%d" replaced by number.
String withNumber(const String& format, const char8* number) {
    String result;
    const char16* text = format.text16();
    bool replaced = false;
    for (int32 i = 0; text && text[i]; ++i) {
        // Looking one character ahead stays within the text, because after a '%' there is at least
        // the terminating zero. With number "2", "Monitor %d" becomes "Monitor 2"; a second "%d"
        // would be copied as it stands.
        if (!replaced && text[i] == u'%' && text[i + 1] == u'd') {
            result.append(number);
            replaced = true;
            // Together with the loop's own increment this steps over both characters of the
            // placeholder.
            ++i;
            continue;
        }
        result.append(text[i]);
    }
    return result;
}

} // namespace

UBaseView::UBaseView() : sizeLimits(kNoSizeLimits) {}

UBaseView::UBaseView(const URect& frame, uint32 style, const char16* title)
    : UView(frame, title), windowStyle(style), sizeLimits(kNoSizeLimits) {}

// The controller pointer is copied first and gets its own reference in the body, which balances
// the release in the destructor. The brush is duplicated, so that a later `setBackground` on one
// view does not recolour the other.
UBaseView::UBaseView(const UBaseView& other)
    : UView(other), windowStyle(other.windowStyle), openState(other.openState),
      settingsName(other.settingsName), settingsVersion(other.settingsVersion), helpKey(other.helpKey),
      controller(other.controller), templateName(other.templateName), sizeLimits(other.sizeLimits.rect),
      savedSize(other.savedSize), savedPosition(other.savedPosition),
      background(other.background ? new UBrush(*other.background) : nullptr), viewFlags(other.viewFlags),
      scheme(other.scheme), keyCommandsOff(other.keyCommandsOff) {
    if (controller) controller->addRef();
}

UBaseView::~UBaseView() {
    // The subviews go first, while the controller and the background are still held, so anything
    // that runs during their removal finds both intact.
    removeAllSubViews();
    if (controller) controller->release();
    if (background) background->release();
}

// --- controller and sole window ---

void UBaseView::setController(FUnknown* object) {
    if (object == controller) return;
    if (controller) {
        // The member is cleared before the release, so code that runs while the old controller
        // goes away sees no controller instead of a dying one.
        FUnknown* old = controller;
        controller = nullptr;
        old->release();
    }
    // A view as controller would hold its own tree.
    if (!object || isView(object)) return;
    controller = object;
    controller->addRef();
    // Derived classes are left out here because `deriveSettingsName` gives them their own class
    // name. A name already set is kept, even when the controller changes later.
    if (FObject::classNameIs(getClassName(), "UBaseView") && settingsName.isEmpty())
        if (const char8* name = classNameOf(controller)) settingsName.assign(name);
}

UWindow* UBaseView::getSoleWindow() const {
    // Only a direct parent counts. As soon as the window gets a second subview the result is null,
    // and the forwarding methods fall back to the view's frame.
    if (!parent || !parent->isTypeOf("UWindow")) return nullptr;
    if (parent->countSubViews() != 1) return nullptr;
    return static_cast<UWindow*>(parent);
}

FUnknown* UBaseView::getOwnController() const {
    if (!controller) return nullptr;
    UWindow* window = getWindow();
    // A controller shared with the window is not reported as the view's own, so `handleMessage`
    // does not forward menu and activation messages to it from here.
    if (window && window->getController() == controller) return nullptr;
    // Forwarding to this view itself would enter `handleMessage` again without end.
    if (castToCmObject(controller) == this) return nullptr;
    return controller;
}

int32 UBaseView::forwardToController(FMessage* message) {
    if (!controller) return 0;
    // An object gets the message directly; the interface query below is for controllers that are
    // no `CmObject`.
    if (CmObject* object = castToCmObject(controller)) return object->handleMessage(message);
    void* found = nullptr;
    if (controller->queryInterface(IController::iid, &found) != kResultOk || !found) return 0;
    auto* entry = static_cast<IController*>(found);
    const int32 answer = entry->handleMessage(message);
    // A successful query hands out a reference, which is given back once the answer is in.
    entry->release();
    return answer;
}

// --- forwarding to the sole window ---

void UBaseView::setPosition(const UPoint& position) {
    // The flag is set on both paths, so it records that a position was given even when only the
    // window moves.
    viewFlags |= kPositionSet;
    if (UWindow* window = getSoleWindow()) {
        window->setPosition(position);
        return;
    }
    FRect frame = frameRect.rect;
    frame.moveTo(FPoint(position.x, position.y));
    UView::setSize(URect(frame), true);
}

void UBaseView::getPosition(UPoint& position) const {
    if (UWindow* window = getSoleWindow()) {
        window->getPosition(position);
        return;
    }
    position.set(frameRect.rect.left, frameRect.rect.top);
}

void UBaseView::setSize(const UPoint& size) {
    if (UWindow* window = getSoleWindow()) {
        window->setSize(size);
        return;
    }
    FRect frame = frameRect.rect;
    // Left and top stay, so the view grows or shrinks at its right and bottom edges.
    frame.right = frame.left + size.x;
    frame.bottom = frame.top + size.y;
    UView::setSize(URect(frame), true);
}

void UBaseView::getSize(UPoint& size) const {
    if (UWindow* window = getSoleWindow()) {
        window->getSize(size);
        return;
    }
    size.set(frameRect.rect.getWidth(), frameRect.rect.getHeight());
}

void UBaseView::setSizeLimits(const URect& limits) {
    // The limits are kept here as well as handed on: `constrainSize` needs them whenever the view
    // has no sole window.
    sizeLimits.rect = limits.rect;
    if (UWindow* window = getSoleWindow()) window->setSizeLimits(limits);
}

void UBaseView::setBackground(const UBrush& brush) {
    // An existing brush is overwritten in place, so a pointer handed out earlier by
    // `getBackgroundBrush` stays valid and shows the new colour.
    if (background)
        *background = brush;
    else
        background = new UBrush(brush);
    viewFlags |= kOwnBackground;
}

void UBaseView::setSchemeReference(UScheme* value) {
    scheme = value;
}

void UBaseView::setHelpKey(const char16* key) {
    // Null counts as an empty key. An empty key still goes to the sole window here, whereas
    // `attached` and "SetActivePane" pass on only a key that is not empty.
    helpKey.assign(key ? key : u"");
    if (UWindow* window = getSoleWindow()) window->setHelpKey(helpKey.text8());
}

void UBaseView::setTemplateName(const char16* text) {
    templateName.assign(text ? text : u"");
}

void UBaseView::setSettingsName(const char16* text) {
    settingsName.assign(text ? text : u"");
}

void UBaseView::setViewFlags(uint32 bits, bool on) {
    // Only the given bits change: flags 0x5 with bits 0x1 switched off become 0x4.
    viewFlags = on ? viewFlags | bits : viewFlags & ~bits;
}

int32 UBaseView::getMonitorAttribute() const {
    FStringIDAttribute* cell = findAttributeValue(attributeList, kMonitorKey);
    // The index counts from zero, so "Monitor 1" in the menu is stored as 0 and -1 can stand for
    // no choice.
    return cell ? static_cast<int32>(cell->getInt()) : -1;
}

void UBaseView::setMonitorAttribute(int32 index) {
    setAttributeValueInt(&attributeList, kMonitorKey, index);
}

void UBaseView::setSavedGeometry(const UPoint& position, const UPoint& size) {
    savedPosition = position;
    savedSize = size;
}

// --- saved state ---

void UBaseView::deriveSettingsName() {
    if (settingsName.isEmpty() && !FObject::classNameIs(getClassName(), "UBaseView"))
        settingsName.assign(getClassName());
}

bool UBaseView::saveState(int32 state, bool force) {
    // The name must be settled before the group is looked up. An exact `UBaseView` without a name
    // still has none afterwards, and the save then fails with false.
    deriveSettingsName();
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || settingsName.isEmpty()) return false;
    FDefaults* group = pool->getDefaults(settingsName.text8(), settingsVersion, true);
    if (!group) return false;
    int32 existing = 0;
    // The value read is not used; the read only tells whether a state exists that must not be
    // overwritten.
    if (!force && group->getInt(kStateKey, existing)) return false;
    return group->setInt(kStateKey, state);
}

int32 UBaseView::readSavedState(int32 fallback) const {
    FDefaultPool* pool = FDefaultPool::instance();
    // Being const, this method does not derive a missing name. A derived view without one gets the
    // fallback until `saveState` or `deriveSettingsName` has run.
    if (!pool || settingsName.isEmpty()) return fallback;
    FDefaults* group = pool->getDefaults(settingsName.text8(), settingsVersion, true);
    int32 state = fallback;
    if (!group || !group->getInt(kStateKey, state)) return fallback;
    return state;
}

void UBaseView::setWindowStateRestored(bool state) {
    if (UWindow* window = getSoleWindow()) window->setStateFlags(UWindow::kStateRestored, state);
}

// --- focus controller and window operations ---

void UBaseView::setFocusControllerEnabled(bool state) {
    setViewFlags(kFocusController, state);
}

bool UBaseView::takeWindowFocus() {
    if (!controller || !(viewFlags & kFocusController)) return false;
    UWindow* window = getWindow();
    if (!window) return false;
    window->setFocusController(controller);
    return true;
}

void UBaseView::dropFocusController() {
    UWindow* window = getWindow();
    // Only this view's own controller is taken out; a focus controller set by another pane of the
    // window stays.
    if (window && controller && window->getFocusController() == controller)
        window->setFocusController(nullptr);
}

void UBaseView::bringWindowToFront() {
    if (UWindow* window = getSoleWindow()) window->bringToFront();
}

void UBaseView::closeWindow() {
    if (UWindow* window = getWindow()) window->close();
}

// --- view overrides ---

bool UBaseView::storeAttributes(FAttributes& attributes) {
    UWindow* window = getSoleWindow();
    if (window && castToCmObject(window->getController()) != this) window->storeAttributes(attributes);
    return true;
}

bool UBaseView::restoreAttributes(FAttributes& attributes) {
    UWindow* window = getSoleWindow();
    if (window && castToCmObject(window->getController()) != this) window->restoreAttributes(attributes);
    return true;
}

bool UBaseView::show() {
    // The view is shown before its window opens, so the window does not come up with hidden
    // content.
    UView::show();
    if (UWindow* window = getSoleWindow()) window->open();
    return true;
}

bool UBaseView::hide() {
    // The focus goes first, so that a hidden view's controller does not remain the window's focus
    // controller. The window is hidden, not closed, and `show` can open it again.
    dropFocusController();
    UView::hide();
    if (UWindow* window = getSoleWindow()) window->hide();
    return true;
}

UScheme* UBaseView::getScheme() const {
    // The view holds no reference on its scheme, so the scheme must outlive the view or be
    // replaced through `setSchemeReference` first.
    return scheme ? scheme : UView::getScheme();
}

const UBrush* UBaseView::getBackgroundBrush(UView* requester) const {
    // Both conditions are needed: clearing kOwnBackground returns the view to the inherited
    // background while its brush is kept for later.
    if ((viewFlags & kOwnBackground) && background) return background;
    return UView::getBackgroundBrush(requester);
}

bool UBaseView::onMouseDown(const UPoint& where) {
    FUnknown* focusController = (controller && (viewFlags & kFocusController)) ? controller : nullptr;
    // The press may end with this view gone from its window; the controller is held meanwhile.
    if (focusController) focusController->addRef();
    const bool handled = UView::onMouseDown(where);
    if (focusController) {
        // The window is looked up after the press, since the press may have changed or removed it.
        // Setting the focus controller last also overrides one that a subview set while handling
        // the press.
        if (UWindow* window = getWindow()) window->setFocusController(focusController);
        focusController->release();
    }
    return handled;
}

void UBaseView::setName(const char16* text) {
    UView::setName(text);
    if (UWindow* window = getSoleWindow()) window->setTitle(text);
}

bool UBaseView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    UView::setSubViewSize(subView, frame, invalidate);
    // The view follows its content only when it has a parent and either a single subview or
    // kAlwaysResizeToContent. Otherwise resizing one subview leaves this frame alone.
    if (!parent || !(countSubViews() == 1 || (viewFlags & kAlwaysResizeToContent))) return true;
    const FRect before = frameRect.rect;
    sizeToContent(0, 0);
    // When fitting leaves the frame as it was, the parent is still asked to lay out this view, and
    // its answer is returned.
    if (frameRect.rect == before) return parent->setSubViewSize(this, URect(frameRect.rect), invalidate);
    return true;
}

bool UBaseView::constrainSize(URect& proposed) {
    // With a sole window the limits belong to that window, which received them through
    // `setSizeLimits`, and are not applied a second time here.
    const bool limitsApply = getSoleWindow() == nullptr;
    bool unchanged = true;
    if (limitsApply) unchanged = applyLimits(proposed.rect, sizeLimits.rect) && unchanged;
    // The call stands to the left of `&&` so that it runs even when the first pass already changed
    // the size.
    unchanged = UView::constrainSize(proposed) && unchanged;
    // The base class may have moved the size out of the limits again, so this view's limits have
    // the last word. With a minimum width of 100, a proposed 80 leaves as at least 100 and the
    // method returns false.
    if (limitsApply) unchanged = applyLimits(proposed.rect, sizeLimits.rect) && unchanged;
    return unchanged;
}

void UBaseView::removed(UView* from) {
    // This has to happen before the base class detaches the view, while its window can still be
    // found.
    dropFocusController();
    UView::removed(from);
}

void UBaseView::attached(UView* to) {
    if (!helpKey.isEmpty())
        if (UWindow* window = getWindow()) window->setHelpKey(helpKey.text8());
    UView::attached(to);
}

// --- messages ---

void UBaseView::addContextMenuEntries(UMenu* menu) {
    FTranslator* translator = FTranslator::instance();
    UMenuItem* onTop = menu->addItem(translator->translate(u"Always on Top"), kTagAlwaysOnTop, this);
    if (openState == kFloatingWindow) onTop->setChecked(true);
    if (!(viewFlags & kFullScreenAllowed)) return;
    UDesktop* desktop = UDesktop::instance();
    const int32 monitors = desktop ? desktop->getMonitorCount() : 0;
    // With a single monitor there is nothing to choose, so the menu keeps only "Always on Top".
    if (monitors < 2) return;
    UFullScreenWindow* fullScreen = UFullScreenWindow::cast(getWindow());
    const String format(translator->translate(u"Full Screen - Monitor %d"));
    for (int32 i = 0; i < monitors && i < kMaxFullScreenMonitors; ++i) {
        char8 number[16];
        std::snprintf(number, sizeof(number), "%d", i + 1);
        String title = withNumber(format, number);
        // The title counts from one and the tag from zero: the second monitor reads "Monitor 2"
        // and has tag 111002, which `onContextMenuSelect` turns back into index 1.
        UMenuItem* item = menu->addItem(title, kTagFullScreen + i, this);
        if (fullScreen && fullScreen->getMonitor() == i) item->setChecked(true);
    }
}

int32 UBaseView::onContextMenuSelect(int32 tag) {
    int32 state = kNoWindow;
    if (tag == kTagAlwaysOnTop) {
        // Every state other than floating, full screen included, switches to floating; floating
        // goes back to a document window.
        state = openState == kFloatingWindow ? kDocumentWindow : kFloatingWindow;
    } else if (tag >= kTagFullScreen && tag < kTagFullScreen + kMaxFullScreenMonitors + 1) {
        const int32 monitor = tag - kTagFullScreen;
        // The chosen monitor is remembered whatever happens next, so that the next full-screen
        // opening goes there.
        setMonitorAttribute(monitor);
        UWindow* window = getWindow();
        if (openState == kFullScreenWindow) {
            UFullScreenWindow* fullScreen = UFullScreenWindow::cast(window);
            if (!fullScreen) return 1;
            // Another monitor only moves the existing full-screen window. Choosing the monitor it
            // already covers leaves full screen for a document window.
            if (fullScreen->getMonitor() != monitor) {
                fullScreen->setMonitor(monitor);
                return 1;
            }
            state = kDocumentWindow;
        } else {
            state = kFullScreenWindow;
        }
    } else {
        return 0;
    }
    // Reached only when the kind of window changes; the cases above that merely move a full-screen
    // window, or find none, have already returned.
    UWindow::openView(this, state, false, true, nullptr);
    return 1;
}

int32 UBaseView::handleMessage(FMessage* message) {
    if (message->isMessage(kContextMenuMessage)) {
        int32 answer = 0;
        if ((viewFlags & kRemembersState) && parent && parent->isTypeOf("UWindow")) {
            CmObject* object = message->getObject(kContextMenuKey);
            if (object && object->isTypeOf("UMenu")) {
                addContextMenuEntries(static_cast<UMenu*>(object));
                // An answer of 2 tells the sender that entries were added. It stands unless the
                // controller, which sees the menu after these entries are in, gives a nonzero
                // answer of its own.
                answer = 2;
            }
        }
        if (FUnknown* own = getOwnController())
            if (!FObject::classNameIs(classNameOf(own), "GEditUnitController"))
                if (int32 forwarded = forwardToController(message)) return forwarded;
        return answer;
    }
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        // The controller is asked first, so a tag it handles never reaches the window entries;
        // only its answer 0 lets the view interpret the tag.
        if (getOwnController())
            if (int32 forwarded = forwardToController(message)) return forwarded;
        return onContextMenuSelect(int32(message->getInt(UMenuItem::kTagAttribute)));
    }
    if (message->isMessage("SetActivePane")) {
        UWindow* window = getWindow();
        // In a window with several panes, the window's help key thus follows the pane that became
        // active.
        if (window && !helpKey.isEmpty()) window->setHelpKey(helpKey.text8());
        if (getOwnController())
            if (int32 forwarded = forwardToController(message)) return forwarded;
        return 1;
    }
    // Wheel messages stop here and are not passed to the controller, so the sender sees them as
    // unhandled.
    if (message->isMessage(UDesktop::kWheelMessage)) return 0;
    // A view that is not its window's sole content passes other messages to its controller's
    // message entry.
    if (!getSoleWindow() && getWindow() && controller && castToCmObject(controller) != this) {
        void* found = nullptr;
        // Here the interface is tried before the object, the reverse of `forwardToController`: a
        // controller offering both gets the message through `IController`, and that answer is
        // final even when it is 0.
        if (controller->queryInterface(IController::iid, &found) == kResultOk && found) {
            auto* entry = static_cast<IController*>(found);
            const int32 answer = entry->handleMessage(message);
            entry->release();
            return answer;
        }
        if (CmObject* object = castToCmObject(controller)) return object->handleMessage(message);
    }
    return 0;
}

bool UControllerFilter::matches(FObject* object) {
    // Without this test a null controller would match every view and window that has none.
    if (!object || !controller) return false;
    // Controllers are compared by address, so the filter must hold the same pointer that was given
    // to `setController`.
    if (object->isTypeOf("UBaseView")) return static_cast<UBaseView*>(object)->getController() == controller;
    if (object->isTypeOf("UWindow")) return static_cast<UWindow*>(object)->getController() == controller;
    return false;
}
