// The message that collects a context menu from a view and its ancestors, and the attribute that
// carries the shared menu: named here, below the window system, so that the model, the devices
// and the plug-in devices that fill context menus use the same names as the views
// (ui/views/ucontextmenu.h).
#pragma once

#include "sequencer/base/objects/ftypes.h"

inline constexpr const char8* kContextMenuMessage = "ContextMenu";
inline constexpr const char8* kContextMenuKey = "Menu";
