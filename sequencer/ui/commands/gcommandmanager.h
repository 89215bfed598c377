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
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <string>
#include <vector>

class FAttributes;
class FMessage;
class GCommand;
class GCommandCategory;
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

    // The key text of a command's key bindings, "(" keys joined by ", " ")"; false when it has
    // none.
    bool getKeyText(const char8* category, const char8* name, String& text) const;

    // Key bindings. A stroke matches a binding as `UKeyCode::isEqual` says (letter case ignored).
    // Binds the key to the command unless the key is empty or already bound; true when bound now.
    bool bindKey(const char8* category, const char8* name, const UKeyCode& key);
    // Appends the keys bound to the command, in binding order; false when it has none.
    bool getKeyCommands(const char8* category, const char8* name, std::vector<UKeyCode>& keys) const;
    int32 countKeys(const char8* category, const char8* name) const;
    // The registered command the stroke is bound to, or null.
    GCommand* findCommandForKey(const UKeyCode& key) const;
    // Performs the command bound to the stroke with the stroke's key code: true when a command
    // was performed, false for a bare modifier key and for a stroke bound to no command.
    bool performKey(const UKeyCode& key);
    void removeKeyBindings(const char8* category, const char8* name);
    // Takes the command out of every macro's steps; every path that removes a command calls it
    // before the command goes.
    void removeFromMacros(GCommand* command);
    // Fills the macro menus again.
    void updateMacroMenus();
    // Every menu item bound to the command shows the key as its shortcut.
    void updateMenuShortcut(GCommand* command, const UKeyCode& key);
    // Binds the keys read earlier for the command, which has just been added.
    void takePendingKeys(GCommand* command);
    // Gives the key bindings of (category, name) the new name.
    void renameKeyBindings(const char8* category, const char8* name, const char8* newName);

    // A stroke as the 32-bit key code that performed commands and actions carry (0 for none):
    // the character in the low 16 bits, the virtual key in bits 16..23, the modifiers above.
    static int32 packKey(const UKeyCode& key);
    static UKeyCode unpackKey(int64 code);

    // The key-commands-file switch: while on, restoreKeyCommands reads the user's key bindings
    // from the settings file kKeyCommandsFile (at start-up) and storeKeyCommands writes them
    // there (at exit); while off both do nothing and answer false. Off by default.
    bool isKeyCommandsFileEnabled() const { return keyCommandsFile; }
    void setKeyCommandsFileEnabled(bool state) { keyCommandsFile = state; }
    // Reads the file (root kKeyCommandsRoot) and applies it as restoreKeyCommands(tree) does;
    // false when the switch is off or the file is missing or unreadable.
    bool restoreKeyCommands();
    // Writes every binding; false when the switch is off or the file could not be written.
    bool storeKeyCommands() const;
    // The stored form: the list "Keys" of trees with "Category", "Name" and "Key" (the packed
    // stroke). Restoring replaces the bindings of every registered command the list names (the
    // user's keys win over a default key of another command); commands it does not name keep
    // their keys, rows naming no registered command or an empty key are skipped, and at most
    // kMaxStoredKeys rows are read. False when a row was damaged.
    bool restoreKeyCommands(FAttributes& tree);
    void storeKeyCommands(FAttributes& tree) const;
    static constexpr const char16* kKeyCommandsFile = u"Key Commands";
    static constexpr const char8* kKeyCommandsRoot = "KeyCommands";
    static constexpr int32 kMaxStoredKeys = 4096;

private:
    struct KeyBinding {
        std::string category;
        std::string name;
        UKeyCode key;
    };
    std::vector<KeyBinding> keyBindings; // binding order
    bool keyCommandsFile = false;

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
