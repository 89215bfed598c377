// `PluxContextMenu`: the context menu the host hands a plug-in editor that asks for one (the user
// right-clicked one of its controls). It is a host menu (`UMenu`) that the host has already filled
// with its own entries for that place; the plug-in reads it entry by entry, adds entries of its
// own and pops it up, and may run one of the host's entries by its tag. The menu answers both menu
// interfaces and both target interfaces of the plug-in boundary (ipluxinterfaces.h); its own
// target runs a host entry by tag.
//
// Reading goes through the flattened menu: the command ids of every entry in menu order, a
// submenu's id followed by the ids of its entries and then -1, which reads as a group end. The
// plug-in's first entry is preceded by one separator between the host's entries and its own. Each
// entry the plug-in adds is bound to a `PluxContextMenuTarget`, which calls the plug-in's target
// back with the entry's tag when the user chooses it; a group start opens a submenu that takes the
// following entries until a group end. Entries cannot be removed.
//
// Popping up shows the root menu through the host menu's own popup path at the point, given in
// the view's client coordinates and turned into screen coordinates by the desktop
// (`IDesktopWindows::viewToScreen`; without a desktop the point is taken as it is).
//
// Ownership: the menu holds a reference on its owner (the plug-in's controller device), on the
// view and on each target it made, and owns the root menu. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <vector>

class UMenu;

// The action object of one entry a plug-in added: "MenuSelect" calls the plug-in's target with the
// entry's tag. It holds a target of either kind, with a reference, unless the target is the menu
// that owns the entry (borrowed: a reference would keep the menu alive through its own entry).
class PluxContextMenuTarget : public CmObject {
public:
    CMOBJECT_CLASS(PluxContextMenuTarget, CmObject)

    PluxContextMenuTarget() = default;
    PluxContextMenuTarget(IPluxContextMenuTarget* target, int32 tag, bool borrowed = false);
    PluxContextMenuTarget(IPluxContextMenuTargetEx* target, int32 tag, bool borrowed = false);
    ~PluxContextMenuTarget() override;
    PluxContextMenuTarget(const PluxContextMenuTarget&) = delete;
    PluxContextMenuTarget& operator=(const PluxContextMenuTarget&) = delete;

    // "MenuSelect" runs the target with the tag and is handled (1); other messages are not (0).
    int32 handleMessage(FMessage* message) override;

    // The target of the kind it was given (no reference added), else null.
    IPluxContextMenuTarget* getTarget() const { return target; }
    IPluxContextMenuTargetEx* getTargetEx() const { return targetEx; }
    int32 getTag() const { return tag; }

private:
    IPluxContextMenuTarget* target = nullptr;
    IPluxContextMenuTargetEx* targetEx = nullptr;
    int32 tag = 0;
    bool borrowed = false;
};

class PluxContextMenu : public CmObject,
                        public IPluxContextMenu,
                        public IPluxContextMenuEx,
                        public IPluxContextMenuTarget,
                        public IPluxContextMenuTargetEx {
public:
    FOBJECT_TYPE(PluxContextMenu, CmObject)

    // The entry id of a group end in the flattened menu.
    static constexpr int32 kGroupEndId = -1;

    // References owner and view (either may be null); an empty root menu that takes the
    // plug-in's entries.
    PluxContextMenu(FUnknown* owner, CmObject* view);
    // Releases the root menu, the owner, the view and the targets.
    ~PluxContextMenu() override;
    PluxContextMenu(const PluxContextMenu&) = delete;
    PluxContextMenu& operator=(const PluxContextMenu&) = delete;

    // The four interfaces of the plug-in boundary; else as CmObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // --- both menu interfaces ---

    // The number of entries of the flattened menu.
    int32 getItemCount() override;
    // 1 for an index outside the flattened menu or an entry no longer in the menu. A group end
    // reads with an empty name, tag 0 and flags 0x11; any other entry with its tag, a separator
    // with flags 1 and no name, the others with their title (at most 127 characters), flags 2
    // added when disabled and 0xA when the entry opens a submenu. target (when asked for) is the
    // plug-in's target of an entry it added, else the menu's own. 0.
    tresult getItem(int32 index, Plux::ContextMenuItem& item, IPluxContextMenuTarget** target) override;
    tresult getItem(int32 index, Plux::ContextMenuItem& item, IPluxContextMenuTargetEx** target) override;
    // Adds the plug-in's entry (group start, group end, separator or plain entry bound to target)
    // to the current menu; 1 when there is no current menu (a group end left the root), else 0.
    tresult addItem(const Plux::ContextMenuItem& item, IPluxContextMenuTarget* target) override;
    tresult addItem(const Plux::ContextMenuItem& item, IPluxContextMenuTargetEx* target) override;
    // Not implemented (0x80004001).
    tresult removeItem(const Plux::ContextMenuItem& item, IPluxContextMenuTarget* target) override;
    tresult removeItem(const Plux::ContextMenuItem& item, IPluxContextMenuTargetEx* target) override;
    // 0 when the menu was shown (whether an entry was chosen or not); 1 without view, without
    // entries or when no shown form can be made.
    tresult popup(int32 x, int32 y) override;

    // --- both target interfaces: runs the host entry with the tag ---

    // 0 when an entry with the tag was found in the menu and run, else 1. A call made while an
    // entry runs answers 1: a plug-in entry bound to the menu itself would call it again and again.
    tresult executeMenuItem(int32 tag) override;

    // --- the host's side ---

    // The host menu the host fills before the plug-in sees it (owned by this menu).
    UMenu* getHostMenu() const { return rootMenu; }
    // Builds the flattened menu again from the host menu (after the host filled it).
    void updateItemIds();
    const std::vector<int32>& getItemIds() const { return itemIds; }
    FUnknown* getOwner() const { return owner; }
    CmObject* getView() const { return view; }

private:
    // Fills item from the entry at index; the entry's action object when there is one.
    tresult readItem(int32 index, Plux::ContextMenuItem& item, PluxContextMenuTarget** boundTarget);
    tresult addEntry(const Plux::ContextMenuItem& item, PluxContextMenuTarget* bound);
    void collectIds(UMenu* menu);

    FUnknown* owner = nullptr;
    CmObject* view = nullptr;
    UMenu* rootMenu = nullptr;
    // Where the plug-in's next entry goes: the root menu or an open submenu (not owned).
    UMenu* currentMenu = nullptr;
    std::vector<PluxContextMenuTarget*> targets;
    std::vector<int32> itemIds;
    bool separatorAdded = false;
    bool executing = false;
};
