// Menus of the UI: `UMenuItem`, one entry, and `UMenu`, an entry with a list of entries.
//
// An item has a title (longer than 100 characters it is cut to 96 and ends in "..."), a tag, a
// target that receives the choice, an icon name, a flags word, an identifier name, a key stroke
// (its shortcut), a second text (for example a class id), an optional submenu and a command id
// under which a menu reports its choice (unique among the items alive). A menu owns its items and an
// item owns its submenu; the target and the icon are borrowed. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <vector>

class UMenu;

class UMenuItem : public CmObject {
public:
    FOBJECT_TYPE(UMenuItem, CmObject)

    // kColumnBreak: on an item, the item starts a new column; on a menu, the native menu breaks
    // its items into columns by itself. kNoMnemonic: no mnemonic is shown (option menus).
    enum Flags : int32 {
        kDisabled = 1 << 0,
        kChecked = 1 << 1,
        kSeparator = 1 << 2,
        kHidden = 1 << 3,
        kColumnBreak = 1 << 4,
        kNoMnemonic = 1 << 5
    };
    static constexpr int32 kMaxTitleLength = 100;
    // The messages an item sends its target, and their attributes: the item and its tag.
    static constexpr const char8* kSelectMessage = "MenuSelect";
    static constexpr const char8* kCanSelectMessage = "MenuCanSelect";
    static constexpr const char8* kItemAttribute = "MenuItem";
    static constexpr const char8* kTagAttribute = "Tag";
    // The title that makes an item a separator.
    static constexpr const char16* kSeparatorTitle = u"~-~";

    UMenuItem(const ConstString& title = String(), int32 tag = 0, FObject* target = nullptr, int32 flags = 0);
    ~UMenuItem() override;
    UMenuItem(const UMenuItem&) = delete;
    UMenuItem& operator=(const UMenuItem&) = delete;

    void setTitle(const ConstString& text);
    const String& getTitle() const { return title; }
    int32 getTag() const { return tag; }
    void setTag(int32 value) { tag = value; }
    FObject* getTarget() const { return target; }
    void setTarget(FObject* object) { target = object; }
    const String& getIcon() const { return icon; }
    void setIcon(const ConstString& name) { icon = name; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    const String& getName() const { return name; }
    void setName(const ConstString& text) { name = text; }
    // False when the item has no key (neither character nor virtual key), else copies it.
    bool getKey(UKeyCode& out) const;
    void setKey(const UKeyCode& stroke) { key = stroke; }
    int32 getCommandId() const { return commandId; }
    const String& getSecondText() const { return secondText; }
    void setSecondText(const ConstString& text) { secondText = text; }
    UMenu* getSubMenu() const { return subMenu; }
    // Takes the caller's reference.
    void setSubMenu(UMenu* menu);
    bool isVisible() const { return !(flags & kHidden); }
    // The separator flag, or the title "~-~" (how menus read from resources mark a separator).
    bool isSeparator() const;
    bool isEnabled() const { return !(flags & kDisabled); }
    void setEnabled(bool state) { flags = state ? flags & ~kDisabled : flags | kDisabled; }

    // Asks the target "MenuCanSelect" (with "MenuItem" and "Tag"): 1 enabled, 100 keeps the
    // item's own state, anything else disabled; false without a target.
    virtual bool canSelect();
    // Sends "MenuSelect" (with "MenuItem" and "Tag") to the target; true, also without one.
    virtual bool select();

protected:
    String title;
    int32 tag = 0;
    FObject* target = nullptr;
    String icon;
    int32 flags = 0;
    String name;
    UKeyCode key;
    String secondText;
    UMenu* subMenu = nullptr;
    int32 commandId = 0;
};

class UMenu : public UMenuItem {
public:
    FOBJECT_TYPE(UMenu, UMenuItem)

    explicit UMenu(const ConstString& title = String(), int32 tag = 0, const ConstString& icon = String());
    ~UMenu() override;

    // The new item (owned by the menu).
    UMenuItem* addItem(const ConstString& title, int32 tag, FObject* target,
                       const ConstString& icon = String(), int32 flags = 0);
    // Takes the caller's reference; index -1 appends.
    bool insertItem(UMenuItem* item, int32 index = -1);
    UMenuItem* findItemByTag(int32 tag) const;
    // The submenu of the first item whose submenu has that title.
    UMenu* findSubMenu(const ConstString& title) const;
    int32 countItems() const { return static_cast<int32>(items.size()); }
    // With visibleOnly the index counts visible items only.
    UMenuItem* getItem(int32 index, bool visibleOnly = false) const;
    // The item's index among all items; -1 when the menu does not hold it.
    int32 indexOfItem(const UMenuItem* item) const;
    bool removeItem(UMenuItem* item);
    bool removeItemAt(int32 index);
    void removeAllItems();

    // Leaf numbering, the choices of an option menu: a leaf is an entry that is not a submenu
    // (separators count), numbered depth first through the submenus.
    int32 countLeaves() const;
    // Null when out of range.
    UMenuItem* getLeaf(int32 index) const;
    // -1 when the item is no leaf of this menu.
    int32 getLeafIndex(const UMenuItem* item) const;
    // The submenu an entry stands for: its own submenu, or the entry itself when it is a menu.
    static UMenu* subMenuOf(UMenuItem* item);

    // Refreshes the entries' enabled states: an entry that can be selected is enabled, any other
    // entry that is no submenu is disabled; the menu is enabled while it has entries. Answers
    // whether the menu is enabled.
    bool canSelect() override;

private:
    std::vector<UMenuItem*> items;
};
