// The view builder's shared steps: value names ("a/b/c" paths, the controller, "pref:"
// names), colour names, single-child templates and modal dialogs under the dialog scheme.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewbuilder.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

UIntValue* intValue(int32 value) {
    auto* made = new UIntValue(0, 100);
    made->setValue(value);
    return made;
}

// The number of the published value the name stands for; -1 for none.
int32 valueOf(UIWizard& wizard, const char8* name, IController* controller) {
    FUnknown* found = wizard.getValue(name, controller);
    if (!found) return -1;
    const int32 number = static_cast<UValue*>(static_cast<FObject*>(found))->getValue();
    found->release();
    return number;
}

} // namespace

TEST(UIWizardValueNames, slashPathsWalkChildControllersThenTheWholeNameIsAsked) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    SkinTestController* mixer = controller->addChild("mixer");
    mixer->addChild("strip")->publish("volume", intValue(7));
    mixer->publish("volume", intValue(5));
    controller->publish("volume", intValue(3));
    // A value published under a name with slashes is found when the path does not resolve.
    controller->publish("gone/strip/volume", intValue(9));
    controller->publish("track2", intValue(2));

    struct Case {
        const char8* name;
        int32 value; // -1: nothing
    };
    const Case cases[] = {
        {"volume", 3},
        {"mixer/volume", 5},
        {"mixer/strip/volume", 7},
        {" mixer / strip / volume ", 7},
        {"gone/strip/volume", 9},
        {"mixer/gone/volume", -1},
        {"mixer/strip/gone", -1},
        {"", -1},
        {"track$i", 2},
    };
    wizard->pushVariable(new UIWizardVariable("$i", 2));
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(*wizard, c.name, controller->getController()), c.value) << c.name;
    EXPECT_EQ(valueOf(*wizard, "volume", nullptr), -1) << "no controller, no preference";
}

TEST(UIWizardValueNames, prefNamesReachPreferenceValuesByPageAndName) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    EXPECT_EQ(wizard->getValue("pref:Record:Audio:PreRoll", nullptr), nullptr) << "no preference manager";
    auto manager = SharedPtr<GPreferenceManager>::adopt(new GPreferenceManager);
    auto* preRoll = new GPreferenceValue(GPreferenceValue::kInteger, u"Pre-Roll", nullptr, 0, intValue(4));
    ASSERT_TRUE(manager->addPreference(preRoll, u"Record/Audio", "PreRoll", 0));
    struct Case {
        const char8* name;
        int32 value;
    };
    const Case cases[] = {
        {"pref:Record:Audio:PreRoll", 4},
        {"pref: Record : Audio : PreRoll", 4},
        {"pref:Record:PreRoll", -1},
        {"Record:Audio:PreRoll", -1},
        {"pref:", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(valueOf(*wizard, c.name, nullptr), c.value) << c.name;
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    EXPECT_EQ(valueOf(*wizard, "pref:Record:Audio:PreRoll", controller->getController()), 4)
        << "asked when the controller has no such value";
}

TEST(UIWizardColors, colourNamesAreLiteralsSchemeNamesOrNothing) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    wizard->pushVariable(new UIWizardVariable("$c", "#00FF00"));
    struct Case {
        const char8* name;
        bool found;
        uint32 argb;
    };
    const Case cases[] = {
        {"#FF0000", true, 0xFFFF0000u},         {"#0000FF80", true, 0x800000FFu}, {"$c", true, 0xFF00FF00u},
        {"no such colour", false, 0x12345678u}, {"", false, 0x12345678u},
    };
    for (const Case& c : cases) {
        UColor colour(0x12345678u);
        EXPECT_EQ(wizard->resolveColor(c.name, colour), c.found) << c.name;
        EXPECT_EQ(colour.getARGB(), c.argb) << c.name;
    }
    UColor untouched(0x12345678u);
    EXPECT_FALSE(wizard->resolveColor(nullptr, untouched));
}

TEST(UIWizardSingleChild, onlyABaseViewWithTheOptionAndOneSubviewIsUnwrapped) {
    struct Case {
        const char8* label;
        bool baseView;
        bool option;
        int32 children;
        bool unwrapped;
    };
    const Case cases[] = {
        {"single child with the option", true, true, 1, true},
        {"without the option", true, false, 1, false},
        {"two children", true, true, 2, false},
        {"no child", true, true, 0, false},
        {"a plain view", false, true, 1, false},
    };
    for (const Case& c : cases) {
        UView* container = nullptr;
        if (c.baseView) {
            auto* base = new UBaseView(URect(FRect(0, 0, 50, 50)), 0, u"container");
            base->setViewFlags(UBaseView::kStrippable, c.option);
            container = base;
        } else {
            container = new UView(URect(FRect(0, 0, 50, 50)), u"container");
        }
        UView* only = nullptr;
        for (int32 i = 0; i < c.children; ++i) {
            auto* child = new UView(URect(FRect(0, 0, 10, 10)), u"child");
            container->addSubView(child);
            if (!only) only = child;
        }
        UView* result = UIWizard::unwrapSingleChild(container);
        EXPECT_EQ(result == only && only != nullptr, c.unwrapped) << c.label;
        if (c.unwrapped) {
            EXPECT_EQ(result->getParent(), nullptr) << c.label;
        }
        result->release();
    }
}

TEST(UIWizardDialogs, aDialogIsBuiltUnderTheDialogSchemeAndRestoresTheOneBefore) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    auto* description = new UIDescription;
    auto* page = new UIViewElement("View", "Page", FRect(0, 0, 200, 80));
    page->addView(new UIViewElement("View", "probe", FRect(10, 10, 20, 20)));
    description->addTemplate(page);
    wizard->setDescription(description);
    description->release();

    // The controller builds the probe itself and notes the scheme active then.
    class ProbeController : public SkinTestController {
    public:
        UView* createView(const char8* name, UIViewElement* element) override {
            if (std::string(name) != "probe") return nullptr;
            activeDuringBuild = UScheme::getActiveScheme(nullptr);
            return new UView(URect(element->getSizeRect()), u"probe");
        }
        UScheme* activeDuringBuild = nullptr;
    };
    auto controller = SharedPtr<ProbeController>::adopt(new ProbeController);
    auto* dialogScheme = new UScheme;
    UScheme::setDialogScheme(dialogScheme);
    std::string shownName;
    FRect shownFrame;
    {
        ModalUser user([&](UModalDialog& dialog) {
            shownName = dialog.getName().text8();
            shownFrame = dialog.getFrameRect().rect;
            dialog.endDialog(UModalDialog::kOkTag);
        });
        EXPECT_FALSE(wizard->runDialog("Missing", controller->getController(), 0, nullptr, 5));
        EXPECT_TRUE(shownName.empty()) << "nothing shown without a template";
        EXPECT_TRUE(wizard->runDialog("Page", controller->getController(), 0, u"Title", 5));
    }
    EXPECT_EQ(controller->activeDuringBuild, dialogScheme);
    EXPECT_EQ(UScheme::getActiveScheme(nullptr), nullptr) << "restored afterwards";
    EXPECT_EQ(shownName, "Page") << "the dialog is named by its template";
    EXPECT_EQ(shownFrame.getWidth(), 200 + 2 * 5);
    EXPECT_EQ(shownFrame.getHeight(), 80 + 2 * 5);
    UScheme::setDialogScheme(nullptr);
    dialogScheme->release();
}
