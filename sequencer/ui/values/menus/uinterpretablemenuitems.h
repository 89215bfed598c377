// The context-menu filter: `addInterpretableMenuItems` puts into a context menu the entries of a
// menu-bar menu whose commands a controller can carry out now, so that a view's context menu
// offers what the menu bar offers for it.
//
// An entry counts when its target is a `GCommand` and the controller answers a "CanInterpret"
// message for an action of the command's category and name with more than 0; separators and
// hidden entries never count. The entries taken are new command entries with the bar entry's
// title, tag, target, icon, key and check mark.
//
// - A menu with the property `UMenu::kOneToOneContextProperty` goes in as one copy of itself
//   holding the entries taken, in its own structure (submenus without any left out).
// - Otherwise the entries taken and what its submenus give (the same rule, one level down) are
//   gathered: one single entry is added directly, titled with the menu's title, " - " and the
//   entry's title; more go into a submenu titled with the menu's title.
// - With separator set, "~-~" comes before the first thing added and separator is cleared.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;
class UMenu;

// Joins a menu's (or a command category's) title and its single entry's title.
inline constexpr const char16* kInterpretableTitleJoin = u" - ";

// The number of entries added (in every submenu added); 0 adds nothing.
int32 addInterpretableMenuItems(UMenu& contextMenu, UMenu& barMenu, CmObject& controller, bool& separator);
