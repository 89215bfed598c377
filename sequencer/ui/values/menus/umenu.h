// Menus of the UI: a tree of `UMenuItem`s. `UCommandMenuItem` is a selectable entry that asks its
// target "MenuCanSelect" (is it enabled?) and sends it "MenuSelect" when chosen, both with the
// entry ("MenuItem") and its tag ("Tag"); `UMenu` is an entry holding a list of entries, so menus
// nest. A title longer than 100 characters is cut to 96 and ends in "...". The title "~-~" makes
// a command entry a separator.
//
// The tree is the program's model of a menu. Its shown form (`IPlatformMenu`) exists only while
// the menu is shown (a popup) or its bar attached; every change of an entry is pushed into it
// while it exists (`updateNative`). Entries inside a shown menu carry kItemInNativeMenu exactly
// while they are inserted there; a hidden entry takes no place in it.
//
// Ownership: a menu holds one reference on each entry (an inserted entry is handed over with the
// caller's reference); an entry refers to its parent without one and holds one on its target
// only with kItemOwnsTarget. The icon is a bitmap name of the skin, or a bitmap object the entry
// holds a reference on (a tool's or a tool option's image, which has no name); the object is
// shown when both are set. Command ids are unique among the living entries. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/imenuinterfaces.h"

#include <vector>

class FAttributes;
class IPlatformMenu;
class UMenu;
class UMenuItem;
class UPoint;
class UView;

// What holds entries: a menu, or a menu bar of the window side. An entry whose visibility changes
// asks it to show or hide the entry in the shown form.
class UMenuParent {
public:
    // The shown form of the parent, or null while it is not shown.
    virtual IPlatformMenu* getNativeMenu() const = 0;
    // Puts a shown entry into the shown form at its place, or takes a hidden one out of it.
    virtual void insertNative(UMenuItem* item) = 0;
    virtual void removeNative(UMenuItem* item) = 0;
    // An entry of the shown form changed; a bar draws itself again.
    virtual void nativeChanged() {}

protected:
    ~UMenuParent() = default;
};

class UMenuItem : public CmObject {
public:
    FOBJECT_TYPE(UMenuItem, CmObject)

    enum Flags : uint32 {
        kItemEnabled = 0x1,
        kItemChecked = 0x2,
        // On an entry: it starts a new column. On a menu: the shown menu breaks into columns
        // by the screen's height.
        kItemColumnBreak = 0x4,
        kItemHidden = 0x8,
        // A menu with it is not selectable and refreshes nothing; an entry with it can be
        // disabled even with kItemKeepEnabled.
        kMenuBarDisabled = 0x10,
        kItemInNativeMenu = 0x20,
        // No "MenuCanSelect" for the entry; a menu with it (or below one) refreshes nothing.
        kItemStatic = 0x40,
        kItemKeepEnabled = 0x80,
        // The clean-up (`UMenu::tidy`) leaves the menu alone.
        kMenuNoTidy = 0x100,
        // setHidden is refused and the clean-up never hides or shows the entry.
        kItemFixedVisibility = 0x200,
        // On an entry: its mnemonic is never reassigned. On a menu: its entries show no
        // mnemonic; a submenu inserted takes the flag over.
        kItemNoMnemonic = 0x400,
        kItemOwnsTarget = 0x800,
        // The entry's enabled state is not taken from its command's: it is made enabled, and a
        // refresh asks the target only (the entry of a command that cannot be disabled,
        // `UMenu::insertCommandItem`, `GApplication::bindMenuItem`).
        kItemCommandKeepsState = 0x1000
    };
    static constexpr int32 kMaxTitleLength = 100;
    // The messages an entry sends its target, and their attributes: the entry and its tag.
    static constexpr const char8* kSelectMessage = "MenuSelect";
    static constexpr const char8* kCanSelectMessage = "MenuCanSelect";
    static constexpr const char8* kItemAttribute = "MenuItem";
    static constexpr const char8* kTagAttribute = "Tag";
    // "MenuCanSelect" answers: enabled, and keep the entry's own state (anything else disables).
    static constexpr int32 kCanSelectEnabled = 1;
    static constexpr int32 kCanSelectKeepState = 100;
    // The title that makes an entry a separator.
    static constexpr const char16* kSeparatorTitle = u"~-~";

    ~UMenuItem() override;
    UMenuItem(const UMenuItem&) = delete;
    UMenuItem& operator=(const UMenuItem&) = delete;

    virtual bool isSeparator() const { return false; }
    // The menu the entry opens: a menu itself, null for any other entry.
    virtual UMenu* getSubMenu() { return nullptr; }
    UMenu* getSubMenu() const { return const_cast<UMenuItem*>(this)->getSubMenu(); }
    // Refused for disabling with kItemKeepEnabled unless kMenuBarDisabled is set too.
    virtual void setEnabled(bool enable);
    virtual void setChecked(bool) {}
    // The skin bitmap name shown beside the title; empty for none.
    virtual const String& getIcon() const { return icon; }
    virtual void setIcon(const ConstString& name) { icon = name; }
    // The bitmap (a `UBitmap`) shown beside the title, null for none; the entry holds a reference.
    FObject* getIconImage() const { return iconImage; }
    void setIconImage(FObject* image);
    // Whether the entry shows an icon: a bitmap name or a bitmap.
    bool hasIcon() const { return iconImage || !getIcon().isEmpty(); }
    // With owned the entry releases the target when it goes. False for entries without a target.
    virtual bool setTarget(FObject*, bool /*owned*/ = false) { return false; }
    virtual FObject* getTarget() const { return nullptr; }
    virtual void setKey(const UKeyCode&) {}
    // False when the entry has no key (neither character nor virtual key), else copies it.
    virtual bool getKey(UKeyCode&) const { return false; }
    // Whether the entry can be chosen now; a menu refreshes its entries in passing.
    virtual bool canSelect() = 0;
    virtual bool select() { return false; }
    // Builds and removes the entry's own shown form (a submenu's).
    virtual void attachNative() = 0;
    virtual void detachNative() = 0;
    // The tag of a command entry or a menu; 0 and nothing for the others.
    virtual int32 getTag() const { return 0; }
    virtual void setTag(int32) {}

    // Unchanged text does nothing; else the title is replaced (cut as above) and pushed.
    void setTitle(const ConstString& text);
    const String& getTitle() const { return title; }
    uint32 getFlags() const { return flags; }
    // Sets the word as it is; nothing is pushed into a shown menu.
    void setFlags(uint32 value) { flags = value; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    // The language-independent identifier ("Edit", "kUndoMenuItem"), compared ignoring case.
    const String& getName() const { return name; }
    void setName(const ConstString& text) { name = text; }
    char16 getMnemonic() const { return mnemonic; }
    void setMnemonic(char16 character);
    int32 getCommandId() const { return commandId; }
    // A second text (a component's class id, for example).
    const String& getSecondText() const { return secondText; }
    void setSecondText(const ConstString& text) { secondText = text; }
    bool isEnabled() const { return hasFlag(kItemEnabled); }
    bool isChecked() const { return hasFlag(kItemChecked); }
    bool isHidden() const { return hasFlag(kItemHidden); }
    bool isVisible() const { return !isHidden(); }
    // Refused with kItemFixedVisibility; the shown form follows.
    void setHidden(bool hide);

    // The entry's own properties (a menu's kOneToOneContextProperty, for example); null until
    // one is set. The tree belongs to the entry; copies of the entry copy it.
    FAttributes* getAttributes() const { return attributes; }
    FAttributes& useAttributes();
    // An integer property; fallback when it is not set.
    int64 getProperty(const char8* key, int64 fallback = 0) const;

    // The menu or menu bar holding the entry (no reference).
    UMenuParent* getParent() const { return parent; }
    void setParent(UMenuParent* holder) { parent = holder; }
    // The parent when it is a menu, else null.
    UMenu* getParentMenu() const;
    // The index in the parent menu; -1 when the parent is no menu.
    int32 getIndexInParent() const;

    // Pushes a change (`IPlatformMenu::Change`) into the shown form when the entry is in it;
    // false only when the shown form refused it.
    bool updateNative(int32 change);

    // Gives the entries mnemonics (the first letter or digit below 128 of each title that no
    // entry before took; in the East Asian languages the upper case of the English title's), as
    // a menu does for its own entries and a menu bar for its menus.
    static void assignMnemonics(UMenuItem* const* entries, int32 count);

    // Answers the plug-in interfaces (IMenuItem, and IMenu and IPopupMenu for a menu;
    // sequencer/ui/imenuinterfaces.h); else as CmObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    UMenuItemInterfaces& getInterfaces() { return interfaces; }

protected:
    UMenuItem(const ConstString& title, uint32 flags, const ConstString& icon);
    // The copy's title, name, mnemonic, flags, parent, icon and properties; a command id of its
    // own.
    UMenuItem(const UMenuItem& other, uint32 flags);
    // Copies the icon (name and bitmap) and the properties of other.
    void takeLookOf(const UMenuItem& other);

    String title;
    String name;
    char16 mnemonic = 0;
    uint32 flags = 0;
    int32 commandId = 0;
    UMenuParent* parent = nullptr;
    String icon;
    FObject* iconImage = nullptr;
    String secondText;
    FAttributes* attributes = nullptr;
    UMenuItemInterfaces interfaces{this};
};

class UCommandMenuItem : public UMenuItem {
public:
    FOBJECT_TYPE(UCommandMenuItem, UMenuItem)

    // With kItemOwnsTarget in flags the entry takes over the caller's reference on target.
    UCommandMenuItem(const ConstString& title = String(), int32 tag = 0, FObject* target = nullptr,
                     const ConstString& icon = String(), uint32 flags = 0);
    ~UCommandMenuItem() override;
    // Shares the target without owning it.
    CmObject* clone() const override;

    // The title "~-~", compared case-sensitively.
    bool isSeparator() const override;
    void setChecked(bool check) override;
    bool setTarget(FObject* object, bool owned = false) override;
    FObject* getTarget() const override { return target; }
    void setKey(const UKeyCode& stroke) override;
    bool getKey(UKeyCode& out) const override;
    // kItemStatic: its own enabled bit. Else false without a target; with one, the target's
    // answer to "MenuCanSelect": 1 enabled, 100 the entry's own state, anything else disabled.
    // An entry of a `GCommand` that is not enabled cannot be chosen (the target is not asked),
    // unless the entry has kItemCommandKeepsState.
    bool canSelect() override;
    // Sends "MenuSelect" to the target; true, also without one.
    bool select() override;
    void attachNative() override {}
    void detachNative() override {}
    int32 getTag() const override { return tag; }
    void setTag(int32 value) override { tag = value; }

private:
    UCommandMenuItem(const UCommandMenuItem& other);

    FObject* target = nullptr;
    int32 tag = 0;
    UKeyCode key;
};

class UMenu : public UMenuItem, public UMenuParent {
public:
    FOBJECT_TYPE(UMenu, UMenuItem)

    // The popup's defaultTag for "no default entry".
    static constexpr int32 kNoDefaultTag = static_cast<int32>(0xFA0A1F01);
    // A menu of a menu bar with this property (not 0) goes into a context menu as one filtered
    // copy of itself (`addInterpretableMenuItems`).
    static constexpr const char8* kOneToOneContextProperty = "one2oneContext";
    // `copy` and `collectTitles`: only entries that can be selected; an empty copy gives null
    // (and, collecting, a submenu's entries come before its title).
    enum CopyFlags : int32 { kCopySelectable = 0x1, kCopyDropEmpty = 0x2 };
    // Decides which plain entries `copy` and `collectTitles` take.
    using ItemFilter = bool (*)(UMenuItem* item, void* context);

    explicit UMenu(const ConstString& title = String(), uint32 flags = 0, const ConstString& icon = String());
    ~UMenu() override;
    // The same entries (with references of its own; they keep their parent), tag and properties,
    // and no shown form.
    CmObject* clone() const override;

    UMenu* getSubMenu() override { return this; }
    using UMenuItem::getSubMenu;
    // Refreshes the entries' enabled states from their targets (unless the menu or one above it
    // is static); a menu in a menu is enabled while it has entries. kMenuBarDisabled: false and
    // nothing refreshed.
    bool canSelect() override;
    void attachNative() override;
    void detachNative() override;
    // The menu's own tag (the macro menu's, for example), found by findItemByTag of the menu
    // holding it; 0 by default.
    int32 getTag() const override { return tag; }
    void setTag(int32 value) override { tag = value; }

    // Hands the entry over with the caller's reference; a negative index appends. Answers item.
    UMenuItem* insertItem(UMenuItem* item, int32 index = -1);
    UMenuItem* addItem(UMenuItem* item) { return insertItem(item, -1); }
    // A new command entry, appended or at the index; a null title makes nothing (null).
    UMenuItem* addItem(const ConstString& title, int32 tag, FObject* target,
                       const ConstString& icon = String(), uint32 flags = 0);
    UMenuItem* insertItem(int32 index, const ConstString& title, int32 tag, FObject* target,
                          const ConstString& icon = String(), uint32 flags = 0);
    // One command entry without target, tag 0, per title, up to a null entry.
    void addItems(const char16* const titles[]);
    // An entry for the command (registered when missing): the command is its target, its title
    // the command's when none is given, and its key the last one bound to the command. An entry of
    // a command that cannot be disabled (`GCommand::canBeDisabled`) is made enabled and does not
    // follow its command's state (kItemCommandKeepsState); any other is made disabled while its
    // command is not enabled. Null when the command cannot be registered.
    UMenuItem* insertCommandItem(const char8* category, const char8* name, const char16* title,
                                 int32 index = -1, int32 tag = 0, const ConstString& icon = String());
    // Takes the entry out of the shown form, out of the list, and releases it; true.
    bool removeItem(UMenuItem* item);
    bool removeItemAt(int32 index);
    void removeAllItems();

    int32 countItems() const { return static_cast<int32>(items.size()); }
    // With visibleOnly the index counts shown entries only. Null out of range.
    UMenuItem* getItem(int32 index, bool visibleOnly = false) const;
    // -1 when the menu does not hold it.
    int32 indexOf(const UMenuItem* item) const;
    // The first own entry with the tag that is no separator; then each submenu in order.
    UMenuItem* findItemByTag(int32 tag) const;
    // The first own entry with exactly that title; no recursion.
    UMenuItem* findItemByTitle(const ConstString& title) const;
    // The first own entry with that name, ignoring case; no recursion.
    UMenuItem* findItemByName(const char8* name) const;
    // Depth first, an entry before its submenu's entries.
    UMenuItem* findItemByCommandId(int32 id) const;
    // The first submenu with that title.
    UMenu* findSubMenu(const ConstString& title) const;
    // The own entries plus every submenu's.
    int32 countAllItems() const;

    // Leaf numbering, the choices of an option menu and the answer of `popup`: a leaf is an
    // entry that is no submenu (separators count), numbered depth first through the submenus.
    int32 countLeaves() const;
    UMenuItem* getLeaf(int32 index) const;
    int32 getLeafIndex(const UMenuItem* item) const;
    // The menu an entry stands for, or null.
    static UMenu* subMenuOf(UMenuItem* item) { return item ? item->getSubMenu() : nullptr; }

    // Shows the menu at a screen point and answers the chosen entry's leaf index, -1 for none.
    // checkIndex (not -1) checks that entry first; the entry with defaultTag (and the submenus
    // leading to it) is shown as default. The chosen entry's tag goes to outTag; with outItem
    // the entry is handed out (no reference, not selected), otherwise it is selected.
    int32 popup(const UPoint& where, int32 checkIndex = -1, int32* outTag = nullptr,
                int32 defaultTag = kNoDefaultTag, UMenuItem** outItem = nullptr, UView* view = nullptr);

    // The clean-up: no menu starts or ends with a separator, no two separators follow each
    // other, submenus without a shown entry are hidden; entries hidden by the program stay so.
    // False for a menu with kMenuNoTidy.
    bool tidy();
    void assignMnemonics();
    // A copy of the shown entries (plain entries as new command entries sharing the target, with
    // their icons, check marks and shortcut keys) with menuFlags as its flags and the menus' tags and
    // properties; see CopyFlags. filter null takes every entry.
    UMenu* copy(uint32 menuFlags, int32 copyFlags = 0, ItemFilter filter = nullptr, void* context = nullptr);
    // Appends the titles of the entries copy would take; whether the list grew.
    bool collectTitles(std::vector<String>& list, int32 copyFlags = 0, ItemFilter filter = nullptr,
                       void* context = nullptr);

    // The entries' place in the shown form: the number of entries before it that are in it;
    // -1 when the menu does not hold it.
    int32 getNativePosition(const UMenuItem* item) const;

    IPlatformMenu* getNativeMenu() const override { return nativeMenu; }
    void insertNative(UMenuItem* item) override;
    void removeNative(UMenuItem* item) override;

private:
    std::vector<UMenuItem*> items;
    IPlatformMenu* nativeMenu = nullptr;
    int32 tag = 0;
};
