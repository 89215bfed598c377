// A skin fixture of tests/data/ui/skins/ installed as the program's skin description (in a skin
// manager of its own) for the life of a test, so that code that builds templates by name finds
// its templates; the previous skin manager comes back at the end. Main (test) thread.
#pragma once

#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/support/ui/skinfixtures.h"

#include <gtest/gtest.h>

#include <string>

class InstalledSkin {
public:
    explicit InstalledSkin(const char* fixture) : previous(UIWizard::instance()) {
        previous->addRef();
        // The process takes the new manager's reference, and the old one's back at the end.
        UIWizard::setInstance(new UIWizard);
        const std::string text = readSkinFixture(fixture);
        UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
        EXPECT_TRUE(!text.empty() && reader.parse(nullptr)) << fixture << " reads";
        if (UIDescription* description = reader.takeDescription(true)) {
            UIWizard::instance()->setDescription(description);
            description->release();
        }
    }
    ~InstalledSkin() { UIWizard::setInstance(previous); }
    InstalledSkin(const InstalledSkin&) = delete;
    InstalledSkin& operator=(const InstalledSkin&) = delete;

private:
    UIWizard* previous;
};
