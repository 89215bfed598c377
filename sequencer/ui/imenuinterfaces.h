// The menu interfaces through which plug-ins reach the program's menus: `IMenuItem` (every
// entry), `IMenu` and `IPopupMenu` (a menu), `IMenuBar` (the application's menu bar) and
// `IMenuTarget` (a plug-in's receiver of an entry's choice), each by its 16-byte id.
//
// A plug-in makes an entry with the class id of `IMenuItem` (a `UCommandMenuItem` without title,
// target or tag), a menu with that of `IMenu` (an empty `UMenu`), and gets the application's
// menu bar with that of `IMenuBar` (no new object; null without a bar). An entry whose target
// is a plug-in's `IMenuTarget` holds it through a `UPluginMenuTarget`, which turns the entries'
// "MenuCanSelect" and "MenuSelect" into the target's calls.
//
// Menu objects are handed out in-process only: an interface pointer a plug-in hands back is
// turned into an object by asking it for the object interface (whose id is made anew at each
// start, so no other module's object answers) and testing the class name ("UMenuItem" for
// entries, "UMenu" for menus). Anything else is refused: the menus answer kInvalidArgument, the
// menu bar kResultFalse, and nothing changes.
//
// Results are status codes (kResultOk 0, kResultFalse 1) or plain numbers as each operation says.
// Pointers that the interfaces answer carry no added reference: they live as long as their menu
// holds them. Main thread only, like every menu.
//
// The interface parts of the menu classes (`UMenuItemInterfaces`) live here so that `UMenuItem`
// and `UMenu` answer the interfaces without knowing the plug-in side.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IMenu;
class IMenuTarget;
class UMenu;
class UMenuItem;

class IMenuItem : public FUnknown {
public:
    // {622E9493-0065-41F6-B1DF-3CC22293CCE6}, also the class id that makes an entry.
    static constexpr TUID iid = makeTUID(0x622E9493, 0x006541F6, 0xB1DF3CC2, 0x2293CCE6);

    // getType.
    enum Type : int32 { kTypeEntry = 0, kTypeMenu = 1, kTypeSeparator = 2 };
    // getState and setState.
    enum State : int32 { kStateEnabled = 0x1, kStateChecked = 0x2 };

    virtual int32 getType() = 0;
    // The title, owned by the entry.
    virtual const char16* getTitle() = 0;
    virtual int32 setTitle(const char16* title) = 0;
    // The parent when it is a menu, else null.
    virtual IMenu* getParentMenu() = 0;
    virtual int32 getState() = 0;
    // Enables or checks the entry where the bits differ; 0.
    virtual int32 setState(int32 state) = 0;
    // 0 for a menu.
    virtual int32 getTag() = 0;
    // Nothing for a menu; 0.
    virtual int32 setTag(int32 tag) = 0;
    // The entry holds the target (a reference of its own) from now on; null clears it. 0.
    virtual int32 setTarget(IMenuTarget* target) = 0;
    // The plug-in's target set with setTarget, else null.
    virtual IMenuTarget* getTarget() = 0;

protected:
    ~IMenuItem() = default;
};

class IMenu : public FUnknown {
public:
    // {12EF0904-61EE-43BC-81EF-D6283544BCB1}, also the class id that makes a menu.
    static constexpr TUID iid = makeTUID(0x12EF0904, 0x61EE43BC, 0x81EFD628, 0x3544BCB1);

    // Takes over the caller's reference on item; a null item adds a separator. A negative index
    // appends. kInvalidArgument for an entry that is not one of this program's.
    virtual tresult addItem(IMenuItem* item, int32 index) = 0;
    // An entry of the command (title, key and visibility from the command manager); null when
    // the command cannot be registered.
    virtual IMenuItem* addCommandItem(const char8* category, const char8* name, int32 index) = 0;
    virtual tresult removeItem(IMenuItem* item) = 0;
    virtual tresult removeAllItems() = 0;
    virtual IMenuItem* findItemByTag(int32 tag) = 0;
    virtual int32 countItems() = 0;
    virtual IMenuItem* getItem(int32 index) = 0;
    // The leaves: entries that are no menus, depth first.
    virtual int32 countLeaves() = 0;
    virtual IMenuItem* getLeaf(int32 index) = 0;
    // -1 also for an entry that is not one of this program's.
    virtual int32 getLeafIndex(IMenuItem* item) = 0;

protected:
    ~IMenu() = default;
};

class IPopupMenu : public FUnknown {
public:
    // {CD7AA5E1-8C7D-4341-AA35-ED3019171C07}
    static constexpr TUID iid = makeTUID(0xCD7AA5E1, 0x8C7D4341, 0xAA35ED30, 0x19171C07);

    // Shows the menu at the screen point, checking the leaf checkIndex (-1: none) and showing the
    // entry tagged defaultTag in bold (kNoDefaultTag: none); the chosen entry is selected and its
    // tag goes to outTag. kResultOk when an entry was chosen, kResultFalse when none was.
    virtual tresult popup(int32 x, int32 y, int32 checkIndex, int32* outTag, int32 defaultTag) = 0;

    static constexpr int32 kNoDefaultTag = static_cast<int32>(0xFA0A1F01);

protected:
    ~IPopupMenu() = default;
};

class IMenuBar : public FUnknown {
public:
    // {D176AC71-0546-47A3-85B4-951AC8F95AA8}, also the class id that gives the application's bar.
    static constexpr TUID iid = makeTUID(0xD176AC71, 0x054647A3, 0x85B4951A, 0xC8F95AA8);

    virtual int32 countMenus() = 0;
    virtual IMenu* getMenu(int32 index) = 0;
    // A path of menu names split at "/" ("Audio/Plugins"): the bar's menu of the first name, then
    // the submenu of each further name. Blanks around a name and empty names do not count; null
    // when a name finds nothing or an entry that is no menu, or for a path without names.
    virtual IMenu* findMenu(const char8* path) = 0;
    // Takes over the caller's reference; kResultFalse for a menu not of this program.
    virtual tresult addMenu(IMenu* menu) = 0;
    // The bar's reference goes to the caller; kResultFalse for a menu not of this program.
    virtual tresult removeMenu(IMenu* menu) = 0;
    // Tidies every menu; kResultFalse (1).
    virtual tresult update() = 0;

protected:
    ~IMenuBar() = default;
};

// Implemented by plug-ins.
class IMenuTarget : public FUnknown {
public:
    // {FCDE16D4-18FB-4A99-92C8-3D52171BC57B}
    static constexpr TUID iid = makeTUID(0xFCDE16D4, 0x18FB4A99, 0x92C83D52, 0x171BC57B);

    // The entry was chosen; the result is not used.
    virtual tresult select(IMenuItem* item) = 0;
    // kResultOk: enabled; kNotImplemented: the entry keeps its own state; anything else: disabled.
    virtual tresult canSelect(IMenuItem* item) = 0;

protected:
    ~IMenuTarget() = default;
};

// The target object of an entry whose target is a plug-in's: answers the entry's messages by
// calling the plug-in. Holds one reference on the plug-in's target.
class UPluginMenuTarget : public CmObject {
public:
    CMOBJECT_CLASS(UPluginMenuTarget, CmObject)

    explicit UPluginMenuTarget(IMenuTarget* target = nullptr);
    UPluginMenuTarget(const UPluginMenuTarget& other);
    UPluginMenuTarget& operator=(const UPluginMenuTarget&) = delete;
    ~UPluginMenuTarget() override;

    CmObject* clone() const override { return new UPluginMenuTarget(*this); }
    // "MenuCanSelect": 1 enabled, 100 keep the entry's state, 0 disabled; "MenuSelect": 1 after
    // the plug-in heard it. -1 without a target, 0 for other messages.
    int32 handleMessage(FMessage* message) override;

    IMenuTarget* getTarget() const { return target; }

private:
    IMenuTarget* target;
};

namespace menuinterfaces {

// The program's entry behind a plug-in's interface pointer, or null (no reference added).
UMenuItem* toMenuItem(FUnknown* pointer);
// The program's menu behind a plug-in's interface pointer, or null (no reference added).
UMenu* toMenu(FUnknown* pointer);
// The entry's IMenuItem, or null for null (no reference added).
IMenuItem* itemInterface(UMenuItem* item);
// The menu's IMenu, or null for null (no reference added).
IMenu* menuInterface(UMenu* menu);

} // namespace menuinterfaces

// The interface parts of a menu entry: `IMenuItem` for every entry, `IMenu` and `IPopupMenu` for
// a menu. Each part counts on its owner; the owner holds them as a member.
class UMenuItemInterfaces {
public:
    explicit UMenuItemInterfaces(UMenuItem* owner) : self(owner), item(owner), menu(owner), popup(owner) {}
    UMenuItemInterfaces(const UMenuItemInterfaces&) = delete;
    UMenuItemInterfaces& operator=(const UMenuItemInterfaces&) = delete;

    // The part for iid with a reference added to the owner (IMenu and IPopupMenu only for a
    // menu); kNoInterface for any other id.
    tresult query(const TUID& iid, void** obj);
    IMenuItem* getItem() { return &item; }
    // Null when the owner is no menu.
    IMenu* getMenu();

private:
    class ItemPart : public IMenuItem {
    public:
        explicit ItemPart(UMenuItem* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override;
        uint32 release() override;
        int32 getType() override;
        const char16* getTitle() override;
        int32 setTitle(const char16* title) override;
        IMenu* getParentMenu() override;
        int32 getState() override;
        int32 setState(int32 state) override;
        int32 getTag() override;
        int32 setTag(int32 tag) override;
        int32 setTarget(IMenuTarget* target) override;
        IMenuTarget* getTarget() override;

    private:
        UMenuItem* owner;
    };
    class MenuPart : public IMenu {
    public:
        explicit MenuPart(UMenuItem* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override;
        uint32 release() override;
        tresult addItem(IMenuItem* item, int32 index) override;
        IMenuItem* addCommandItem(const char8* category, const char8* name, int32 index) override;
        tresult removeItem(IMenuItem* item) override;
        tresult removeAllItems() override;
        IMenuItem* findItemByTag(int32 tag) override;
        int32 countItems() override;
        IMenuItem* getItem(int32 index) override;
        int32 countLeaves() override;
        IMenuItem* getLeaf(int32 index) override;
        int32 getLeafIndex(IMenuItem* item) override;

    private:
        UMenu* self() const;
        UMenuItem* owner;
    };
    class PopupPart : public IPopupMenu {
    public:
        explicit PopupPart(UMenuItem* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override;
        uint32 release() override;
        tresult popup(int32 x, int32 y, int32 checkIndex, int32* outTag, int32 defaultTag) override;

    private:
        UMenuItem* owner;
    };

    UMenuItem* self;
    ItemPart item;
    MenuPart menu;
    PopupPart popup;
};
