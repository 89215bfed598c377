// `UWindowsPlatformMenu`: the shown form of a `UMenu` (a popup) or of a `UMenuBar` (a bar). It
// mirrors the menu's entries into a list of its own, one entry per shown item, keyed by command
// id: the text (title with "&" doubled, the mnemonic marked by "&", then a tab and the key
// text), the state (disabled, checked, default), separator, column break, the submenu's own
// form and the icon. Entries of a popup break into columns by themselves when the menu asks for
// it (a new column every `itemsPerColumn` entries).
//
// A popup is our own popup window with a pointer grab (`trackMenuPopup`). A bar is drawn in the
// menu strip of its window (`plat::setNonClientTop`): a click on a title, Alt with the title's
// mnemonic, or F10 opens that menu below it, Left and Right move to the neighbouring menus, and
// a choice reaches the window as a menu command (WM_COMMAND with the entry's command id). Before
// a drop-down opens, the bar's `prepareMenu` runs with the bar's handle and the menu's.
//
// Made through `create`, which the window side installs as the menus' maker at start-up; held by
// its menu or bar (one reference), which it refers to without one. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/menus/iplatformmenu.h"

#include <vector>

struct MenuPopupRow;
class UMenuItem;

class UWindowsPlatformMenu : public CmObject, public IPlatformMenu {
public:
    CMOBJECT_CLASS(UWindowsPlatformMenu, CmObject)
    FOBJECT_DECLARE_UNKNOWN

    // An entry's state bits, as a native menu keeps them.
    enum State : uint32 { kStateDisabled = 0x3, kStateChecked = 0x8, kStateDefault = 0x1000 };

    struct Entry {
        int32 id = 0;
        UMenuItem* item = nullptr; // owned by its menu
        String text;
        uint32 state = 0;
        bool separator = false;
        bool columnBreak = false;
        UWindowsPlatformMenu* subMenu = nullptr; // held by the submenu
        String icon;
        FObject* iconImage = nullptr; // held by the entry
    };

    // The shown form of owner: a bar for a "UMenuBar", else a popup. Null for null.
    static IPlatformMenu* create(CmObject* owner);

    UWindowsPlatformMenu(CmObject* owner = nullptr, bool bar = false);
    UWindowsPlatformMenu(const UWindowsPlatformMenu&) = delete;
    UWindowsPlatformMenu& operator=(const UWindowsPlatformMenu&) = delete;
    ~UWindowsPlatformMenu() override;
    CmObject* clone() const override { return nullptr; }

    bool attach(UWindow* window) override;
    bool detach(UWindow* window) override;
    bool redraw(UWindow* window) override;
    void suspendRedraw() override {}
    int32 getNativeMenuId() override { return 0; }
    void resumeRedraw() override {}
    void flush() override {}
    bool isHandle(void* handle) override { return handle == getHandle(); }
    bool insertItem(UMenuItem* item, int32 position) override;
    bool removeItem(UMenuItem* item) override;
    UMenuItem* popup(UMenu* menu, const UPoint& where, UView* view) override;
    void setDefaultItem(int32 position) override;
    bool complete() override { return true; }
    bool updateItem(UMenuItem* item, int32 change) override;

    bool isBar() const { return bar; }
    CmObject* getOwner() const { return owner; }
    // What `prepareMenu` and `isHandle` know the menu by.
    void* getHandle() const { return const_cast<std::vector<Entry>*>(&entries); }
    int32 countEntries() const { return static_cast<int32>(entries.size()); }
    // Null out of range.
    const Entry* getEntry(int32 position) const;
    // The position of the entry with the command id; -1 for none.
    int32 findEntry(int32 id) const;
    // The popup rows of the entries.
    std::vector<MenuPopupRow> getRows() const;

    // The entries per column of a menu that breaks by itself: the smallest monitor height above
    // 100 pixels divided by the row height; 0 when there is none. `itemsPerColumn` works it out
    // once from the monitors and keeps it.
    static int32 columnLength(const std::vector<int32>& monitorHeights, int32 rowHeight);
    static int32 itemsPerColumn();

    // The bar: opens the drop-down of the entry at the position and runs it (Left and Right
    // move on to the neighbours); true when an entry was chosen.
    bool openMenu(int32 position);
    // Alt with a letter or digit (its virtual key), or F10 (virtualKey 0x79): opens the menu of
    // that mnemonic, or the first; false when the key names none.
    bool onMenuKey(uint32 virtualKey);
    // A press at a screen point in the strip: opens the title there; false outside the titles.
    bool onStripPress(int32 screenX, int32 screenY);
    // The shown bar of a top-level window (its native handle), or null.
    static UWindowsPlatformMenu* barOfWindow(uint32 hwnd);
    // The title's rectangle in screen coordinates; false out of range or when not attached.
    bool getTitleRect(int32 position, int32& left, int32& top, int32& right, int32& bottom) const;
    // The position of the bar's open title; -1 for none.
    int32 getOpenPosition() const { return openPosition; }

private:
    Entry makeEntry(UMenuItem* item, int32 position) const;
    uint32 stateOf(const UMenuItem& item) const;
    static void paintStrip(uint32 hwnd, struct _cairo* cr, int32 width, int32 height, void* context);
    void sendCommand(int32 id);

    CmObject* owner;
    bool bar;
    std::vector<Entry> entries;
    int32 defaultPosition = -1;
    // The bar's window (null: the frame, where nothing is drawn) and its handle while shown.
    UWindow* window = nullptr;
    uint32 windowHandle = 0;
    int32 openPosition = -1;
};
