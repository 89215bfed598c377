// The language-independent identifiers (`UMenuItem::setName`) of the application menus' standard
// items: the framework menu gives them to its File and Edit items, the frame keeps them when it
// binds those items to their commands and adds the Preferences item, and a product's own menus
// give them to the same items, so that a menu path finds an item whatever language it shows.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct MenuItemNames {
    // File
    static constexpr const char8* kNew = "kNewMenuItem";
    static constexpr const char8* kOpen = "kOpenMenuItem";
    static constexpr const char8* kClose = "kCloseMenuItem";
    static constexpr const char8* kSave = "kSaveMenuItem";
    static constexpr const char8* kSaveAs = "kSaveAsMenuItem";
    static constexpr const char8* kRevert = "kRevertMenuItem";
    static constexpr const char8* kPreferences = "preferences item";
    static constexpr const char8* kQuit = "quit item";
    // Edit
    static constexpr const char8* kUndo = "kUndoMenuItem";
    static constexpr const char8* kRedo = "kRedoMenuItem";
    static constexpr const char8* kCut = "kCutMenuItem";
    static constexpr const char8* kCopy = "kCopyMenuItem";
    static constexpr const char8* kPaste = "kPasteMenuItem";
    static constexpr const char8* kDelete = "kDeleteMenuItem";
    static constexpr const char8* kSelectAll = "kSelectAllMenuItem";
    static constexpr const char8* kSelectNone = "kSelectNoneMenuItem";
};
