// The column model moved to the window-free values; this name keeps older includes building.
#pragma once

#include "sequencer/ui/values/columns/ucolumnlist.h"
