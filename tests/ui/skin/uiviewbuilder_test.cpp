// Building views from skin templates: view elements and their properties, the description's
// templates and defines, and the loader's builder (the controller's own views first, then the
// view class registry; values bound by name; sub-controllers, conditions, placed templates and
// the switch view).
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/displays/uvaluedisplay.h"
#include "sequencer/ui/controls/displays/uvalueswitchview.h"
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/urackview.h"
#include "sequencer/ui/views/urationalvaluebox.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/views/uview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Makes a heap element that the tests hand straight to addTemplate or addView and do not release
// themselves. The defaults, a 10 by 10 rectangle and no attach flags, serve tests that do not
// check geometry.
UIViewElement* element(const char8* viewClass, const char8* name, FRect size = FRect(0, 0, 10, 10),
                       uint32 attach = 0) {
    return new UIViewElement(viewClass, name, size, attach);
}

// A controller publishing values by name, building the views named in customViews itself and
// answering the conditions listed; each call is noted.
class SkinController : public FController {
public:
    // Drops the references the maps hold. A child put into `children` is released here too, so a
    // test that creates a sub-controller leaves its release to the parent.
    ~SkinController() override {
        for (auto& [name, value] : values) value->release();
        for (auto& [name, child] : children) child->release();
    }
    // Takes over the caller's reference to the value and makes this controller the one its changes
    // are reported to, which is how an edit ends up in notify. The pointer comes back unchanged,
    // so a test can compare it with what a built control is bound to. Use a name once per
    // controller: the map entry is overwritten, and the destructor releases just what the map
    // still holds.
    UValue* publish(const char8* name, UValue* value) {
        values[name] = value;
        value->setController(this, 0, false);
        return value;
    }
    // Null tells the loader that nothing is published under this name, which decides whether a
    // control comes up enabled.
    UValue* findValue(const char8* name) override {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : found->second;
    }
    // Compares whole names exactly and knows nothing of a leading "!". The negated cases in the
    // conditions test therefore depend on the loader taking the mark off and inverting the answer.
    bool checkCondition(const char8* name) override {
        for (const std::string& condition : conditions)
            if (condition == name) return true;
        return false;
    }
    // Resolves the name in an element's "controller" property to a sub-controller. Names not in
    // `children` go on to the base class, so a lookup such as "nobody" gets the base class's
    // answer.
    FUnknown* getObject(const char8* name) override {
        const auto found = children.find(name);
        return found == children.end() ? FController::getObject(name) : found->second->getController();
    }
    // The name is noted before the lookup, so `asked` also lists the elements this controller
    // declines. Returning null sends the loader on to the element's class; a view returned from
    // here is used in its place. The placeholder supplies the rectangle.
    UView* createView(const char8* name, UIViewElement* placeholder) override {
        asked.push_back(name);
        for (const std::string& custom : customViews)
            if (custom == name) {
                // The pointer is borrowed from the description's tree and stays usable only while
                // that template is in place. It is noted for customViews and not for unnamedViews.
                placeholders.push_back(placeholder);
                return new UView(URect(placeholder->getSizeRect()), u"custom");
            }
        // These views get a null name on purpose, so that the loader has a missing name to fill in
        // from the element.
        for (const std::string& custom : unnamedViews)
            if (custom == name) return new UView(URect(placeholder->getSizeRect()), nullptr);
        return nullptr;
    }
    // Stores the bare pointer without taking a reference. Compare the entries before the test
    // releases its view; afterwards they may point to freed memory.
    void onViewBuilt(UView* view, UIViewElement*) override { built.push_back(view); }
    // The cast holds because the senders here are values given this controller by publish. The
    // state is copied during the call, since a push button's value has already gone back to 0 by
    // the time the test can look.
    void notify(CmObject* sender, int32 message) override {
        edits.push_back({static_cast<UValue*>(sender), message, static_cast<UValue*>(sender)->getValue()});
    }

    // One reported change: the sender, the message number and the value's state at the moment of
    // the call, which may differ from its state later in the test.
    struct Edit {
        UValue* value;
        int32 message;
        int32 state;
    };
    std::map<std::string, UValue*> values;
    std::map<std::string, SkinController*> children;
    std::vector<std::string> conditions;
    std::vector<std::string> customViews;
    // Built by the controller without a name.
    std::vector<std::string> unnamedViews;
    std::vector<std::string> asked;
    std::vector<UIViewElement*> placeholders;
    std::vector<UView*> built;
    std::vector<Edit> edits;
};

// Installs a fresh loader, description and controller for each test in place of the process-wide
// loader. Tests fill the description and publish values first, then call build, and release the
// resulting view in the test body. The controls are thus gone before TearDown releases the
// controller and, with it, the published values.
class ViewBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process's loader comes back afterwards, with the skin listeners that registered
        // with it (the bitmap caches).
        previous = UIWizard::instance();
        // This extra reference keeps the old loader alive while another is installed. TearDown
        // gives it back through setInstance and so does not release it separately.
        previous->addRef();
        wizard = new UIWizard;
        UIWizard::setInstance(wizard);
        description = new UIDescription;
        // The fixture keeps its own reference to the description besides handing it to the loader.
        // A test can therefore call setDescription(nullptr), and the release in TearDown still
        // balances the `new` in SetUp.
        wizard->setDescription(description);
        controller = new SkinController;
    }
    void TearDown() override {
        controller->release();
        description->release();
        // The test loader is not released by the fixture: it was handed to setInstance in SetUp,
        // and replacing it here ends its use. `wizard` must not be touched after this line.
        UIWizard::setInstance(previous);
    }
    // The template's view built with the test controller.
    UView* build(const char8* name) {
        // The caller gets a reference of its own and must release it. The answer is null if the
        // template is missing or its root element makes no view.
        return wizard->createViewFromTemplate(name, controller->getController());
    }

    UIWizard* previous = nullptr;
    UIWizard* wizard = nullptr;
    UIDescription* description = nullptr;
    SkinController* controller = nullptr;
};

} // namespace

TEST(UIViewElement, readsItsPropertiesByNameWithFallbacks) {
    UIViewElement view("View", "v", FRect(1, 2, 3, 4), UView::kAttachAll);
    view.setProperty("spacing", 4);
    view.setProperty("spacing", "7"); // a second set changes the first property, adds none
    view.setProperty("hex", "0x1F");
    view.setProperty("template", "RLMeter");
    // Four calls leave three properties, because "spacing" was set twice under one name.
    EXPECT_EQ(view.countProperties(), 3);
    EXPECT_EQ(view.getPropertyInt("spacing", -1), 7);
    EXPECT_EQ(view.getPropertyInt("hex", -1), 0) << "the first decimal number";
    // The fallback stands in for an absent property, not for an unreadable one: "RLMeter" is
    // present, so the answer is 0 and not -1. "0x1F" likewise stops at the "x" and gives 0.
    EXPECT_EQ(view.getPropertyInt("template", -1), 0) << "no number";
    EXPECT_EQ(view.getPropertyInt("missing", -1), -1);
    EXPECT_EQ(view.getPropertyText("template"), "RLMeter");
    EXPECT_EQ(view.getPropertyText("missing"), "");
    // Here an absent property can be told from an empty one, since the answer is null;
    // getPropertyText gives "" for both.
    EXPECT_EQ(view.findPropertyValue("missing"), nullptr);
    EXPECT_EQ(view.getSizeRect(), FRect(1, 2, 3, 4));
    EXPECT_EQ(view.getAttach(), uint32(UView::kAttachAll));

    struct Case {
        const char8* text; // null: no property
        bool fallback;
        bool expected;
    };
    // Letter case does not matter for "true". A word that is neither true nor false, like "yes",
    // yields the fallback, so it appears with both fallbacks. Empty text is different: it reads as
    // false even when the fallback is true.
    const Case cases[] = {{"1", false, true},     {"true", false, true},  {"TRUE", false, true},
                          {"0", true, false},     {"false", true, false}, {"yes", true, true},
                          {"yes", false, true},   {"", true, false},      {nullptr, true, true},
                          {nullptr, false, false}};
    for (const Case& c : cases) {
        UIViewElement probe("View", "p", FRect());
        // The null rows leave the property unset, which tests the fallback for a missing property
        // apart from the one for an unknown word.
        if (c.text) probe.setProperty("titledbitmaps", c.text);
        EXPECT_EQ(probe.getPropertyBool("titledbitmaps", c.fallback), c.expected)
            << (c.text ? c.text : "(none)") << " fallback " << c.fallback;
    }
}

TEST(UIViewElement, keepsChildViewsApartFromPropertiesAndOwnsThem) {
    UIViewElement parent("View", "parent", FRect());
    parent.setProperty("a", "1");
    UIViewElement* first = parent.addView(element("Label", "first"));
    // Properties and views are added in turn to show that neither shifts the other's index or
    // count: "second" is still view 1 although a property was set between the two.
    parent.setProperty("b", "2");
    UIViewElement* second = parent.addView(element("Label", "second"));
    EXPECT_EQ(parent.countViews(), 2);
    EXPECT_EQ(parent.getView(0), first);
    EXPECT_EQ(parent.getView(1), second);
    // An index outside the range gives null at both ends, so callers can walk the views until they
    // get null.
    EXPECT_EQ(parent.getView(2), nullptr);
    EXPECT_EQ(parent.getView(-1), nullptr);
    EXPECT_EQ(parent.addView(first), nullptr) << "an element with a parent is not added twice";
    EXPECT_EQ(parent.addView(nullptr), nullptr);
    EXPECT_EQ(parent.countProperties(), 2);

    UFont font;
    font.setSize(17);
    EXPECT_EQ(parent.getFont(), nullptr);
    parent.setFont(&font);
    // Changing the source font after setFont shows whether the element shares it. The size stays
    // 17, so the element does not depend on the lifetime of the local font.
    font.setSize(9);
    ASSERT_NE(parent.getFont(), nullptr);
    EXPECT_EQ(parent.getFont()->getSize(), 17) << "the element keeps a copy";
    parent.setFont(nullptr);
    EXPECT_EQ(parent.getFont(), nullptr);
}

TEST(UIDescription, findsTemplatesByNameAndReplacesOneOfTheSameName) {
    auto* description = new UIDescription;
    UIViewElement* first = description->addTemplate(element("View", "Main"));
    description->addTemplate(element("View", "Other"));
    EXPECT_EQ(description->findTemplate("Main"), first);
    // The new "Main" takes the old one's place, so the count stays at 2. `first` is not used from
    // here on, because the description has let go of that element.
    UIViewElement* second = description->addTemplate(element("Label", "Main"));
    EXPECT_EQ(description->countTemplates(), 2);
    EXPECT_EQ(description->findTemplate("Main"), second);
    EXPECT_EQ(description->findTemplate("main"), nullptr) << "names compare exactly";
    EXPECT_EQ(description->findTemplate(nullptr), nullptr);
    EXPECT_EQ(description->addTemplate(nullptr), nullptr);
    UIViewElement* child = second->addView(element("View", "child"));
    EXPECT_EQ(description->addTemplate(child), nullptr) << "an element inside a tree is no template";

    int32 offset = 6;
    // The caller puts its default into the variable first and may ignore the result: for a missing
    // name the call returns false and the 6 stays.
    EXPECT_FALSE(description->findDefine("project.timescale.offset", offset));
    EXPECT_EQ(offset, 6) << "an undefined name leaves the value";
    description->setDefine("project.timescale.offset", 3);
    // Setting a define again overwrites it, so the lookup below gives 9 and not 3.
    description->setDefine("project.timescale.offset", 9);
    EXPECT_TRUE(description->findDefine("project.timescale.offset", offset));
    EXPECT_EQ(offset, 9);
    description->release();
}

TEST_F(ViewBuilder, makesEachElementsClassWithItsNameSizeAttachAndValue) {
    UValue* newProject = controller->publish("newProject", new UValue);
    UValue* flag = controller->publish("flag", new UIntValue(0, 1));
    UValue* title = controller->publish("title", new UStringValue(u"Take 7"));
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 300, 200)));
    main->addView(element("Label", "caption", FRect(5, 5, 100, 20)))->setProperty("title", "Projects");
    main->addView(element("Label", "blank", FRect(5, 5, 100, 20)));
    // No "value" property is set here, so the button is bound by its element name "newProject".
    // The check box below is named "useIt" and reaches its value through the property instead.
    UIViewElement* button =
        main->addView(element("TextButton", "newProject", FRect(5, 30, 85, 52), UView::kAttachLeft));
    button->setProperty("title", "New");
    main->addView(element("CheckBox", "useIt", FRect(5, 60, 85, 80)))->setProperty("value", "flag");
    UIViewElement* group =
        main->addView(element("View", "group", FRect(100, 0, 300, 200), UView::kAttachAll));
    // Two elements may share a name. Both are called "title" and so bind to one string value, the
    // first to display it and the second to edit it.
    group->addView(element("ValueText", "title", FRect(0, 0, 100, 20)));
    group->addView(element("TextEdit", "title", FRect(0, 30, 100, 50)))->setProperty("maxlength", 128);

    UView* view = build("Main");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 300, 200));
    // These are the direct children: two labels, the button, the check box and the group. The two
    // fields are counted in the group.
    ASSERT_EQ(view->countSubViews(), 5);

    auto* label = view->getSubViewAt(0);
    EXPECT_STREQ(label->getClassName(), "ULabel");
    EXPECT_TRUE(label->getName() == u"Projects") << "a label shows its title";
    EXPECT_TRUE(view->getSubViewAt(1)->getName().isEmpty()) << "and not its element's name";

    auto* pushButton = view->getSubViewAt(2);
    ASSERT_TRUE(pushButton->isTypeOf("UTextButton"));
    EXPECT_EQ(static_cast<UTextButton*>(pushButton)->getValue(), newProject);
    EXPECT_TRUE(static_cast<UTextButton*>(pushButton)->getTitle() == u"New");
    EXPECT_TRUE(pushButton->getName() == u"newProject");
    EXPECT_EQ(pushButton->getFrameRect().rect, FRect(5, 30, 85, 52));
    EXPECT_EQ(pushButton->getAttach(), uint32(UView::kAttachLeft));

    auto* box = view->getSubViewAt(3);
    ASSERT_TRUE(box->isTypeOf("UCustomCheckBox"));
    EXPECT_EQ(static_cast<UCustomCheckBox*>(box)->getValue(), flag) << "the value property names the value";

    UView* inner = view->getSubViewAt(4);
    EXPECT_EQ(inner->getAttach(), uint32(UView::kAttachAll));
    ASSERT_EQ(inner->countSubViews(), 2);
    ASSERT_TRUE(inner->getSubViewAt(0)->isTypeOf("UValueDisplay"));
    String shown;
    static_cast<UValueDisplay*>(inner->getSubViewAt(0))->getText(shown);
    EXPECT_EQ(static_cast<UValueDisplay*>(inner->getSubViewAt(0))->getValue(), title);
    EXPECT_TRUE(shown == u"Take 7");
    ASSERT_TRUE(inner->getSubViewAt(1)->isTypeOf("UTextEdit"));
    auto* edit = static_cast<UTextEdit*>(inner->getSubViewAt(1));
    EXPECT_EQ(edit->getValue(), title) << "the field edits the same value";
    EXPECT_EQ(edit->getMaxLength(), 128);

    // The controller saw every named element first and every view once finished.
    EXPECT_EQ(controller->asked, (std::vector<std::string>{"Main", "caption", "blank", "newProject", "useIt",
                                                           "group", "title", "title"}));
    // One root, its five children and the two fields inside the group make eight. A view is
    // reported once its children are done, so the order differs from that of `asked`.
    EXPECT_EQ(controller->built.size(), 8u);
    EXPECT_EQ(controller->built.back(), view) << "the root is finished last";
    view->release();
}

TEST_F(ViewBuilder, aClickOnABuiltButtonReachesTheControllerAsAnEdit) {
    UValue* newProject = controller->publish("newProject", new UValue);
    description->addTemplate(element("TextButton", "newProject", FRect(0, 0, 80, 22)));
    UView* view = build("newProject");
    ASSERT_NE(view, nullptr);
    // The point lies inside the 80 by 22 button. The press and the return to rest both happen
    // within this call, so the checks can follow at once without a mouse-up.
    view->onMouseDown(UPoint(10, 10));
    // A single edit is expected: the value's return to 0 is not reported as a second one.
    ASSERT_EQ(controller->edits.size(), 1u);
    EXPECT_EQ(controller->edits[0].value, newProject);
    EXPECT_EQ(controller->edits[0].message, 1);
    EXPECT_EQ(controller->edits[0].state, 1) << "the controller sees the button pressed";
    EXPECT_EQ(newProject->getValue(), 0) << "and the button is at rest again";
    view->release();
}

TEST_F(ViewBuilder, theControllersOwnViewComesBeforeTheClassAndGetsItsElement) {
    controller->customViews = {"MenuBar"};
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 300, 200)));
    // The class "TextButton" is a decoy. Since the controller answers for "MenuBar", the loader
    // must not consult the class, and the result is a plain UView.
    UIViewElement* bar = main->addView(element("TextButton", "MenuBar", FRect(0, 0, 300, 20)));
    bar->setProperty("titledbitmaps", "1");
    bar->setProperty("spacing", 4);
    UView* view = build("Main");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->countSubViews(), 1);
    EXPECT_STREQ(view->getSubViewAt(0)->getClassName(), "UView") << "not the element's class";
    EXPECT_TRUE(view->getSubViewAt(0)->getName() == u"custom");
    // The controller receives the element itself, so a custom view can read settings of its own
    // from the skin: the text "1" as true and the spacing as 4.
    ASSERT_EQ(controller->placeholders.size(), 1u);
    EXPECT_TRUE(controller->placeholders[0]->getPropertyBool("titledbitmaps", false));
    EXPECT_EQ(controller->placeholders[0]->getPropertyInt("spacing", 0), 4);
    view->release();
}

TEST_F(ViewBuilder, aControllersOwnViewWithoutANameTakesTheElementsName) {
    controller->customViews = {"MenuBar"};
    controller->unnamedViews = {"recentList", "portMatrix"};
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 300, 200)));
    main->addView(element("TextButton", "MenuBar", FRect(0, 0, 300, 20)));
    main->addView(element("View", "recentList", FRect(0, 20, 300, 100)));
    main->addView(element("View", "portMatrix", FRect(0, 100, 300, 200)));
    UView* view = build("Main");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->countSubViews(), 3);
    // "MenuBar" keeps the name "custom" that the controller gave it. The other two were made with
    // a null name and end up with their element's name.
    const char16* expected[] = {u"custom", u"recentList", u"portMatrix"};
    for (int32 i = 0; i < 3; ++i)
        EXPECT_TRUE(view->getSubViewAt(i)->getName() == expected[i])
            << "view " << i << ": a name the controller gave stays, a missing one is the element's";
    view->release();
}

TEST_F(ViewBuilder, aSubControllerBindsItsPartOfTheTree) {
    // The reference goes into the parent's `children` map and is released with the parent, which
    // is why the test does not release it.
    auto* startup = new SkinController;
    controller->children["startup"] = startup;
    UValue* own = startup->publish("loadSelected", new UValue);
    controller->publish("loadSelected", new UValue); // the parent's value of the same name is not used
    startup->customViews = {"recentList"};
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 300, 200)));
    UIViewElement* page = main->addView(element("View", "startupPage", FRect(0, 0, 300, 200)));
    // The sub-controller takes over for the elements below this one: "recentList" is asked of it,
    // and "loadSelected" is looked up in its values.
    page->setProperty("controller", "startup");
    page->addView(element("View", "recentList", FRect(0, 0, 200, 150)));
    page->addView(element("TextButton", "loadSelected", FRect(210, 0, 290, 22)));
    UIViewElement* lost = main->addView(element("View", "lost"));
    lost->setProperty("controller", "nobody");

    UView* view = build("Main");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->countSubViews(), 1) << "an element whose controller is missing is left out";
    UView* built = view->getSubViewAt(0);
    ASSERT_EQ(built->countSubViews(), 2);
    // Only `startup` lists "recentList" as a custom view, so this name proves that it was asked
    // and not the parent controller.
    EXPECT_TRUE(built->getSubViewAt(0)->getName() == u"custom") << "the sub-controller built the list";
    ASSERT_TRUE(built->getSubViewAt(1)->isTypeOf("UTextButton"));
    // Both controllers publish "loadSelected". Comparing pointers shows which one was bound, which
    // a comparison of states could not, as both values are new.
    EXPECT_EQ(static_cast<UTextButton*>(built->getSubViewAt(1))->getValue(), own);
    view->release();
}

TEST_F(ViewBuilder, conditionsChooseElementsByDefinesAndControllerConditions) {
    // One name is known to the loader and the other to the controller, so the cases below cover
    // both sources. Either one is enough to fulfil a condition.
    wizard->addCondition("LEGACY_FONTS");
    controller->conditions = {"hasProject"};
    struct Case {
        const char8* condition;
        bool built;
    };
    // A name nobody knows counts as false, so "notepad" drops the child and "!notepad" keeps it.
    // An empty condition is no condition, and the child is built.
    const Case cases[] = {{"hasProject", true},
                          {"!hasProject", false},
                          {"LEGACY_FONTS", true},
                          {"!LEGACY_FONTS", false},
                          {"notepad", false},
                          {"!notepad", true},
                          {"", true}};
    for (const Case& c : cases) {
        // Adding "Main" again replaces the template of the previous case, so each round starts
        // with exactly one child element.
        UIViewElement* main = description->addTemplate(element("View", "Main"));
        main->addView(element("View", "child"))->setProperty("condition", c.condition);
        UView* view = build("Main");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->countSubViews(), c.built ? 1 : 0) << c.condition;
        view->release();
    }
    wizard->removeCondition("LEGACY_FONTS"); // defines go back to the process's loader
}

TEST_F(ViewBuilder, theSwitchShowsTheChildItsValueSelects) {
    UValue* show = controller->publish("showOpenDocView", new UValue);
    // The visibility checks further down come right after setValue, so the switch must hear of the
    // change during that call and not at some later time.
    show->setImmediateNotification(true);
    // Selecting 1 before the build checks that the switch starts on the child its value already
    // names, without waiting for a change.
    show->setValue(1);
    UIViewElement* main =
        description->addTemplate(element("Switch", "showOpenDocView", FRect(0, 0, 300, 200)));
    main->addView(element("View", "projectPage"));
    main->addView(element("View", "startupPage"));
    UView* view = build("Main");
    ASSERT_EQ(view, nullptr) << "the template is named after the value here, not Main";
    view = build("showOpenDocView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isTypeOf("UValueSwitchView"));
    auto* switcher = static_cast<UValueSwitchView*>(view);
    EXPECT_EQ(switcher->getValue(), show);
    EXPECT_FALSE(view->getSubViewAt(0)->isVisible());
    EXPECT_TRUE(view->getSubViewAt(1)->isVisible());
    // The value is the index of the child to show: 0 brings up "projectPage" and hides
    // "startupPage".
    show->setValue(0);
    EXPECT_TRUE(view->getSubViewAt(0)->isVisible());
    EXPECT_FALSE(view->getSubViewAt(1)->isVisible());
    view->release();
}

TEST_F(ViewBuilder, aPlacedTemplateTakesThePlaceholdersPlaceAndASelfPlacingTemplateEnds) {
    UIViewElement* meter = description->addTemplate(element("View", "MeterContent", FRect(0, 0, 40, 120)));
    meter->addView(element("Label", "peak"));
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 300, 200)));
    // The placeholder is 40 by 140 while the template is 40 by 120, so the frame check below can
    // tell whose rectangle was used. Name and attach flags also come from the placeholder; the
    // child label comes from the template.
    UIViewElement* place =
        main->addView(element("View", "meter1", FRect(10, 20, 50, 160), UView::kAttachTop));
    place->setProperty("template", "MeterContent");
    main->addView(element("View", "missing"))->setProperty("template", "NoSuchTemplate");

    UView* view = build("Main");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->countSubViews(), 1) << "a missing template places nothing";
    UView* placed = view->getSubViewAt(0);
    EXPECT_EQ(placed->getFrameRect().rect, FRect(10, 20, 50, 160));
    EXPECT_EQ(placed->getAttach(), uint32(UView::kAttachTop));
    EXPECT_TRUE(placed->getName() == u"meter1");
    EXPECT_EQ(placed->countSubViews(), 1);
    view->release();

    // A skin whose template places itself (through another) builds a bounded tree.
    description->addTemplate(element("View", "Loop"))
        ->addView(element("View", "again"))
        ->setProperty("template", "Loop2");
    // This closes the cycle: "Loop" holds a view that places "Loop2", and "Loop2" places "Loop"
    // again. Without a limit in the loader the build would never return.
    description->addTemplate(element("View", "Loop2"))->setProperty("template", "Loop");
    UView* loop = build("Loop");
    ASSERT_NE(loop, nullptr);
    int32 depth = 0;
    // Counts levels by following the first child down. The 40 is an upper bound for the check, not
    // the exact depth the loader stops at.
    for (UView* v = loop; v && v->countSubViews() > 0; v = v->getSubViewAt(0)) ++depth;
    EXPECT_LE(depth, 40);
    loop->release();
}

TEST_F(ViewBuilder, answersNullWithoutTemplateAndAddsToAParentKeepingTheCallersReference) {
    // An unknown name and a null name are both answered with null, so callers need to check the
    // result before using it.
    EXPECT_EQ(build("Nothing"), nullptr);
    EXPECT_EQ(build(nullptr), nullptr);
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 30, 20)));
    main->addView(element("NoSuchClass", "odd"));
    UView parent(URect(FRect(0, 0, 100, 100)), u"parent");
    // A null controller is allowed: with nobody to ask, the elements are made from their classes
    // alone. Given a parent, the loader also adds the view to it.
    UView* view = wizard->createViewFromTemplate("Main", nullptr, &parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), &parent);
    // The release below gives up the caller's reference and leaves the view in `parent`, which
    // holds the other one.
    EXPECT_EQ(view->getRefCount(), 2) << "the parent's and the caller's";
    EXPECT_EQ(view->countSubViews(), 0) << "an unknown class makes nothing";
    view->release();

    // The template still exists, as the fixture holds the description, but a loader without a
    // description finds nothing.
    wizard->setDescription(nullptr);
    EXPECT_EQ(build("Main"), nullptr);
}

TEST_F(ViewBuilder, anOptionMenuIsMadeOverItsValueWithTitleAndStyle) {
    UValue* rate = controller->publish("samplerate", new UIntValue(0, 3));
    UIViewElement* menu = description->addTemplate(element("OptionMenu", "samplerate", FRect(0, 0, 120, 20)));
    // The title replaces the element's name as the name of the menu, while "samplerate" still
    // serves to find the value.
    menu->setProperty("title", "Sample Rate");
    menu->setProperty("style", 2);
    UView* view = build("samplerate");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isTypeOf("UValueOptionMenu"));
    auto* control = static_cast<UValueOptionMenu*>(view);
    EXPECT_EQ(control->getValue(), rate);
    EXPECT_TRUE(control->getName() == u"Sample Rate");
    EXPECT_EQ(control->getStyle(), 2u);
    EXPECT_EQ(control->getFrameRect().rect, FRect(0, 0, 120, 20));
    view->release();
}

TEST_F(ViewBuilder, aRackIsMadeWithItsLayoutAndValueAndListsItsPanels) {
    UValue* panelsValue = controller->publish("panels", new UIntValue(0, 3));
    UIViewElement* rack = description->addTemplate(element("rack", "panels", FRect(0, 0, 200, 300)));
    rack->setProperty("style", "horizontal");
    // Spaces after the commas are accepted. The first number is the horizontal margin and the
    // third the horizontal gap, as checked below.
    rack->setProperty("spacing", "4, 3, 2, 1");
    UView* view = build("panels");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isTypeOf("URackView"));
    auto* made = static_cast<URackView*>(view);
    EXPECT_EQ(made->getValue(), panelsValue);
    EXPECT_EQ(made->getLayout().getStyle(), uint32(URowColumnLayout::kHorizontal));
    EXPECT_EQ(made->getLayout().getMarginX(), 4);
    EXPECT_EQ(made->getLayout().getGapX(), 2);
    // Panels may be added after the build. The rack recognises an expand view among its subviews
    // and counts it; the new panel is handed over and not released here.
    made->addSubView(new UExpandView(URect(FRect(0, 0, 50, 100)), u"Inputs", u"inputs", true));
    EXPECT_EQ(made->countExpandViews(), 1);
    view->release();
}

// A control whose value nobody publishes would act on a private value and do nothing: it is
// offered disabled; controls over published values and views that take no value are not.
TEST_F(ViewBuilder, aControlOverAValueNobodyPublishesIsDisabled) {
    controller->publish("flag", new UIntValue(0, 1));
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 300, 200)));
    main->addView(element("CheckBox", "flag", FRect(0, 0, 80, 20)));
    main->addView(element("CheckBox", "missing", FRect(0, 30, 80, 50)));
    main->addView(element("TextButton", "unpublished", FRect(0, 60, 80, 80)));
    main->addView(element("OptionMenu", "nothing", FRect(0, 90, 80, 110)));
    main->addView(element("Label", "caption", FRect(0, 120, 80, 140)))->setProperty("title", "Caption");
    UView* view = build("Main");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->countSubViews(), 5);
    // In the order of the elements: "flag" is published, and the next three have no value. The
    // label stays enabled although nobody publishes "caption", because it takes no value.
    const bool enabled[] = {true, false, false, false, true};
    for (int32 i = 0; i < 5; ++i) EXPECT_EQ(view->getSubViewAt(i)->isEnabled(), enabled[i]) << i;
    view->release();
}

TEST_F(ViewBuilder, aRegisteredClassIsMadeWithItsElementAndValue) {
    // Static variables let the lambda write its results without capturing anything, and a lambda
    // without captures converts to a plain function pointer.
    static const UIViewElement* seen = nullptr;
    static UValue* seenValue = nullptr;
    UIViewClasses::registerClass("Meter", [](const UIViewElement& e, UValue* v, IController*) -> UView* {
        seen = &e;
        seenValue = v;
        return new UView(URect(e.getSizeRect()), nullptr);
    });
    UValue* level = controller->publish("level", new UIntValue(0, 100));
    description->addTemplate(element("Meter", "level", FRect(0, 0, 8, 100)));
    UView* view = build("level");
    ASSERT_NE(view, nullptr);
    // The maker function gets the element from the description itself, not a copy, so the
    // addresses are equal.
    EXPECT_EQ(seen, description->findTemplate("level"));
    EXPECT_EQ(seenValue, level);
    EXPECT_TRUE(view->getName() == u"level") << "a view made without a name gets the element's";
    view->release();
    // The registry is reached through static calls and does not belong to the fixture, so the
    // class must be removed here or it would remain for later tests. Afterwards the template and
    // the value still exist, yet the build gives null for want of a class.
    UIViewClasses::unregisterClass("Meter");
    EXPECT_EQ(UIViewClasses::find("Meter"), nullptr);
    EXPECT_EQ(build("level"), nullptr);
}

TEST_F(ViewBuilder, valueBoxClassesMakeTheNumericAndFractionFields) {
    UValue* offset = controller->publish("baroffset", new UIntValue(-10, 10));
    UValue* signature = controller->publish("signature", new URationalValue);
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 300, 100)));
    // The style is given as a number here: 0x10000000 is 268435456, the bit tested below as
    // kValueBar.
    main->addView(element("ValueBox", "baroffset", FRect(5, 5, 100, 25)))->setProperty("style", 0x10000000);
    main->addView(element("RationalValueBox", "signature", FRect(5, 30, 100, 50)));
    UView* view = build("Main");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->countSubViews(), 2);
    ASSERT_TRUE(view->getSubViewAt(0)->isTypeOf("UValueBox"));
    auto* box = static_cast<UValueBox*>(view->getSubViewAt(0));
    EXPECT_EQ(box->getValue(), offset);
    // The mask limits the check to this one bit, because the control may have other style bits
    // set, such as the one for a missing title.
    EXPECT_EQ(box->getStyle() & UValueBox::kValueBar, uint32(UValueBox::kValueBar));
    EXPECT_TRUE(box->getName() == u"baroffset") << "the element's name names the view";
    EXPECT_FALSE(box->hasCaption()) << "but is not shown without a title";
    ASSERT_TRUE(view->getSubViewAt(1)->isTypeOf("URationalValueBox"));
    auto* fraction = static_cast<URationalValueBox*>(view->getSubViewAt(1));
    EXPECT_EQ(fraction->getValue(), signature);
    EXPECT_TRUE(fraction->getName() == u"signature");
    EXPECT_FALSE(fraction->hasCaption());
    view->release();
}

TEST_F(ViewBuilder, aFieldsStyleIsReadFromItsWordsAndNumbers) {
    struct Case {
        const char8* style;
        uint32 bits;
    };
    // Words and numbers may be mixed, separated by spaces, commas or bars, and their bits are
    // combined. Hexadecimal works here, unlike in getPropertyInt: 0x30000000 gives kValueBar
    // (0x10000000) together with kBipolar. Parts that cannot be read add nothing: "bold" is no
    // known word, "12abc" is not wholly a number, and 0x1FFFFFFFF needs 33 bits.
    const Case cases[] = {
        {"border", UTextDisplay::kBorder},
        {"border led", UTextDisplay::kBorder | UTextDisplay::kLed},
        {"no-title,title-right|allcaps",
         UTextDisplay::kNoTitle | UTextDisplay::kTitleRight | UTextDisplay::kAllCaps},
        {"transparent  nodraw", UTextDisplay::kTransparent | UTextDisplay::kNoDraw},
        {"268435456", UValueBox::kValueBar},
        {"border 0x30000000", UTextDisplay::kBorder | UValueBox::kValueBar | UValueBox::kBipolar},
        {"bold 12abc 0x1FFFFFFFF", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        UIViewElement described("ValueBox", "x", FRect(0, 0, 10, 10));
        described.setProperty("style", c.style);
        EXPECT_EQ(UIViewClasses::textStyleOf(described), c.bits);
    }
    UIViewElement plain("ValueBox", "x", FRect(0, 0, 10, 10));
    // A missing style property gives 0, the same as an empty one.
    EXPECT_EQ(UIViewClasses::textStyleOf(plain), 0u);

    // The fields made from the skin take the style, the alignment and the text area's width.
    controller->publish("baroffset", new UIntValue(-10, 10));
    controller->publish("signature", new URationalValue);
    UIViewElement* main = description->addTemplate(element("View", "Main", FRect(0, 0, 300, 100)));
    UIViewElement* numeric = main->addView(element("ValueBox", "baroffset", FRect(5, 5, 200, 25)));
    numeric->setProperty("style", "border led 0x10000000");
    numeric->setProperty("just", UTextDisplay::kAlignRight);
    numeric->setProperty("displaywidth", 40);
    UIViewElement* fraction = main->addView(element("RationalValueBox", "signature", FRect(5, 30, 100, 50)));
    fraction->setProperty("style", "led");
    fraction->setProperty("just", UTextDisplay::kAlignLeft);
    UView* view = build("Main");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->countSubViews(), 2);
    auto* box = static_cast<UValueBox*>(view->getSubViewAt(0));
    // This compares the whole style. kNoTitle is not among the words given; it is added because
    // the element has no title, so its name is not shown as a caption.
    EXPECT_EQ(box->getStyle(), uint32(UTextDisplay::kBorder | UTextDisplay::kLed | UValueBox::kValueBar |
                                      UTextDisplay::kNoTitle));
    EXPECT_EQ(box->getAlignment(), UTextDisplay::kAlignRight);
    EXPECT_EQ(box->getTextWidth(), 40);
    auto* rational = static_cast<URationalValueBox*>(view->getSubViewAt(1));
    EXPECT_EQ(rational->getStyle() & UTextDisplay::kLed, uint32(UTextDisplay::kLed));
    // The fraction box passes its alignment on to the text field inside it, so the check has to go
    // through getTextEdit.
    EXPECT_EQ(rational->getTextEdit()->getAlignment(), UTextDisplay::kAlignLeft) << "the text field aligns";
    view->release();
}

// A row/column element lays its children out with the style words, spacing and cell size given.
TEST_F(ViewBuilder, aRowColumnLaysOutItsChildrenByItsStyleSpacingAndCellSize) {
    UIViewElement* row = description->addTemplate(element("RowColumn", "bar", FRect(0, 0, 10, 10)));
    // Three bits come from this text: two from words and one from the number, where 0x20000 is
    // kResizeParents.
    row->setProperty("style", "horizontal, equalsize 0x20000");
    // The numbers fill horizontal margin, vertical margin, horizontal gap and vertical gap in that
    // order. Just three are given, so the vertical gap is 0.
    row->setProperty("spacing", "4,3,2");
    row->setProperty("colwidth", 50);
    row->setProperty("title", "Bar");
    row->addView(element("View", "a", FRect(0, 0, 30, 10)));
    row->addView(element("View", "b", FRect(0, 0, 40, 20)));
    UView* view = build("bar");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isA("URowColumn"));
    const URowColumnLayout& layout = static_cast<URowColumn*>(view)->getLayout();
    EXPECT_EQ(layout.getStyle(), uint32(URowColumnLayout::kHorizontal | URowColumnLayout::kEqualSize |
                                        URowColumnLayout::kResizeParents));
    EXPECT_EQ(layout.getMarginX(), 4);
    EXPECT_EQ(layout.getMarginY(), 3);
    EXPECT_EQ(layout.getGapX(), 2);
    EXPECT_EQ(layout.getGapY(), 0);
    EXPECT_EQ(layout.getCellSize(), 50);
    EXPECT_TRUE(view->getName() == u"Bar");
    ASSERT_EQ(view->countSubViews(), 2);
    // Starts at the margins (4, 3) and keeps its width of 30, so it ends at 34. Equal size applies
    // to the height: the taller child has 20, so both run from 3 to 23.
    EXPECT_EQ(view->getSubViewAt(0)->getFrameRect().rect, FRect(4, 3, 34, 23));
    // The second cell starts at margin 4 plus cell 50 plus gap 2, which is 56, and the child's own
    // width of 40 takes it to 96.
    EXPECT_EQ(view->getSubViewAt(1)->getFrameRect().rect, FRect(56, 3, 96, 23));
    // The right edge of the last child, 96, plus the margin of 4. The row has grown from its 10 in
    // the skin, and the last cell counts with its child's width, not with the full 50.
    EXPECT_EQ(view->getClientWidth(), 100);

    // A column takes its cell size from "rowheight".
    UIViewElement* column = description->addTemplate(element("RowColumn", "list", FRect(0, 0, 10, 10)));
    column->setProperty("rowheight", 18);
    // Set as a decoy: without the horizontal style the layout is a column, which must take 18 from
    // "rowheight" and ignore this 99.
    column->setProperty("colwidth", 99);
    UView* list = build("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(static_cast<URowColumn*>(list)->getLayout().getCellSize(), 18);
    EXPECT_EQ(static_cast<URowColumn*>(list)->getLayout().getStyle(), 0u);
    list->release();
    view->release();
}
