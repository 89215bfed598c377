// Picking a preset from a popup menu at a view: the chosen preset's object, also one inside a
// sub-list, with a reference of the caller's own from pool and folder lists alike.
#include "sequencer/ui/presets/window/presetmenupopup.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeplatformmenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string textOf(CmObject* object) {
    if (!object) return "<none>";
    if (!object->isTypeOf("CmString")) return "<other>";
    return text8(static_cast<CmString*>(object)->getText16());
}

} // namespace

TEST(PresetMenuPopupTest, AnswersTheChosenPresetsObjectForTheCaller) {
    struct Case {
        const char* what;
        std::string choice;
        std::string object;
    };
    // Presets A, B and the sub-list S with C.
    const Case cases[] = {
        {"a top preset", "B", "B"},
        {"a preset of a sub-list", "C", "C"},
        {"dismissed", "", "<none>"},
        {"a sub-menu is no preset", "S", "<none>"},
    };
    for (const Case& c : cases) {
        FakePlatformMenus menus;
        menus.popupChoice = c.choice;
        auto* list = new FPresetList(u"Top");
        for (const char16* name : {u"A", u"B"}) list->addPreset(new CmString(name), name, true, -1);
        list->addSubList(u"S")->addPreset(new CmString(u"C"), u"C", true, -1);
        UView view(URect(FRect(10, 10, 110, 30)), nullptr);
        CmObject* object = popupPresetMenu(&view, list);
        EXPECT_EQ(textOf(object), c.object) << c.what;
        list->release();
        // The caller's reference keeps the object after its list went.
        if (object) {
            EXPECT_EQ(textOf(object), c.object) << c.what;
            object->release();
        }
    }
    FakePlatformMenus menus;
    menus.popupChoice = "A";
    EXPECT_EQ(popupPresetMenu(nullptr, nullptr), nullptr) << "no list";
    auto* empty = new FPresetList(u"Empty");
    EXPECT_EQ(popupPresetMenu(nullptr, empty), nullptr) << "nothing to choose";
    empty->release();
}

TEST(PresetMenuPopupTest, AFolderListsChoiceIsReadFromItsFile) {
    TempFolder temp("presetpopup");
    ASSERT_TRUE(temp.ok());
    auto* list = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
    for (const char16* name : {u"Soft", u"Loud"}) {
        auto* settings = new CmString(name);
        ASSERT_GE(list->addPreset(settings, name, true, -1), 0);
        settings->release();
    }
    FakePlatformMenus menus;
    menus.popupChoice = "Loud";
    CmObject* object = popupPresetMenu(nullptr, list);
    EXPECT_EQ(textOf(object), "Loud");
    if (object) object->release();
    list->release();
}
