// `GCommand`: a named operation of the program that a menu, a key, a button or a plug-in invokes
// ("File"/"Save", "Edit"/"Copy"). It is identified by its category and name and carries the
// translated title that menus and the edit history show. A command does not know how to carry
// itself out: performing it hands its category and name to the command manager's dispatcher.
//
// Commands live in their category's list inside the command manager, which keeps them for the life
// of the program; values bound to a command refer to it without a reference. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <vector>

class GCommand : public CmObject {
public:
    CMOBJECT_CLASS(GCommand, CmObject)

    enum Flags : int32 {
        kEnabled = 1,
        kMayBeDisabled = 2,
        // Kept out of the menus that offer the standard File and Edit commands.
        kHiddenCommand = 4,
    };
    // The categories of the standard File and Edit commands and of the project's commands, which
    // layers below the application ask for too, and the File command that opens the list of key
    // commands.
    static constexpr const char8* kFileCategory = "File";
    static constexpr const char8* kEditCategory = "Edit";
    static constexpr const char8* kProjectCategory = "Project";
    static constexpr const char8* kKeyCommandsName = "Key Commands";
    // The names of the standard File and Edit commands, which the frame registers and answers and
    // the product's menus and key table bind.
    static constexpr const char8* kNewName = "New";
    static constexpr const char8* kOpenName = "Open";
    static constexpr const char8* kCloseName = "Close";
    static constexpr const char8* kSaveName = "Save";
    static constexpr const char8* kSaveNewVersionName = "Save New Version";
    static constexpr const char8* kSaveAsName = "Save As";
    static constexpr const char8* kRevertName = "Revert";
    static constexpr const char8* kQuitName = "Quit";
    static constexpr const char8* kPreferencesName = "Preferences";
    static constexpr const char8* kUndoName = "Undo";
    static constexpr const char8* kRedoName = "Redo";
    static constexpr const char8* kHistoryName = "History";
    static constexpr const char8* kCutName = "Cut";
    static constexpr const char8* kCopyName = "Copy";
    static constexpr const char8* kPasteName = "Paste";
    static constexpr const char8* kDeleteName = "Delete";
    static constexpr const char8* kSelectAllName = "Select All";
    static constexpr const char8* kSelectNoneName = "Select None";

    // An empty command (the registered creator's).
    GCommand();
    // Without a title (null or empty) the title is the name translated. A key that is not empty
    // becomes the first default key; the command manager binds keys
    // (`GCommandManager::registerCommand`).
    GCommand(const char8* category, const char8* name, const char16* title = nullptr,
             const UKeyCode* key = nullptr, const char8* group = nullptr);
    GCommand(const GCommand& other);

    // > 0 when interpreted, 0 when nobody interpreted it, -1 when the command is disabled or the
    // party that took it refused it.
    virtual int32 perform(int32 keyCode);
    // Whether performing it now would be interpreted; context may be null.
    virtual bool canPerform(FMessage* context);
    // False for commands without kMayBeDisabled and for the standard File and Edit commands that
    // menus always offer.
    virtual bool canBeDisabled();

    // By name, case-sensitive; only commands are compared.
    int32 compare(const CmObject* other) const override;
    // A value that reports a change while its integer is not 0 performs the command.
    void notify(CmObject* sender, int32 message) override;
    // "MenuSelect" performs with the integer "Key" and answers 1; "MenuCanSelect" answers 1 when the
    // command can be performed, else -1; anything else 0.
    int32 handleMessage(FMessage* message) override;
    CmObject* clone() const override { return new GCommand(*this); }

    bool isEnabled() const { return (flags & kEnabled) != 0; }
    // One of the standard File and Edit commands that menus always offer.
    bool isStandardCommand() const;
    bool isVisible() const { return (flags & kHiddenCommand) == 0; }
    // The enabled bit is cleared only when asked to and the command can be disabled.
    void setEnabled(bool enable);
    // Copies category, name, title, group, the default keys and flags.
    void assign(const GCommand& other);
    // The default keys: their count, one by index (an empty key out of range), appending one
    // (an empty key is ignored) and removing the first equal to key by `UKeyCode::isEqual`.
    int32 getKeyCount() const { return static_cast<int32>(defaultKeys.size()); }
    UKeyCode getKey(int32 index) const;
    void addDefaultKey(const UKeyCode& key);
    bool removeDefaultKey(const UKeyCode& key);

    const String& getCategory() const { return category; }
    const String& getName() const { return name; }
    const String& getTitle() const { return title; }
    const String& getGroup() const { return group; }

    // The last command performed, outside the category "File" and the commands named
    // "Key Commands": the key command editor selects it and plug-ins read it.
    static GCommand& lastCommand();

    String category; // narrow
    String name;     // narrow
    String title;    // wide
    String group;    // narrow, empty when none
    std::vector<UKeyCode> defaultKeys;
    int32 flags = kEnabled | kMayBeDisabled;
};
