// The view, control and scheme class registries: first of two registrations, exact letter case,
// and the scheme names "main" and "dialog".
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two makers differ in the name they give their view, "first" or "second", so the name alone
// tells which registration a registry used. Neither reads its element or controller, which is why
// a lookup here can pass nullptr as the controller.
UView* makeFirst(UIViewElement&, IController*) {
    return new UView(URect(FRect(0, 0, 1, 1)), u"first");
}

UView* makeSecond(UIViewElement&, IController*) {
    return new UView(URect(FRect(0, 0, 2, 2)), u"second");
}

// The name of the view the registry makes, empty when it makes none.
template <class Make> std::string madeBy(Make make, const char8* name) {
    UIViewElement element;
    UView* view = make(name, element, nullptr);
    if (!view) return std::string();
    // The name is copied into a string before release() gives the view back, since the view may be
    // gone after that.
    const std::string made = view->getName().text8();
    view->release();
    return made;
}

} // namespace

TEST(UISkinClassRegistries, theFirstOfTwoRegistrationsIsFoundAndLetterCaseCounts) {
    // Entries stay for the whole process: the names are this test's own.
    ASSERT_TRUE(UViewClass::registerClass("registryTestView", makeFirst));
    // Registering a taken name still returns true, so the result does not tell a caller that an
    // earlier entry will be found instead.
    ASSERT_TRUE(UViewClass::registerClass("registryTestView", makeSecond));
    ASSERT_TRUE(UControlClass::registerClass("registryTestControl", makeFirst));
    ASSERT_TRUE(UControlClass::registerClass("registryTestControl", makeSecond));
    // A null name and a null maker are each refused with false.
    EXPECT_FALSE(UViewClass::registerClass(nullptr, makeFirst));
    EXPECT_FALSE(UControlClass::registerClass("registryTestNothing", nullptr));

    struct Case {
        const char8* name;
        const char8* view;    // made by the view class registry
        const char8* control; // made by the control class registry
    };
    // Each registered name is found in one registry and gives "" in the other, so views and
    // controls do not share names. One changed letter or a trailing space is enough to miss.
    const Case cases[] = {
        {"registryTestView", "first", ""}, {"registryTestControl", "", "first"}, {"registrytestview", "", ""},
        {"RegistryTestControl", "", ""},   {"registryTestView ", "", ""},        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(madeBy(UViewClass::createView, c.name), c.view) << c.name;
        EXPECT_EQ(madeBy(UControlClass::createControl, c.name), c.control) << c.name;
    }
}

TEST(UISkinClassRegistries, schemesByNameWithMainAndDialogFallingBackToTheInstalledSchemes) {
    auto* main = new UScheme;
    auto* dialog = new UScheme;
    auto* registered = new UScheme;
    UScheme::setDefaultScheme(main);
    UScheme::setDialogScheme(dialog);
    EXPECT_EQ(UIWizard::findScheme("main"), main);
    EXPECT_EQ(UIWizard::findScheme("dialog"), dialog);
    EXPECT_EQ(UIWizard::findScheme("Main"), nullptr);
    EXPECT_EQ(UIWizard::findScheme(""), nullptr);
    EXPECT_EQ(UIWizard::findScheme(nullptr), nullptr);
    // Without a registration only "main" and "dialog" have a scheme to fall back to; another name
    // gives null.
    EXPECT_EQ(UIWizard::findScheme("registryTestScheme"), nullptr);

    // A scheme registered as "main" wins over the default scheme.
    ASSERT_TRUE(USchemeClass::registerClass("main", registered));
    ASSERT_TRUE(USchemeClass::registerClass("registryTestScheme", registered));
    // The name now has two entries, first registered, then main. The second stays hidden until the
    // first is gone.
    ASSERT_TRUE(USchemeClass::registerClass("registryTestScheme", main));
    EXPECT_EQ(UIWizard::findScheme("main"), registered);
    EXPECT_EQ(UIWizard::findScheme("registryTestScheme"), registered) << "the first of two";
    EXPECT_EQ(UIWizard::findScheme("dialog"), dialog);

    // Both installed schemes are cleared before the releases, so no fallback is left when "main"
    // is looked up at the end.
    UScheme::setDefaultScheme(nullptr);
    UScheme::setDialogScheme(nullptr);
    // This removes both entries of the scheme, "main" and "registryTestScheme". The entry made
    // later for the same name then comes to light and gives main.
    registered->release();
    EXPECT_EQ(UIWizard::findScheme("registryTestScheme"), main) << "a scheme takes its entries along";
    main->release();
    dialog->release();
    EXPECT_EQ(UIWizard::findScheme("main"), nullptr);
}

TEST(UISkinClassRegistries, aClassOfCodeBuiltTemplatesIsMadeForTheValueOfItsName) {
    // One name serves twice: it finds the class, and it is the key under which the controller is
    // asked for the value handed to the maker.
    UIViewClasses::registerClass(
        "registryTestBound", [](const UIViewElement&, UValue* value, IController*) -> UView* {
            return new UView(URect(FRect(0, 0, 1, 1)), value ? u"bound" : u"unbound");
        });
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    UIViewElement element;
    auto made = [&](IController* asked) {
        // The class was registered through UIViewClasses but is made through UViewClass, so both
        // reach the same entries.
        UView* view = UViewClass::createView("registryTestBound", element, asked);
        const std::string name = view ? view->getName().text8() : "";
        if (view) view->release();
        return name;
    };
    EXPECT_EQ(made(controller->getController()), "unbound");
    controller->publish("registryTestBound", new UIntValue);
    EXPECT_EQ(made(controller->getController()), "bound");
    // The value is still published, but without a controller there is nobody to ask, so the maker
    // gets null.
    EXPECT_EQ(made(nullptr), "unbound");
    UIViewClasses::unregisterClass("registryTestBound");
    EXPECT_EQ(made(controller->getController()), "");
}
