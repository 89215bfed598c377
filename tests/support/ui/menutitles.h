// The titles of a menu's entries, one level, in order (separators as their title "~-~"), for test
// checks of the menus the program builds. Main thread.
#pragma once

#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/text.h"

#include <string>
#include <vector>

inline std::vector<std::string> menuTitles(const UMenu& menu) {
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu.countItems(); ++i) titles.push_back(utf8(menu.getItem(i)->getTitle()));
    return titles;
}
