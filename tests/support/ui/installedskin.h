// A skin fixture of tests/data/ui/skins/ installed as the program's skin description (in a skin
// manager of its own) for the life of a test, so that code that builds templates by name finds
// its templates; the previous skin manager comes back at the end. Main (test) thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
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

// The demo editor's test skin, relative to tests/data/.
inline constexpr const char* kDemoEditorSkinFile = "ui/skins/demoeditor/skin.xml";

// A skin file of tests/data/ (its path relative to there) loaded by a skin manager of its own, as
// the program loads its skin, for the life of a test; the previous skin manager comes back at the
// end. Main (test) thread.
class LoadedSkinFile {
public:
    explicit LoadedSkinFile(const char* dataPath) : previous(UIWizard::instance()) {
        previous->addRef();
        UIWizard::setInstance(new UIWizard);
        const String path = FNFileSystem::fromNativePath(testDataPath(dataPath).c_str());
        loaded = UIWizard::instance()->loadSkin(FNPath(path.text16(), FPath::kFile));
        UIWizard::instance()->finish();
    }
    ~LoadedSkinFile() { UIWizard::setInstance(previous); }
    LoadedSkinFile(const LoadedSkinFile&) = delete;
    LoadedSkinFile& operator=(const LoadedSkinFile&) = delete;
    UBitmap* bitmap(const char8* name) const {
        return UIWizard::instance()->getDescription()->findBitmap(name, 0);
    }
    bool loaded = false;

private:
    UIWizard* previous;
};
