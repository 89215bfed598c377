// `GCommandManager`: the one registry of all commands of the process. Subsystems register their
// commands at start-up from static tables (`GCommandRow`) or one by one when a menu item is built;
// the manager files them by category, and by group where a row names one, and hands performed
// commands to the dispatcher.
//
// There is one manager, made on first use and kept for the life of the process: its `addRef` and
// `release` count nothing. Copies made by `clone` are ordinary counted objects. Main thread only.
// A performed command travels as a `GAction` in an "Interpret" (or "CanInterpret") message, which
// `GAction::send` hands to the manager's dispatcher part: the windows are asked first (through
// `ICommandWindows`, which the window side installs), then the command targets (the manager
// itself first), last the application object. Table rows and registrations bind default keys: a
// key stroke is bound to at most one command, the first that asked for it, and a command may have
// several keys.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/commands/iplugcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <string>
#include <vector>

class CmArchive;
class FAttributes;
class FMessage;
class GCommand;
class GCommandCategory;
class GKeyCommand;
class GMacroCommand;
class UMenu;
class String;

// One row of a static command table.
struct GCommandRow {
    const char8* category;
    const char8* name;
    int8 keyCharacter;  // widened with its sign to the key's 16-bit character
    uint8 virtualKey;   // in the key-code numbering
    uint8 modifiers;    // 1 Shift, 2 Alt, 4 Ctrl, 8 Meta
    const char8* title; // English, translated on registration; null for the translated name
    const char8* group; // null when none
};

class GCommandManager : public CmObject {
public:
    CMOBJECT_CLASS(GCommandManager, CmObject)

    enum Flags : int32 {
        kUseDefaultsHooks = 1, // the settings file is read and written through the defaults hooks
        kLocked = 2,           // no command, category or key binding may be added
        kMacrosEnabled = 4,
    };

    // The message a command performed during the UI idle step is posted as, holding its action
    // under GAction::kActionAttribute; the manager sends the action when it is delivered.
    static constexpr const char8* kPerformActionMessage = "PerformAction";
    // The probe interpretForEditor asks the targets with before one of them gets the message.
    static constexpr const char8* kEditorCanInterpretMessage = "EditorCanInterpret";
    // The action (of any category) the manager answers itself: the next alternate key set.
    static constexpr const char8* kToggleAlternateKeyCommandsName = "Toggle Alternate Key Commands";
    // The category of the macros.
    static constexpr const char8* kMacroCategory = "Macro";
    // The window types and the application kind the dispatch order names.
    enum WindowType : int32 { kDocumentWindow = 0, kFloatingWindow = 1, kPopupWindow = 3, kChildWindow = 7 };
    static constexpr int32 kActiveWindowApplicationKind = 3;

    // A test seam: when installed, a performed (execute) or probed command is handed to it after
    // the last-command, enabled and observer steps and before any action is built; answers > 0
    // for handled, 0 for not handled, -1 for refused.
    using DispatchHook = int32 (*)(GCommand& command, int32 keyCode, bool execute);
    static void setDispatchHook(DispatchHook hook);
    static DispatchHook getDispatchHook();

    // Loads the next alternate key-command set for "Toggle Alternate Key Commands"; true when a
    // set was found. The key-command editor installs it; without one the action is refused.
    using AlternateSetLoader = bool (*)();
    static void setAlternateSetLoader(AlternateSetLoader loader);
    static AlternateSetLoader getAlternateSetLoader();

    GCommandManager();
    GCommandManager(const GCommandManager& other);
    ~GCommandManager() override;

    // The process-wide manager.
    static GCommandManager* instance();

    // The process-wide manager counts nothing; any other one counts as every object does.
    uint32 addRef() override;
    uint32 release() override;
    // Copies the categories, groups (with their commands), the other targets and the flags.
    CmObject* clone() const override { return new GCommandManager(*this); }

    // --- registry ---

    // Registers a static table; nothing happens when locked or count <= 0. Rows without category
    // or name are skipped. Each row makes its command when missing and binds the row's key to it
    // unless that key is already bound, so a repeated row gives a command a further default key.
    void registerCommands(const GCommandRow* rows, int32 count);
    // The existing command, else a new one as `addCommand` answers; null for a null or empty
    // category or name, and for a new command while locked. A given key is bound to the command
    // unless it is already bound.
    GCommand* registerCommand(const char8* category, const char8* name, const char16* title = nullptr,
                              const UKeyCode* key = nullptr, const char8* group = nullptr);
    // Files the command under its category (made when missing), taking over the caller's reference;
    // while locked the command is released and null answered.
    GCommand* addCommand(GCommand* command);
    // Appends a new category without looking for one of the same name; false while locked.
    bool addCategory(const char8* name);
    // The first category of that name in list (null: the categories), or null.
    GCommandCategory* findCategory(const char8* name, const CmLinkedList* list = nullptr) const;
    GCommand* findCommand(const char8* category, const char8* name) const;
    // The real category of the command listed under group with that name.
    bool findGroupCommand(const char8* group, const char8* name, String& category) const;
    // By category, else by group.
    GCommand* resolveCommand(const char8* categoryOrGroup, const char8* name) const;
    void removeCommand(const char8* category, const char8* name);
    // Removes the category with its commands; answers false.
    bool removeCategory(const char8* name);
    void removeAllCommands();
    // Gives the command the new name and title, renames its key bindings and puts its last key on
    // its menu items.
    void renameCommand(const char8* category, const char8* name, const char16* newName);

    // --- dispatch ---

    // The dispatcher `GAction::send` calls: the modal window (whose answer ends the walk), the
    // popup then the floating window, the active (or child) window when the application kind is
    // 3 else the document window, the command targets, last the application object; the first
    // non-zero answer wins.
    int32 dispatch(FMessage* message);
    // The command targets in registration order (the manager first); the first non-zero answer.
    int32 sendToTargets(FMessage* message);
    // Offers a "CanInterpret" or "Interpret" message to the first target that claims its action
    // with "EditorCanInterpret"; whether that target's answer is > 0. The first argument is not
    // read.
    bool interpretForEditor(int32 unused, FMessage* message);
    // "Interpret"/"CanInterpret" of "Toggle Alternate Key Commands" and "PerformAction".
    int32 handleMessage(FMessage* message) override;
    // The dispatcher part the manager installs for `GAction::send`.
    CmObject* getDispatcher() { return &dispatcher; }

    // Command targets answer "Interpret" and "CanInterpret" messages carrying a `GAction` under
    // "Action". The manager holds no reference; a target removes itself before it goes away.
    // Adding a target twice changes nothing.
    void addCommandTarget(CmObject* target);
    void removeCommandTarget(CmObject* target);

    // --- flags ---

    // The registration lock: while on, registerCommands ignores every table and no new command,
    // category or key binding is added.
    bool isLocked() const { return (flags & kLocked) != 0; }
    void setLocked(bool state);
    bool areMacrosEnabled() const { return (flags & kMacrosEnabled) != 0; }
    void setMacrosEnabled(bool state);

    CmLinkedList targets;    // of CmObject, no references, registration order, the manager first
    CmLinkedList categories; // of GCommandCategory, owning, in creation order
    CmLinkedList groups;     // of GCommandCategory, owning: copies of the commands of each group
    int32 flags = kUseDefaultsHooks;

    // --- key commands, macros, the key file ---
    // (kept together: the key, macro and key-file members live in this block)

    // Key bindings. `keyCommands` holds one entry per bound key, sorted by command and, within a
    // command, in binding order; a packed key occurs at most once. A stroke matches an entry when
    // both normalized keys pack to the same value (GKeyCommand::packKey).
    // Binds the key to the command; true when bound now or when the key is empty, false while
    // locked or when the key is bound already (to this or another command). The command need not
    // exist.
    bool bindKey(const char8* category, const char8* name, const UKeyCode& key);
    // The first entry (array order) holding the key, or null.
    GKeyCommand* findKeyCommand(const UKeyCode& key) const;
    // Removes the entry holding the key; false when none.
    bool unbindKey(const UKeyCode& key);
    // Removes every entry of the command; false when it had none.
    bool unbindKeys(const char8* category, const char8* name);
    // Appends the command's entries to list (not owning) in array order; false when none.
    bool findKeys(const char8* category, const char8* name, CmLinkedList& list) const;
    // With a name, whether the command has an entry; without, whether any entry has the category.
    bool hasKeys(const char8* category, const char8* name = nullptr) const;
    // The command's most recently bound key; false (and key untouched) when it has none.
    bool getLastKey(const char8* category, const char8* name, UKeyCode& key) const;
    // The same key as menu items show it (a lower-case character upper-cased); false when none.
    bool getShownKey(const char8* category, const char8* name, UKeyCode& key) const;
    // Removes all entries and all pending keys; true.
    bool clearKeys();
    // Back to the default keys: every category, command and default key in order; a default key
    // an earlier command took stays with it. True.
    bool resetKeys();
    // "(" the keys' localized texts joined by ", " ")" in array order; false (text unchanged)
    // when the command has no entry.
    bool getKeyText(const char8* category, const char8* name, String& text) const;
    // Appends the command's pending entries to list (not owning); false when none.
    bool takePendingKeys(const char8* category, const char8* name, CmLinkedList& list) const;
    // Binds the command's pending keys (taking each from the command that holds it) and forgets
    // them; addCommand calls it for every command it files.
    void applyPendingKeys(const char8* category, const char8* name);
    // The key routing's last stop: whether the key was consumed. Shift, Ctrl or Alt alone never
    // are; an unbound key is not; a key whose command is gone is consumed without effect; a
    // command answering 0 consumes the key only with Alt held.
    bool handleKey(const UKeyCode& key);
    // Takes the command out of every macro's steps; every path that removes a command calls it
    // before the command goes.
    void removeFromMacros(GCommand* command);
    // Gives the key bindings of (category, name) the new name.
    void renameKeyBindings(const char8* category, const char8* name, const char8* newName);

    // Menu shortcuts. The window side installs the collector of the menus of every menu bar (the
    // application's and each window's); without one there are no menus to update.
    using MenuCollector = void (*)(CmLinkedList& menus);
    static void setMenuCollector(MenuCollector collector);
    // Every item (in submenus too) whose command object is command shows key (upper case).
    void updateMenuShortcut(GCommand* command, const UKeyCode& key);
    // Every item of a command shows the command's last bound key, or no shortcut.
    void updateMenuShortcuts();

    // Macros, filed under kMacroCategory while macros are on (flag kMacrosEnabled, off by
    // default).
    // Null while locked, with macros off, or when the macro exists.
    GMacroCommand* addMacro(const char8* name, const char16* title);
    // Null with macros off; otherwise a new "Macros" menu (tag kMacroMenuTag) kept in macroMenus
    // and filled. The caller holds the menu; removeMacroMenu forgets it.
    UMenu* createMacroMenu();
    bool removeMacroMenu(UMenu* menu);
    // Refills every menu of macroMenus (fillMacroMenu: emptied with macros off), whenever macros
    // come or go.
    void updateMacroMenus();
    void fillMacroMenu(UMenu* menu);
    static constexpr int32 kMacroMenuTag = 1028;

    // The "Key Commands" settings file (root kKeyCommandsRoot). Its attribute content:
    // "Categories" (items with "Name" and "Commands", items with "Name" and "Key": one key a wide
    // string, two or more a string list, none absent) and, with macros on, "Macros" (items with
    // "Name" and "Commands", items with "Category" and "Name"). Commands of a group are written
    // under the group's name.
    bool storeAttributes(FAttributes& attributes) override;
    // One command's item of "Commands": "Name" and its keys in binding order ("Key": one a wide
    // string, two or more a string list, none absent); false for a command without a name.
    bool storeCommandKeys(const GCommand& command, FAttributes& item) const;
    // With macros on, "Macros": one item per macro with a name (only: just those listed), each
    // with its steps' "Category" (the step's group when it has one) and "Name".
    void storeMacros(FAttributes& attributes, const std::vector<GCommand*>* only = nullptr) const;
    // Always true. Macros (when on) first, then the keys of each listed command; a command
    // listed without "Key" ends with no keys, one not listed keeps its keys, one not registered
    // keeps its keys pending when nothing was pending before. At most kMaxStoredEntries items of
    // each list are read.
    bool restoreAttributes(FAttributes& attributes) override;
    // The legacy binary form ("Key Commands.bin"): a count, then GKeyCommand records. Reading
    // stops at the first record that does not read, keeps the records read before it, shows
    // kReadFailedAlert and answers false.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The after-load hook of the defaults: with kUseDefaultsHooks, reads the settings file, else
    // imports the legacy file once. The legacy file is never deleted; the next save writes the
    // settings file, which is read first from then on.
    void loadKeyCommandsFile();
    // Writes the settings file whatever kUseDefaultsHooks says (the previous one stays as
    // "Key Commands_old"); false when nothing was written.
    bool saveKeyCommandsFile();
    // The hooks' switch, kUseDefaultsHooks.
    bool usesDefaultsHooks() const { return (flags & kUseDefaultsHooks) != 0; }
    void setUsesDefaultsHooks(bool state);
    static constexpr const char16* kKeyCommandsFile = u"Key Commands";
    static constexpr const char8* kKeyCommandsRoot = "KeyCommands";
    static constexpr const char16* kLegacyKeyCommandsFile = u"Key Commands.bin";
    static constexpr const char16* kReadFailedAlert = u"Could not read keycommands";
    // The members of the attribute content.
    static constexpr const char8* kCategoriesMember = "Categories";
    static constexpr const char8* kCommandsMember = "Commands";
    static constexpr const char8* kNameMember = "Name";
    static constexpr const char8* kKeyMember = "Key";
    static constexpr const char8* kMacrosMember = "Macros";
    static constexpr const char8* kCategoryMember = "Category";
    static constexpr int32 kMaxStoredEntries = 65536;

    // The plug-in face (both IPlugCommandManager ids); queryInterface answers it.
    tresult queryInterface(const TUID& iid, void** obj) override;
    IPlugCommandManager* getPlugInterface();

    CmOrderedArray keyCommands{0, 10}; // of GKeyCommand, owning, sorted by command
    CmLinkedList pendingKeys;          // of GKeyCommand, owning: keys of commands not registered yet
    CmLinkedList macroMenus;           // of UMenu, no references

private:
    GPlugCommandManager plugInterface{*this};
    // The constructors' part for the lists above: their ownership, and other's entries copied.
    void initKeyLists(const GCommandManager* other);
    // Inserts entry into keyCommands (no lock check), first removing the entry holding its key.
    void insertKeyCommand(GKeyCommand* entry);
    void restoreMacros(FAttributes& attributes);

    // --- end of the key commands, macros and key file ---

    // The part `GAction::send` calls: its handleMessage is the manager's dispatch.
    class Dispatcher : public CmObject {
    public:
        explicit Dispatcher(GCommandManager& owner) : owner(owner) {}
        int32 handleMessage(FMessage* message) override { return owner.dispatch(message); }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }

    private:
        GCommandManager& owner;
    };

    Dispatcher dispatcher{*this};
    // Every command of the category leaves the macros, then the category's list releases it.
    void removeCategoryCommands(GCommandCategory* category);
    GCommand* registerOne(const char8* category, const char8* name, const char16* title, const UKeyCode* key,
                          const char8* group);
    GCommand* makeCommand(const char8* category, const char8* name, const char16* title, const UKeyCode* key,
                          const char8* group);
    void addToGroup(const char8* category, const char8* name, const char16* title, const UKeyCode* key,
                    const char8* group);
};
