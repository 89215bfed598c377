// A skin given as text installed as the program's skin (the global skin manager's description),
// for harnesses and seed writers whose objects build themselves from skin resources or templates.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <cstring>

// Reads the skin and makes it the program's skin; a skin that does not read leaves the present one.
inline void installFuzzSkin(const char8* text) {
    UpdateHandler::instance(true);
    UIDescriptionReader reader(text, static_cast<int32>(std::strlen(text)));
    if (!reader.parse(nullptr)) return;
    if (UIDescription* description = reader.takeDescription(true)) {
        UIWizard::instance()->setDescription(description);
        description->release();
    }
}
