/*
 * Keeps a list of entries that mirrors a menu's or bar's items, and turns it into popup rows or
 * strip titles each time something is displayed, so no layout is stored here. A bar claims a
 * window in `attach`, which enters it in a map by native handle and registers the paint callback;
 * `detach` undoes both, and the destructor calls it while a window is still claimed. Mouse and key
 * input both end in `openMenu`, which runs drop-downs until one yields a choice or is closed, then
 * sends the command to the window.
 */
#include "sequencer/win/window/uwindowsplatformmenu.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/menustrip.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/iplatforminfo.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <algorithm>
#include <cstdio>
#include <map>

CMOBJECT_REGISTER_ABSTRACT(UWindowsPlatformMenu, CmObject, 0)

namespace {

// The shown bars by the window they are drawn in.
std::map<uint32, UWindowsPlatformMenu*>& shownBars() {
    static std::map<uint32, UWindowsPlatformMenu*> bars;
    return bars;
}

// The type is checked by its registered name before the downcast, so a null or foreign
// implementation of the interface gives null instead of a wrong pointer.
UWindowsPlatformMenu* platformMenuOf(IPlatformMenu* native) {
    CmObject* object = castToCmObject(native);
    return object && object->isTypeOf("UWindowsPlatformMenu") ? static_cast<UWindowsPlatformMenu*>(object)
                                                              : nullptr;
}

// The rows of a menu as its shown form has them; a menu not shown gives its entries as they are.
std::vector<MenuPopupRow> shownRows(UMenu* menu) {
    if (UWindowsPlatformMenu* native = menu ? platformMenuOf(menu->getNativeMenu()) : nullptr)
        return native->getRows();
    return UMenuPopupView::rowsOf(menu);
}

// Zero means the window has no platform window yet. A null window stands for the frame, which is
// why `attach` and `popup` test for null themselves before they call this.
uint32 handleOf(UWindow* window) {
    if (!window) return MsEventHandler::getFrameWindow();
    IPlatformWindow* platform = window->getPlatformWindow();
    return platform ? static_cast<uint32>(reinterpret_cast<uintptr_t>(platform->getHandle())) : 0;
}

// The menus take their shown forms from here once the window side is linked.
struct InstallMaker {
    InstallMaker() { setPlatformMenuMaker(&UWindowsPlatformMenu::create); }
} installMaker;

} // namespace

IPlatformMenu* UWindowsPlatformMenu::create(CmObject* owner) {
    if (!owner) return nullptr;
    auto* made = new UWindowsPlatformMenu(owner, owner->isTypeOf("UMenuBar"));
    return static_cast<IPlatformMenu*>(made);
}

UWindowsPlatformMenu::UWindowsPlatformMenu(CmObject* owner, bool bar) : owner(owner), bar(bar) {}

UWindowsPlatformMenu::~UWindowsPlatformMenu() {
    // Only an attached bar has a handle. Detaching takes back the paint callback, whose context is
    // this object and would otherwise dangle.
    if (windowHandle) detach(window);
}

// The cast selects the interface's own subobject, as the class has two bases. The reference added
// here belongs to the caller.
tresult UWindowsPlatformMenu::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPlatformMenu::iid) {
        addRef();
        *obj = static_cast<IPlatformMenu*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// ---- entries ----

int32 UWindowsPlatformMenu::columnLength(const std::vector<int32>& monitorHeights, int32 rowHeight) {
    int32 smallest = 0;
    for (int32 height : monitorHeights)
        if (height > 100 && (smallest == 0 || height < smallest)) smallest = height;
    return rowHeight > 0 ? smallest / rowHeight : 0;
}

int32 UWindowsPlatformMenu::itemsPerColumn() {
    static const int32 perColumn = [] {
        std::vector<int32> heights;
        if (IPlatformInfo* info = platformInfo())
            for (int32 i = 0; i < info->getMonitorCount(); ++i) {
                FRect rect;
                if (info->getMonitorRect(i, false, rect))
                    heights.push_back(static_cast<int32>(rect.getHeight()));
            }
        // The taller of the system's menu row and the popup's own row is used, so a column is not
        // counted longer than the popup's rows allow. Without platform info the list stays empty
        // and the result is 0, which turns automatic breaks off.
        const int32 rowHeight = std::max(plat::metric(plat::SM_CYMENU), int32(UMenuPopupView::kRowHeight));
        return columnLength(heights, rowHeight);
    }();
    return perColumn;
}

// A checked item with an icon gets the default bit in place of the check bit, so `getRows` reports
// it as default and not as checked. A disabled, checked item without an icon gets 0x3 | 0x8 = 0xB.
uint32 UWindowsPlatformMenu::stateOf(const UMenuItem& item) const {
    uint32 state = item.isEnabled() ? 0u : uint32(kStateDisabled);
    if (item.isChecked()) state |= item.hasIcon() ? kStateDefault : kStateChecked;
    return state;
}

UWindowsPlatformMenu::Entry UWindowsPlatformMenu::makeEntry(UMenuItem* item, int32 position) const {
    Entry entry;
    entry.id = item->getCommandId();
    entry.item = item;
    entry.state = stateOf(*item);
    entry.separator = item->isSeparator();
    UMenu* parent = item->getParentMenu();
    const bool noMnemonic = parent && parent->hasFlag(UMenuItem::kItemNoMnemonic);
    if (!entry.separator)
        entry.text = UMenuPopupView::entryText(*item, noMnemonic, UMenuPopupView::eastAsianMnemonics());
    UMenu* sub = item->getSubMenu();
    // Stays null when the submenu has no shown form of this class at this moment; `openMenu` then
    // skips `prepareMenu` for the entry.
    if (sub)
        entry.subMenu = platformMenuOf(sub->getNativeMenu());
    else {
        entry.icon = item->getIcon();
        entry.iconImage = item->getIconImage();
    }
    // A parent with the break flag decides for all its entries by position: with 54 per column,
    // positions 54 and 108 start a new column and position 0 does not. Otherwise the item's own
    // flag counts, and only when it has no submenu. The result is fixed at insertion; later
    // insertions do not recompute it.
    const int32 perColumn = itemsPerColumn();
    if (parent && parent->hasFlag(UMenuItem::kItemColumnBreak))
        entry.columnBreak = position > 0 && perColumn > 0 && position % perColumn == 0;
    else
        entry.columnBreak = !sub && item->hasFlag(UMenuItem::kItemColumnBreak);
    return entry;
}

bool UWindowsPlatformMenu::insertItem(UMenuItem* item, int32 position) {
    // A position equal to the count is valid and appends.
    if (!item || position < 0 || position > countEntries()) return false;
    entries.insert(entries.begin() + position, makeEntry(item, position));
    // Keeps the default on the same entry: with the default at 2, an insertion at 1 or 2 moves it
    // to 3. The value -1 for no default is below every valid position and stays.
    if (defaultPosition >= position) ++defaultPosition;
    if (bar) redraw(window);
    return true;
}

bool UWindowsPlatformMenu::removeItem(UMenuItem* item) {
    // The entry is found by command id, not by item pointer, so with duplicate ids the first one
    // goes.
    const int32 position = item ? findEntry(item->getCommandId()) : -1;
    if (position < 0) return false;
    entries.erase(entries.begin() + position);
    // Removing the default entry leaves no default; removing one before it moves the index down,
    // so a default at 3 becomes 2 when entry 1 goes.
    if (defaultPosition == position)
        defaultPosition = -1;
    else if (defaultPosition > position)
        --defaultPosition;
    if (bar) redraw(window);
    return true;
}

bool UWindowsPlatformMenu::updateItem(UMenuItem* item, int32 change) {
    // A change of visibility is not applied to the entry, and false reports that. Change codes
    // above it need nothing here and count as handled.
    if (change == kVisibilityChanged) return false;
    if (change > kVisibilityChanged) return true;
    const int32 position = item ? findEntry(item->getCommandId()) : -1;
    if (position < 0) return false;
    Entry& entry = entries[static_cast<size_t>(position)];
    // Enabling and checking touch only the state bits; the remaining changes rebuild the text with
    // the same mnemonic rules as `makeEntry`.
    if (change == kEnabledChanged || change == kCheckedChanged) {
        entry.state = stateOf(*item);
    } else {
        UMenu* parent = item->getParentMenu();
        entry.text = UMenuPopupView::entryText(*item, parent && parent->hasFlag(UMenuItem::kItemNoMnemonic),
                                               UMenuPopupView::eastAsianMnemonics());
        // A new bitmap comes with this change; the entry never keeps the one the item let go.
        if (!item->getSubMenu()) entry.iconImage = item->getIconImage();
    }
    return true;
}

void UWindowsPlatformMenu::setDefaultItem(int32 position) {
    // A position out of range clears the default.
    defaultPosition = position >= 0 && position < countEntries() ? position : -1;
}

const UWindowsPlatformMenu::Entry* UWindowsPlatformMenu::getEntry(int32 position) const {
    return position >= 0 && position < countEntries() ? &entries[static_cast<size_t>(position)] : nullptr;
}

int32 UWindowsPlatformMenu::findEntry(int32 id) const {
    for (int32 i = 0; i < countEntries(); ++i)
        if (entries[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

std::vector<MenuPopupRow> UWindowsPlatformMenu::getRows() const {
    std::vector<MenuPopupRow> rows;
    for (int32 i = 0; i < countEntries(); ++i) {
        const Entry& entry = entries[static_cast<size_t>(i)];
        MenuPopupRow row;
        row.item = entry.item;
        row.text = entry.text;
        row.separator = entry.separator;
        // The disabled state is a two-bit mask, and either bit disables the row.
        row.enabled = (entry.state & kStateDisabled) == 0;
        row.checked = (entry.state & kStateChecked) != 0;
        // Two sources make a row the default: the position set by `setDefaultItem`, and the state
        // bit that `stateOf` gives to checked items with an icon. Several rows can therefore be
        // default at once.
        row.isDefault = i == defaultPosition || (entry.state & kStateDefault) != 0;
        row.columnBreak = entry.columnBreak;
        // Read from the item and not from the entry's `subMenu`, so the row has its submenu even
        // when that has no shown form.
        row.subMenu = entry.item ? entry.item->getSubMenu() : nullptr;
        row.icon = entry.icon;
        row.iconImage = entry.iconImage;
        rows.push_back(row);
    }
    return rows;
}

// ---- popup ----

UMenuItem* UWindowsPlatformMenu::popup(UMenu* menu, const UPoint& where, UView* view) {
    if (!menu || bar) return nullptr;
    UController* controller = UController::instance();
    UWindow* owning = view ? view->getWindow() : nullptr;
    const uint32 ownerHandle = owning ? handleOf(owning) : 0;
    // The 1 marks the loop of a popup menu; `openMenu` sends 0 for a bar.
    if (ownerHandle) plat::sendMessage(ownerHandle, plat::WM_ENTERMENULOOP, 1, 0);
    MenuPopupOptions options;
    options.refreshStates = false;
    options.rows = &shownRows;
    UMenuItem* chosen = trackMenuPopup(menu, where, options);
    // The handle is tested again because the window may have been destroyed while the popup ran.
    if (ownerHandle && plat::isWindow(ownerHandle))
        plat::sendMessage(ownerHandle, plat::WM_EXITMENULOOP, 1, 0);
    // The press that closed the popup stays with it.
    plat::Msg pending{};
    // Window 0 covers every window of the thread, and the loop drains all queued left presses, not
    // just one.
    while (plat::peekMessage(pending, 0, plat::WM_LBUTTONDOWN, plat::WM_LBUTTONDOWN, plat::PM_REMOVE)) {
    }
    if (controller) controller->updateModifiers();
    // The caller gets the entry without the tracking's reference: its menu holds it.
    if (chosen) chosen->release();
    return chosen;
}

// ---- bar ----

UWindowsPlatformMenu* UWindowsPlatformMenu::barOfWindow(uint32 hwnd) {
    auto it = shownBars().find(hwnd);
    return it == shownBars().end() ? nullptr : it->second;
}

bool UWindowsPlatformMenu::attach(UWindow* target) {
    if (!bar) return true;
    // A bar is shown in one window at a time, so the former window loses its strip and its map
    // entry first.
    if (windowHandle) detach(window);
    window = target;
    // The application's frame is never shown (each document window is a window of its own): a bar
    // attached to it draws nowhere, and its choices still reach the frame.
    windowHandle = target ? handleOf(target) : 0;
    if (!windowHandle) return true;
    shownBars()[windowHandle] = this;
    plat::setNonClientTop(windowHandle, plat::kMenuStripHeight, &UWindowsPlatformMenu::paintStrip, this);
    return true;
}

// The argument is ignored: the bar leaves the window it is attached to. Calling it again, or on a
// popup, does nothing and succeeds.
bool UWindowsPlatformMenu::detach(UWindow*) {
    if (!bar || !windowHandle) return true;
    auto it = shownBars().find(windowHandle);
    // Another bar attached to the same window later has replaced this one in the map, and its
    // entry must stay.
    if (it != shownBars().end() && it->second == this) shownBars().erase(it);
    if (plat::isWindow(windowHandle)) plat::setNonClientTop(windowHandle, 0, nullptr, nullptr);
    windowHandle = 0;
    window = nullptr;
    return true;
}

bool UWindowsPlatformMenu::redraw(UWindow*) {
    if (bar && windowHandle && plat::isWindow(windowHandle)) plat::redrawNonClientTop(windowHandle);
    return true;
}

namespace {

std::vector<plat::MenuStripTitle> stripTitles(const std::vector<UWindowsPlatformMenu::Entry>& entries,
                                              int32 open) {
    std::vector<plat::MenuStripTitle> titles;
    for (size_t i = 0; i < entries.size(); ++i) {
        plat::MenuStripTitle title;
        String shown;
        String key;
        // The entry text carries the mnemonic mark and the key text; the strip needs the plain
        // title and the mnemonic's index, and the key part is dropped.
        UMenuPopupView::splitRowText(entries[i].text, shown, title.mnemonicAt, key);
        title.text = shown.text16();
        title.open = static_cast<int32>(i) == open;
        title.enabled = (entries[i].state & UWindowsPlatformMenu::kStateDisabled) == 0;
        titles.push_back(title);
    }
    return titles;
}

} // namespace

void UWindowsPlatformMenu::paintStrip(uint32, struct _cairo* cr, int32 width, int32 height, void* context) {
    // The context is the object that `attach` registered, valid until `detach` clears the
    // callback. The entries are read at each paint, so a redraw is enough to show a changed list.
    auto* self = static_cast<UWindowsPlatformMenu*>(context);
    plat::drawMenuStrip(cr, width, height, stripTitles(self->entries, self->openPosition));
}

bool UWindowsPlatformMenu::getTitleRect(int32 position, int32& left, int32& top, int32& right,
                                        int32& bottom) const {
    if (!bar || !windowHandle || position < 0 || position >= countEntries()) return false;
    const std::vector<plat::Rect> rects =
        plat::layoutMenuStrip(stripTitles(entries, -1), plat::kMenuStripHeight);
    const plat::Point origin = plat::clientOrigin(windowHandle);
    const plat::Rect& rect = rects[static_cast<size_t>(position)];
    left = origin.x + rect.left;
    right = origin.x + rect.right;
    // The strip lies directly above the client area, hence the subtraction. With a client origin
    // at y 100 and a strip 20 high, a title whose top is 0 starts at screen y 80.
    top = origin.y - plat::kMenuStripHeight + rect.top;
    bottom = origin.y - plat::kMenuStripHeight + rect.bottom;
    return true;
}

bool UWindowsPlatformMenu::onStripPress(int32 x, int32 y) {
    for (int32 i = 0; i < countEntries(); ++i) {
        int32 left = 0, top = 0, right = 0, bottom = 0;
        // The right and bottom edges are excluded, so a point on the border of two adjoining
        // titles hits only the second. A hit counts as handled even when the menu closes without a
        // choice.
        if (getTitleRect(i, left, top, right, bottom) && x >= left && x < right && y >= top && y < bottom) {
            openMenu(i);
            return true;
        }
    }
    return false;
}

bool UWindowsPlatformMenu::onMenuKey(uint32 virtualKey) {
    if (!bar || entries.empty()) return false;
    if (virtualKey == 0x79) { // F10
        // Takes the first title that is not disabled; with none, the key is left unhandled.
        for (int32 i = 0; i < countEntries(); ++i)
            if (!(entries[static_cast<size_t>(i)].state & kStateDisabled)) return openMenu(i), true;
        return false;
    }
    // The virtual keys of letters and digits equal their ASCII codes, which allows the direct
    // comparison with the mnemonic below: a mnemonic "f" becomes "F", 0x46, the code of that key.
    const bool letter = (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9');
    if (!letter) return false;
    for (int32 i = 0; i < countEntries(); ++i) {
        const Entry& entry = entries[static_cast<size_t>(i)];
        if (!entry.item || (entry.state & kStateDisabled)) continue;
        // Letter keys come as their upper case; a mnemonic keeps the case of its title.
        const char16 mnemonic = entry.item->getMnemonic();
        if (mnemonic && toUpper(mnemonic) == virtualKey) {
            openMenu(i);
            return true;
        }
    }
    return false;
}

void UWindowsPlatformMenu::sendCommand(int32 id) {
    // A bar without a window of its own sends its choices to the frame.
    const uint32 target = windowHandle ? windowHandle : MsEventHandler::getFrameWindow();
    // The id travels in the low 16 bits with the high word zero, the form of a menu command:
    // 0x12345 arrives as 0x2345.
    if (target) plat::sendMessage(target, plat::WM_COMMAND, static_cast<uint64>(id & 0xFFFF), 0);
}

bool UWindowsPlatformMenu::openMenu(int32 position) {
    if (!bar || position < 0 || position >= countEntries()) return false;
    // The bar and its menus stay while a choice may change them.
    addRef();
    if (owner) owner->addRef();
    if (windowHandle) plat::sendMessage(windowHandle, plat::WM_ENTERMENULOOP, 0, 0);
    UMenuItem* chosen = nullptr;
    int32 current = position;
    // Each turn runs one drop-down, and Left or Right leads to another turn. The limit of 64 turns
    // bounds the loop, and the count is read again each time because the entries may have changed.
    for (int32 turns = 0; turns < 64 && current >= 0 && current < countEntries(); ++turns) {
        const Entry& entry = entries[static_cast<size_t>(current)];
        UMenu* menu = entry.item ? entry.item->getSubMenu() : nullptr;
        if (!menu) break;
        openPosition = current;
        redraw(window);
        // This comes before the title is measured and the popup asks for its rows, so changes it
        // makes to the entries show in this opening.
        if (owner && owner->isTypeOf("UMenuBar") && entry.subMenu)
            static_cast<UMenuBar*>(owner)->prepareMenu(getHandle(), entry.subMenu->getHandle());
        int32 left = 0, top = 0, right = 0, bottom = 0;
        if (!getTitleRect(current, left, top, right, bottom)) break;
        int32 step = 0;
        MenuPopupOptions options;
        options.refreshStates = false;
        options.rows = &shownRows;
        options.step = &step;
        chosen = trackMenuPopup(menu, UPoint(left, bottom), options);
        // No choice and a step of 0 mean the drop-down was simply closed.
        if (chosen || step == 0) break;
        // Left and Right: the neighbouring title that is enabled.
        const int32 count = countEntries();
        int32 next = current;
        for (int32 i = 0; i < count; ++i) {
            // Adding the count keeps the remainder from going negative: from title 0 of 3 with
            // step -1, (0 - 1 + 3) % 3 gives 2. After a full round without an enabled title, the
            // search is back where it began.
            next = (next + step + count) % count;
            if (!(entries[static_cast<size_t>(next)].state & kStateDisabled)) break;
        }
        current = next;
    }
    openPosition = -1;
    redraw(window);
    if (windowHandle && plat::isWindow(windowHandle))
        plat::sendMessage(windowHandle, plat::WM_EXITMENULOOP, 0, 0);
    if (chosen) {
        // Sent after the menu loop has ended and the title is closed. The id is read before the
        // tracking's reference to the item is released.
        sendCommand(chosen->getCommandId());
        chosen->release();
    }
    if (owner) owner->release();
    // This may delete the object, so nothing after it touches a member; `chosen` is only compared
    // with null.
    release();
    return chosen != nullptr;
}
