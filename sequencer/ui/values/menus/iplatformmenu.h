// `IPlatformMenu`: the shown form of a menu or a menu bar, made by the window side while the menu
// is shown or the bar attached. The menus of this folder only model menus; they reach their shown
// form through this interface, and the window side installs the maker at start-up
// (`setPlatformMenuMaker`). Every entry is keyed by its command id. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"

class UMenu;
class UMenuItem;
class UPoint;
class UView;
class UWindow;

class IPlatformMenu : public FUnknown {
public:
    // {C04C5C44-F346-414E-A8F9-09E2181DF7E4}
    static constexpr TUID iid = makeTUID(0xC04C5C44, 0xF346414E, 0xA8F909E2, 0x181DF7E4);

    // What changed in an entry (`updateItem`).
    enum Change : int32 {
        kTitleChanged = 0,
        kEnabledChanged = 1,
        kCheckedChanged = 2,
        kMnemonicChanged = 3,
        kKeyChanged = 4,
        kVisibilityChanged = 5
    };

    // A bar shows itself in the window; true. Null names the application's frame window, which is
    // never shown in the separate-window mode: nothing is drawn then.
    virtual bool attach(UWindow* window) = 0;
    virtual bool detach(UWindow* window) = 0;
    // A bar draws itself again in the window (null: the frame window).
    virtual bool redraw(UWindow* window) = 0;
    // Batches of changes to a bar; nothing to do here, as a bar is drawn when asked.
    virtual void suspendRedraw() = 0;
    // The id the shown form reports choices under: always 0.
    virtual int32 getNativeMenuId() = 0;
    virtual void resumeRedraw() = 0;
    virtual void flush() = 0;
    // Whether handle is this menu's handle (what `prepareMenu` is given).
    virtual bool isHandle(void* handle) = 0;
    // Inserts the entry at the position among the entries shown; false when it cannot be shown.
    virtual bool insertItem(UMenuItem* item, int32 position) = 0;
    virtual bool removeItem(UMenuItem* item) = 0;
    // Shows menu as a popup at a screen point; the chosen entry (no reference added) or null.
    virtual UMenuItem* popup(UMenu* menu, const UPoint& where, UView* view) = 0;
    // The entry at the position is shown in bold as the default one.
    virtual void setDefaultItem(int32 position) = 0;
    // Told once every entry is inserted; true.
    virtual bool complete() = 0;
    // Rewrites the entry after a change (`Change`); false for a change of visibility, which is
    // done by removing or inserting the entry.
    virtual bool updateItem(UMenuItem* item, int32 change) = 0;

protected:
    ~IPlatformMenu() = default;
};

// Makes the shown form of owner: a bar for a "UMenuBar", a popup for a menu. Null when it cannot
// be made, or when no maker is installed (no window side, as in the model's tests).
using PlatformMenuMaker = IPlatformMenu* (*)(CmObject* owner);
// Answers the maker installed before.
PlatformMenuMaker setPlatformMenuMaker(PlatformMenuMaker maker);
IPlatformMenu* createPlatformMenu(CmObject* owner);
