// The program's skin as the build staged it (resources/Skins/skin/ beside MarrickLive), loaded
// into the process's skin loader with the live view classes registered: what tests and
// benchmarks build the live templates from. Links seq_test_support_skin. Main thread.
#pragma once

#include "sequencer/app/live/skin/liveskin.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/support/stagedskin.h"

#include <string>

namespace programskin {

// False with the loader's error text and context in error.
inline bool load(std::string* error = nullptr) {
    LiveSkin::registerViewClasses();
    UIWizard* wizard = UIWizard::instance();
    wizard->prepare();
    const FNPath pack(FNFileSystem::fromNativePath(stagedSkinFile().c_str()).text16(), FPath::kFile);
    if (!wizard->loadSkin(pack)) {
        if (error) {
            *error = String(wizard->getErrorText()).text8();
            *error += " ";
            *error += String(wizard->getContextText()).text8();
        }
        return false;
    }
    wizard->apply();
    wizard->finish();
    return true;
}

} // namespace programskin
