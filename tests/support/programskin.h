// `loadProgramSkin`: the skin.xml at a native path loaded into a new `UIWizard` that becomes the
// program's skin, and finished. False with the loader's error text in error when it does not load.
// For the demo programs the window cases start, on their main thread.
#pragma once

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <string>

inline bool loadProgramSkin(const char* nativePath, std::string& error) {
    auto* wizard = new UIWizard;
    UIWizard::setInstance(wizard);
    const String path = FNFileSystem::fromNativePath(nativePath);
    if (!wizard->loadSkin(FNPath(path.text16(), FPath::kFile))) {
        error = wizard->getErrorText().text8();
        return false;
    }
    wizard->finish();
    return true;
}
