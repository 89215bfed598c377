// Menus made from the component registry and its module list: one item per component of a
// category or per module, so that a user can choose one.
//
// Each returns a new menu or list with one reference for the caller, or null when there is nothing to
// list. The target receives the choice (the item's tag is the index) and is borrowed. Main
// thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FComponentRegistry;
class FModuleManager;
class FObject;
class UMenu;
class UStringListValue;

// Title: the component's name; tag: its index in the category; second text: the class id as
// 32 hexadecimal digits.
UMenu* makeComponentMenu(FComponentRegistry& registry, const char8* category, FObject* target);
// Title: the module's name; tag: its index.
UMenu* makeModuleMenu(FModuleManager& manager, FObject* target);
// The names of the category's components.
UStringListValue* makeComponentNameList(FComponentRegistry& registry, const char8* category);
// firstEntry (when given) and the separator "~-~", then the name of each module.
UStringListValue* makeModuleNameList(FModuleManager& manager, const char16* firstEntry);
