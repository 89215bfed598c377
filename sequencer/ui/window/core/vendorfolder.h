// The maker's folder name, under which the program keeps its per-user and shared folders (the UI
// controller's user data and common files folders, the take journal's state folder). The UI
// controller answers it as its own (`UController::getVendorFolderName`); the layers below the
// window system read it here. Main thread only for `set`.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

class VendorFolder {
public:
    static const String& getName();
    // Null sets the empty name.
    static void setName(const char16* name);
};
