/*
 * Keeps the program's list of top-level menus and mirrors it in a platform menu bar while
 * attached. Menus can come and go in either state: the list is the lasting record, and the flag
 * kItemInNativeMenu marks which of them the platform bar currently holds. Keys and platform
 * command ids are routed back by searching the menus and selecting the item found, with editing
 * commands offered to the active text field first. The Windows menu is optional, and messages and
 * window entries are passed on to it. Plug-ins reach the same bar through a small interface part
 * inside it.
 */
#include "sequencer/ui/umenubar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/uwindowsmenu.h"
#include "sequencer/ui/values/menus/iplatformmenu.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>
#include <string>

CMOBJECT_REGISTER(UMenuBar, CmObject, 0)

namespace {

// The class id of IMenuBar gives a plug-in the application's menu bar, with a reference added.
FUnknown* applicationMenuBar() {
    UController* controller = UController::instance();
    UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
    if (!bar) return nullptr;
    void* part = nullptr;
    // This call adds the reference that the caller receives.
    bar->queryInterface(IMenuBar::iid, &part);
    return static_cast<IMenuBar*>(part);
}

MetaClass menuBarById(nullptr, &applicationMenuBar, &IMenuBar::iid, nullptr);

// The standard editing commands (Undo to Select None) go to the text field being edited first.
constexpr int32 kFirstEditTag = 8;
constexpr int32 kLastEditTag = 15;

// Searches depth first and selects the first item whose key equals the stroke. An item with a key
// of its own is compared and not entered; only items without one have their submenu searched.
bool selectByKey(UMenu* menu, const UKeyCode& stroke) {
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        UKeyCode key;
        if (item->getKey(key)) {
            if (UKeyCode::isEqual(key, stroke)) {
                item->select();
                return true;
            }
        } else if (UMenu* sub = item->getSubMenu()) {
            if (selectByKey(sub, stroke)) return true;
        }
    }
    return false;
}

// The visible leaf with the command id in a menu (or visible submenu) whose shown menu reports
// nativeMenuId.
UMenuItem* findByCommand(UMenu* menu, int32 nativeMenuId, int32 commandId) {
    IPlatformMenu* native = menu->getNativeMenu();
    // A menu without a platform counterpart answers to the id 0, so commands of a bar that is not
    // shown natively can still be found.
    const bool idMatches = native ? native->getNativeMenuId() == nativeMenuId : nativeMenuId == 0;
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (item->isHidden()) continue;
        // Submenus are searched even when this menu's id does not match, because each has a
        // platform id of its own.
        if (UMenu* sub = item->getSubMenu()) {
            if (UMenuItem* found = findByCommand(sub, nativeMenuId, commandId)) return found;
        } else if (idMatches && item->getCommandId() == commandId) {
            return item;
        }
    }
    return nullptr;
}

// Splits a menu path at "/" into its names, each without blanks at its ends; empty names drop.
std::vector<std::string> splitPath(const char8* path) {
    // For example " File / Open Recent /" gives "File" and "Open Recent": the slashes end the two
    // names, and the empty rest after the last one is dropped.
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        const size_t first = part.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) {
            const size_t last = part.find_last_not_of(" \t\r\n");
            parts.push_back(part.substr(first, last - first + 1));
        }
        part.clear();
    };
    // A null path gives an empty list.
    for (const char8* c = path; c && *c; ++c) {
        if (*c == '/')
            flush();
        else
            part.push_back(*c);
    }
    // The last name has no slash behind it to end it.
    flush();
    return parts;
}

} // namespace

UMenuBar::UMenuBar() {
    menus.reserve(10);
}

UMenuBar::UMenuBar(const UMenuBar& other)
    : CmObject(other), menus(other.menus), windowsMenu(other.windowsMenu), helpMenu(other.helpMenu),
      frameWindow(other.frameWindow), flags(other.flags) {
    // The copy shares the menus and needs its own reference on each, since its destructor releases
    // them all. The menus' parent stays the bar they came from.
    for (UMenu* menu : menus) menu->addRef();
}

UMenuBar::~UMenuBar() {
    // The bar listens from the making of its Windows menu on, even when that menu was taken out.
    if (listening) {
        // Takes back what addWindowsMenu registered, so that neither the desktop nor the command
        // manager keeps a pointer to this bar.
        if (UDesktop* desktop = UDesktop::instance()) desktop->removeDependent(this);
        if (GCommandManager* commands = GCommandManager::instance()) commands->removeCommandTarget(this);
    }
    // The shown menus go before the menus themselves.
    releaseNativeBar();
    // A copy of the bar may keep a menu: it must not point at a bar that is gone.
    for (UMenu* menu : menus) {
        if (menu->getParent() == static_cast<UMenuParent*>(this)) menu->setParent(nullptr);
        menu->release();
    }
}

tresult UMenuBar::queryInterface(const TUID& iid, void** obj) {
    if (iid == IMenuBar::iid) {
        // The interface part is a member of the bar, so the reference is counted on the bar, which
        // keeps the part alive with it.
        addRef();
        *obj = static_cast<IMenuBar*>(&barPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void UMenuBar::update(FUnknown* changed, int32 message) {
    UDesktop* desktop = UDesktop::instance();
    // Only the desktop's own report of a new active window moves the check mark; the base class
    // sees every change in any case.
    if (windowsMenu && desktop && message == UDesktop::kActiveWindowChanged &&
        castToCmObject(changed) == static_cast<CmObject*>(desktop))
        windowsMenu->checkCurrent(desktop->getActiveWindow());
    CmObject::update(changed, message);
}

int32 UMenuBar::handleMessage(FMessage* message) {
    // Window commands arrive as the first pair of messages, chosen menu entries as the second.
    // Both kinds go to the Windows menu, or to its static answer when the bar has none; all else
    // is left to the base class.
    const bool command = message->isMessage("Interpret") || message->isMessage("CanInterpret");
    const bool entry =
        message->isMessage(UMenuItem::kCanSelectMessage) || message->isMessage(UMenuItem::kSelectMessage);
    if (!command && !entry) return CmObject::handleMessage(message);
    if (!windowsMenu) return UWindowsMenu::answerWithoutMenu(message);
    return windowsMenu->handleCommandMessage(message);
}

// ---- menus ----

bool UMenuBar::addMenu(UMenu* menu) {
    // A menu may be in the bar once only, as the destructor releases each entry. On success the
    // bar takes over the caller's reference; on false the caller still has it.
    if (!menu || indexOfMenu(menu) >= 0) return false;
    menus.push_back(menu);
    menu->setParent(this);
    // On a bar already shown the menu appears at once; otherwise attach inserts it later.
    if (nativeBar && !menu->isHidden()) insertNative(menu);
    return true;
}

bool UMenuBar::setHelpMenu(UMenu* menu) {
    if (!menu || indexOfMenu(menu) >= 0) return false;
    helpMenu = menu;
    // The flag is set before addMenu, which may show the menu right away.
    menu->setFlags(menu->getFlags() | UMenuItem::kItemStatic);
    return addMenu(menu);
}

// Hands the bar's reference back to the caller: the menu is not released here.
bool UMenuBar::removeMenu(UMenu* menu) {
    const int32 index = indexOfMenu(menu);
    if (index < 0) return false;
    if (nativeBar && menu->hasFlag(UMenuItem::kItemInNativeMenu)) removeNative(menu);
    menus.erase(menus.begin() + index);
    if (menu->getParent() == static_cast<UMenuParent*>(this)) menu->setParent(nullptr);
    // These two are plain pointers into the list without a reference of their own, so they must
    // not outlive the entry.
    if (helpMenu == menu) helpMenu = nullptr;
    if (windowsMenu == menu) windowsMenu = nullptr;
    return true;
}

UMenu* UMenuBar::getMenu(int32 index) const {
    if (index < 0 || index >= countMenus()) return nullptr;
    return menus[static_cast<size_t>(index)];
}

int32 UMenuBar::indexOfMenu(const UMenuItem* menu) const {
    // Compares pointers, not titles or names; null is never in the list and gives -1.
    auto it = std::find(menus.begin(), menus.end(), menu);
    return it == menus.end() ? -1 : static_cast<int32>(it - menus.begin());
}

UMenu* UMenuBar::getWindowsMenu() const {
    return windowsMenu;
}

UMenu* UMenuBar::findMenuByName(const char8* name) const {
    if (!name) return nullptr;
    const String wanted(name);
    for (UMenu* menu : menus)
        if (menu->getName().compare(wanted, String::kCaseInsensitive) == 0) return menu;
    return nullptr;
}

// ---- the shown bar ----

int32 UMenuBar::nativePosition(const UMenuItem* menu) const {
    // Counts the menus in front that the platform bar holds. With File shown, Edit hidden and View
    // next, View is at index 2 of the list but at native position 1. A menu that is not in the bar
    // gives -1.
    int32 position = 0;
    for (UMenu* shown : menus) {
        if (shown == menu) return position;
        if (shown->getFlags() & UMenuItem::kItemInNativeMenu) ++position;
    }
    return -1;
}

void UMenuBar::assignMnemonics() {
    // The call wants an array of UMenuItem pointers, so the menu pointers are converted one by one
    // into a new vector. All titles go in together, hidden ones included.
    const std::vector<UMenuItem*> entries(menus.begin(), menus.end());
    UMenuItem::assignMnemonics(entries.data(), static_cast<int32>(entries.size()));
}

void UMenuBar::insertNative(UMenuItem* menu) {
    if (!nativeBar || indexOfMenu(menu) < 0) return;
    assignMnemonics();
    menu->attachNative();
    // Its place is in front of the first shown menu after it (at the end when there is none).
    if (nativeBar->insertItem(menu, nativePosition(menu)))
        menu->setFlags(menu->getFlags() | UMenuItem::kItemInNativeMenu);
    redraw();
}

void UMenuBar::removeNative(UMenuItem* menu) {
    if (!nativeBar || !menu->hasFlag(UMenuItem::kItemInNativeMenu)) return;
    // The mark stays when the platform refuses the removal, but the menu's own platform part is
    // let go either way.
    if (nativeBar->removeItem(menu)) menu->setFlags(menu->getFlags() & ~UMenuItem::kItemInNativeMenu);
    menu->detachNative();
    redraw();
}

void UMenuBar::redraw() {
    if (nativeBar) nativeBar->redraw(frameWindow);
}

bool UMenuBar::attach(UWindow* window) {
    frameWindow = window;
    // A bar already shown is not built again; the call then only notes the window and the attached
    // state.
    if (!nativeBar) {
        assignMnemonics();
        // With kBarNoNativeBar no platform bar is made, yet the bar counts as attached, so
        // handleCommand works for it.
        if (!(flags & kBarNoNativeBar)) {
            nativeBar = createPlatformMenu(this);
            if (!nativeBar) {
                // Without a shown bar no entry can be chosen: the bar stays detached and says so.
                frameWindow = nullptr;
                flags &= ~kBarAttached;
                return false;
            }
            for (UMenu* menu : menus) {
                if (menu->isHidden()) continue;
                menu->attachNative();
                // Each menu is marked before the next one asks for its position, so the shown
                // menus get 0, 1, 2 and so on from left to right.
                if (nativeBar->insertItem(menu, nativePosition(menu)))
                    menu->setFlags(menu->getFlags() | UMenuItem::kItemInNativeMenu);
            }
            // The window gets the bar once all its menus are in place.
            nativeBar->attach(frameWindow);
            redraw();
        }
    }
    flags |= kBarAttached;
    return true;
}

void UMenuBar::releaseNativeBar() {
    if (!nativeBar) return;
    for (UMenu* menu : menus) {
        menu->detachNative();
        // Cleared so that a later attach counts its positions from 0 again.
        menu->setFlags(menu->getFlags() & ~UMenuItem::kItemInNativeMenu);
    }
    nativeBar->detach(frameWindow);
    nativeBar->release();
    // Null marks the bar as not shown, which makes a second call do nothing.
    nativeBar = nullptr;
}

bool UMenuBar::detach() {
    // Only the platform side goes; the menus stay in the list, ready for the next attach.
    releaseNativeBar();
    flags &= ~kBarAttached;
    return true;
}

bool UMenuBar::tidyAll() {
    // Redrawing is held back while the menus are tidied, so that one redraw at the end covers all
    // the changes.
    if (nativeBar) nativeBar->suspendRedraw();
    for (UMenu* menu : menus)
        if (!(menu->getFlags() & UMenuItem::kMenuNoTidy)) menu->tidy();
    if (nativeBar) nativeBar->resumeRedraw();
    redraw();
    return true;
}

// ---- routes from the platform ----

bool UMenuBar::handleKey(const UKeyCode& key) {
    // In a bar without a platform counterpart, Alt pressed alone is reported as handled and goes
    // no further.
    if ((flags & kBarNoNativeBar) && key.virtualKey == UKeyCode::kAlt && key.character == 0) return true;
    // Item keys come before title mnemonics, so a stroke used by both selects the item.
    for (UMenu* menu : menus)
        if (selectByKey(menu, key)) return true;
    // Alt with a title's mnemonic opens that menu of a bar drawn inside a window.
    return UCustomMenuBar::openByKey(this, key);
}

bool UMenuBar::handleCommand(int32 nativeMenuId, int32 commandId) {
    if (!isAttached()) return false;
    UMenuItem* found = nullptr;
    for (UMenu* menu : menus) {
        if (menu->isHidden()) continue;
        if ((found = findByCommand(menu, nativeMenuId, commandId))) break;
    }
    if (!found) return false;
    // The tag decides the route: 8 to 15 are offered to the view being edited, if there is one,
    // while 7 or 16 go straight to the item.
    const int32 tag = found->getTag();
    UDesktop* desktop = UDesktop::instance();
    if (UView* field =
            desktop && tag >= kFirstEditTag && tag <= kLastEditTag ? desktop->getEditingView() : nullptr) {
        auto* message = new FMessage(UMenuItem::kSelectMessage);
        message->setInt(UMenuItem::kTagAttribute, tag);
        const int32 answer = field->handleMessage(message);
        message->release();
        // An answer other than 0 means the field has dealt with the command; with 0 the item is
        // selected as usual.
        if (answer != 0) return true;
    }
    found->select();
    return true;
}

bool UMenuBar::prepareMenu(void* barHandle, void* menuHandle) {
    // The platform reports handles, and a handle of another bar is turned away here.
    if (!nativeBar || !nativeBar->isHandle(barHandle)) return false;
    for (UMenu* menu : menus) {
        IPlatformMenu* native = menu->getNativeMenu();
        if (native && native->isHandle(menuHandle)) {
            // The answer is not used: the menu counts as found either way. Only the bar's own
            // menus are compared, so a submenu's handle gives false.
            menu->canSelect();
            return true;
        }
    }
    return false;
}

// ---- the Windows menu ----

bool UMenuBar::addWindowsMenu() {
    UController* controller = UController::instance();
    // Without a controller the mode is taken as 1.
    return addWindowsMenu(controller ? controller->getApplicationMode() : 1);
}

bool UMenuBar::addWindowsMenu(int32 windowMode) {
    if (windowsMenu) return false;
    windowsMenu = new UWindowsMenu(this, windowMode);
    // addMenu takes over the reference from new; windowsMenu only points at the same object.
    addMenu(windowsMenu);
    if (UDesktop* desktop = UDesktop::instance()) desktop->addDependent(this);
    // Tells the destructor that there are registrations to take back.
    listening = true;
    // The window commands reach the bar through the command system.
    if (GCommandManager* commands = GCommandManager::instance()) commands->addCommandTarget(this);
    return true;
}

void UMenuBar::addWindowEntry(UWindow* window) {
    // Without a Windows menu there is nothing to keep in step, and the entry calls do nothing or
    // answer false, 0 or null.
    if (windowsMenu) windowsMenu->addWindow(window);
}

void UMenuBar::removeWindowEntry(UWindow* window) {
    if (windowsMenu) windowsMenu->removeWindow(window);
}

bool UMenuBar::updateWindowEntry(UWindow* window) {
    return windowsMenu && windowsMenu->updateWindow(window);
}

int32 UMenuBar::countWindowEntries() const {
    return windowsMenu ? windowsMenu->countWindowEntries() : 0;
}

UWindow* UMenuBar::getWindowEntry(int32 index) const {
    return windowsMenu ? windowsMenu->getWindowEntry(index) : nullptr;
}

// ---- IMenuBar ----

IMenu* UMenuBar::BarPart::getMenu(int32 index) {
    return menuinterfaces::menuInterface(owner->getMenu(index));
}

IMenu* UMenuBar::BarPart::findMenu(const char8* path) {
    const std::vector<std::string> parts = splitPath(path);
    if (parts.empty()) return nullptr;
    // The first name picks a menu of the bar, and each further one an item in the menu reached so
    // far. For "File/Recent" the item "Recent" in "File" must have a submenu, and that submenu is
    // the result; a name not found, or an item without one, ends the search with null.
    UMenu* menu = owner->findMenuByName(parts.front().c_str());
    for (size_t i = 1; menu && i < parts.size(); ++i) {
        UMenuItem* entry = menu->findItemByName(parts[i].c_str());
        menu = entry ? entry->getSubMenu() : nullptr;
    }
    return menuinterfaces::menuInterface(menu);
}

tresult UMenuBar::BarPart::addMenu(IMenu* menu) {
    UMenu* own = menuinterfaces::toMenu(menu);
    // An interface that maps to no UMenu is refused like a duplicate. The rule on references is
    // that of the bar's own addMenu.
    if (!own || !owner->addMenu(own)) return kResultFalse;
    return kResultOk;
}

tresult UMenuBar::BarPart::removeMenu(IMenu* menu) {
    UMenu* own = menuinterfaces::toMenu(menu);
    // On success the reference the bar held passes to the caller.
    if (!own || !owner->removeMenu(own)) return kResultFalse;
    return kResultOk;
}

tresult UMenuBar::BarPart::update() {
    owner->tidyAll();
    return kResultFalse;
}
