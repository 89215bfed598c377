// Context menus of views. A view's context menu is not defined in one place: the message
// "ContextMenu" goes to the view and then to each of its ancestors in turn, each adding its
// entries to one shared menu ("Menu"), with a separator "~-~" between the contributions of
// successive views. Before each view the message gets "Where" (the point in that view's
// coordinates) and "View" (the view); "BaseView" and "Window" name the view the menu was asked for
// and its window. A view answering 1 ends the collection (the menu is complete), -1 discards the
// menu, anything else passes it on to the parent.
//
// `showContextMenu` builds the menu and pops it up at the mouse or at the view; a chosen entry
// sends its menu message (`UMenuItem::kSelectMessage`, with the entry's "Tag") to its target.
// In a Japanese, Chinese or Korean user interface the menu shows no mnemonics
// (`UMenuItem::kItemNoMnemonic`). Every request is also recorded (for tests and diagnostics).
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"

#include <vector>

class UMenu;
class UPoint;
class UView;

// The message and its attributes.
// "ContextMenu" and "Menu": kContextMenuMessage and kContextMenuKey (contextmenumessage.h).
inline constexpr const char8* kContextBaseViewKey = "BaseView";
inline constexpr const char8* kContextWindowKey = "Window";
inline constexpr const char8* kContextWhereKey = "Where";
inline constexpr const char8* kContextViewKey = "View";
// What a view's handler answers to end the collection or to discard the menu.
inline constexpr int32 kContextMenuComplete = 1;
inline constexpr int32 kContextMenuCancel = -1;

// The menu the view and its ancestors build (one reference for the caller), or null without a
// view or when a view discarded it. screenPoint null: the view's client origin. handled (when
// given) becomes true when a view answered 1. Submenus without entries are disabled.
UMenu* buildContextMenu(UView* view, const UPoint* screenPoint, bool* handled);
// Builds the menu and pops it up at the mouse (atMouse; the view's window is brought to the front
// when it is not the active one) or at the view's client origin. True when a menu popped up or
// a view answered 1.
bool showContextMenu(UView* view, bool atMouse);
// Pops up a menu already built at the mouse for the view; false when it has no entries.
bool popupContextMenu(UMenu* menu, UView* view);

struct ContextMenuRequest {
    UView* view;
    bool atMouse;
};
// The requests since the last clear, oldest first; the views are not referenced.
const std::vector<ContextMenuRequest>& getContextMenuRequests();
void clearContextMenuRequests();
