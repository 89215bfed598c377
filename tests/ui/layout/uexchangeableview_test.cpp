// The skin's "exchangeable", "alternative" and "visible-switch": the exchangeable view building the
// template its value chooses from its list (a "taglist" resource or its own items), the titles
// given to a list value, the empty view when nothing can be built, the message up the ancestors;
// the alternate view and the visibility switch as the skin makes them.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/ualternateview.h"
#include "sequencer/ui/layout/uexchangeableview.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/layout/uvisibiltyswitchcontrol.h"
#include "sequencer/ui/skin/uitaglist.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/geometryprint.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two templates differ in name and in size, so a test can tell from either which one was
// built: A wraps the view "a" and is 50 by 10, B wraps "b" and is 70 by 30.
const char* const kPaneTemplates =
    "<template name=\"A\" size=\"0,0,50,10\"><view name=\"a\" size=\"0,0,50,10\"/></template>"
    "<template name=\"B\" size=\"0,0,70,30\"><view name=\"b\" size=\"0,0,70,30\"/></template>";

// Builds a page from skin text: load() describes the skin, firstOf() makes its template "Page",
// and contentOf() reads back which pane was built. A value must be published before firstOf(),
// because the elements are bound to it by name while the page is made.
class LayoutSkin : public ::testing::Test {
protected:
    void load(const std::string& resources, const std::string& templates) {
        // The old page goes before the wizard that made it is replaced, so that its views do not
        // outlive that wizard.
        page = static_cast<UView*>(nullptr);
        wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
        wizard->addDescription(
            ("<skin><resources>" + resources + "</resources><templates>" + templates + "</templates></skin>")
                .c_str());
    }
    // The result is borrowed: the fixture's page owns it, and the next load() or firstOf() ends
    // that page. Null means that the template gave no view or a view without subviews.
    UView* firstOf() {
        page = SharedPtr<UView>::adopt(wizard->createView("Page", nullptr, controller->getController()));
        if (!page || page->countSubViews() == 0) return nullptr;
        return page->getSubViewAt(0);
    }
    // The name of the one view inside the exchangeable view's subview; empty when it has none.
    static std::string contentOf(const UView* view) {
        // The tree is the exchangeable view, then the template's own view, then the named one. An
        // empty string stands for no subview or several, "?" for a template view that does not
        // hold exactly one.
        if (view->countSubViews() != 1) return "";
        const UView* built = view->getSubViewAt(0);
        if (built->countSubViews() != 1) return "?";
        return String(built->getSubViewAt(0)->getName()).text8();
    }

    // Members are destroyed in reverse order, so the page goes first, then the controller, and the
    // wizard last.
    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    SharedPtr<SkinTestController> controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    SharedPtr<UView> page;
};

TEST_F(LayoutSkin, anExchangeableBuildsTheTemplateItsValueChooses) {
    struct Case {
        const char* name;
        std::string resources;
        std::string element;
    };
    // The three sources must end in the same two entries, A titled "One" and B titled "Two", so
    // one set of checks serves them. The first case also shows that an item may name its template
    // by "template" as well as by "name".
    const Case cases[] = {
        {"its own items", "",
         "<exchangeable name=\"page\" size=\"0,0,200,100\"><item name=\"A\" titleNT=\"One\"/>"
         "<item template=\"B\" titleNT=\"Two\"/></exchangeable>"},
        {"the taglist it names",
         "<taglist name=\"panes\"><item name=\"A\" titleNT=\"One\"/><item name=\"B\" "
         "titleNT=\"Two\"/></taglist>",
         "<exchangeable name=\"page\" templatelist=\"panes\" size=\"0,0,200,100\"/>"},
        {"a taglist that is missing: the items", "",
         "<exchangeable name=\"page\" templatelist=\"missing\" size=\"0,0,200,100\"><item name=\"A\" "
         "titleNT=\"One\"/><item name=\"B\" titleNT=\"Two\"/></exchangeable>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UStringListValue;
        // With immediate notification the view has already exchanged its content when setValue()
        // returns; the checks below deliver nothing first.
        value->setImmediateNotification(true);
        // "page" is the name attribute of the exchangeable element, which is how the value is
        // found.
        controller->publish("page", value);
        load(c.resources, std::string(kPaneTemplates) + "<template name=\"Page\" size=\"0,0,200,100\">" +
                              c.element + "</template>");
        UView* made = firstOf();
        ASSERT_NE(made, nullptr);
        // The class name is checked before the cast below relies on it.
        ASSERT_STREQ(made->getClassName(), "UExchangeableView");
        EXPECT_EQ(static_cast<UExchangeableView*>(made)->getValue(), value);
        ASSERT_EQ(value->countStrings(), 2) << "the entries' titles become the value's strings";
        EXPECT_EQ(std::string(String(value->getString(0)).text8()), "One");
        EXPECT_EQ(std::string(String(value->getString(1)).text8()), "Two");
        // The list's range is that of its strings now: the first entry is chosen and built.
        EXPECT_EQ(value->getValue(), 0);
        EXPECT_EQ(contentOf(made), "a");
        // Template A is 50 by 10, yet its view is stretched to the element's 200 by 100, as this
        // element has no "resizeToChild".
        EXPECT_EQ(made->getSubViewAt(0)->getFrameRect().rect, FRect(0, 0, 200, 100)) << "it fills the view";
        EXPECT_EQ(made->getSubViewAt(0)->getAttach(), uint32(UView::kAttachAll));
        // Index 1 is the second entry, so template B replaces A.
        value->setValue(1);
        EXPECT_EQ(contentOf(made), "b") << "the old subview went, the new one came";
    }
}

TEST_F(LayoutSkin, anExchangeableWithoutItemsIsNotMadeAndAMissingTemplateLeavesItEmpty) {
    // The range reaches one past the list at both ends: the three entries have the indexes 0 to 2,
    // and -1 and 3 can be set as well. Starting at -1 means that no entry is selected when the
    // page is made.
    auto* value = new UIntValue(-1, 3);
    value->setValue(-1);
    value->setImmediateNotification(true);
    controller->publish("page", value);
    load("",
         std::string(kPaneTemplates) +
             "<template name=\"Page\" size=\"0,0,200,100\"><exchangeable name=\"page\" size=\"0,0,200,100\"/>"
             "<exchangeable name=\"page\" size=\"0,0,200,100\" style=\"resizeToChild\"><item name=\"A\"/>"
             "<item name=\"Missing\"/><item name=\"\"/></exchangeable></template>");
    // The first element has no items and adds nothing, so the first subview comes from the second
    // element.
    UView* made = firstOf();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(page->countSubViews(), 1) << "no items, no view";
    value->setValue(0);
    EXPECT_EQ(contentOf(made), "a");
    // The element asked for 200 by 100; choosing A shrinks it to A's 50 by 10.
    EXPECT_EQ(made->getFrameRect().rect, FRect(0, 0, 50, 10))
        << "resizeToChild: the view takes the template's size";
    // -1 selects no entry; 1 names a template the skin lacks; 2 has an empty name; 3 is past the list.
    for (int32 chosen : {-1, 1, 2, 3}) {
        // Going back to 0 builds A again, so the empty view below is the work of the chosen number
        // and not left from the round before.
        value->setValue(0);
        value->setValue(chosen);
        EXPECT_EQ(made->countSubViews(), 0) << chosen;
    }
}

// Notes the "DescendantResized" messages it is handed and answers as told.
class DescendantWatcher : public UView {
public:
    DescendantWatcher(const char16* name, int32 answer)
        : UView(URect(FRect(0, 0, 300, 300)), name), answer(answer) {}
    // The answer goes back for whatever message arrives, but the view is noted just for the one
    // kind.
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UExchangeableView::kDescendantResizedMessage))
            heard.push_back(message->getObject(UExchangeableView::kDescendantViewKey));
        return answer;
    }
    // -1 ends the walk up the ancestors; the 1 given by the nearest watcher lets it go on.
    int32 answer;
    // Plain pointers without a reference, kept for comparing.
    std::vector<CmObject*> heard;
};

TEST_F(LayoutSkin, anExchangeTellsTheAncestorsUntilOneRefuses) {
    // No page is made here; the skin just supplies the templates for the view built by hand below.
    load("", kPaneTemplates);
    // The chain is top, middle, near and then the exchangeable view. The message climbs from the
    // inside, so near answers 1, middle answers -1, and top is not asked.
    auto* top = new DescendantWatcher(u"top", 0);
    auto* middle = new DescendantWatcher(u"middle", -1);
    auto* near = new DescendantWatcher(u"near", 1);
    top->addSubView(middle);
    middle->addSubView(near);
    auto* list = new UTagList;
    list->add("A", u"One", nullptr);
    auto* value = new UIntValue(-1, 3);
    value->setImmediateNotification(true);
    auto* view = new UExchangeableView(list, URect(FRect(0, 0, 100, 40)), value,
                                       UExchangeableView::kNotifyParentsOnResize, controller->getController(),
                                       wizard.get());
    near->addSubView(view);
    // One reference is the test's own from new, the other was taken by the view.
    EXPECT_EQ(list->getRefCount(), 2);
    // Choosing entry 0 builds A, and that exchange sends the message, with the exchangeable view
    // itself as the object it carries.
    value->setValue(0);
    EXPECT_EQ(near->heard, std::vector<CmObject*>{view});
    EXPECT_EQ(middle->heard, std::vector<CmObject*>{view});
    EXPECT_TRUE(top->heard.empty()) << "the walk ends after the ancestor that answered -1";

    FMessage wheel(UDesktop::kWheelMessage);
    EXPECT_EQ(view->handleMessage(&wheel), 0);
    auto* copy = static_cast<UExchangeableView*>(view->clone());
    EXPECT_EQ(list->getRefCount(), 3) << "a copy holds its own reference on the list";
    copy->release();
    // Releasing top takes the whole chain with it, including the view and its reference. The
    // list's count goes from 3 to 2 with the copy and to 1 here, which leaves the test's own.
    top->release();
    EXPECT_EQ(list->getRefCount(), 1);
    list->release();
    value->release();
}

TEST_F(LayoutSkin, anAlternativeShowsItsChildByTheValueItsNameStandsFor) {
    auto* value = new UIntValue(0, 5);
    // The value is 5 before the page is made, so the first state already has to cope with an index
    // beyond the two children.
    value->setValue(5);
    value->setImmediateNotification(true);
    controller->publish("mode", value);
    load("", "<template name=\"Page\" size=\"0,0,200,100\"><alternative name=\"mode\" size=\"0,0,200,100\" "
             "style=\"limitLast\"><view name=\"one\" size=\"0,0,200,100\"/><view name=\"two\" "
             "size=\"0,0,200,100\"/></alternative></template>");
    UView* made = firstOf();
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "UAlternateView");
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kAlternative));
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kExchangeable));
    EXPECT_EQ(static_cast<UAlternateView*>(made)->getStyle(), uint32(UAlternateView::kLimitLast));
    EXPECT_FALSE(made->getSubViewAt(0)->isVisible());
    EXPECT_TRUE(made->getSubViewAt(1)->isVisible()) << "past the end: the last";
    // Both children stay subviews and just their visibility changes, unlike the exchangeable view,
    // which replaces its subview.
    value->setValue(0);
    EXPECT_TRUE(made->getSubViewAt(0)->isVisible());
    EXPECT_FALSE(made->getSubViewAt(1)->isVisible());
}

TEST_F(LayoutSkin, aVisibleSwitchIsMadeByItsControlClass) {
    // The general "control" element finds its class by the "class" attribute, so the class has to
    // be registered before the page is made.
    UVisibiltySwitchControl::registerSkinClass();
    auto* value = new UIntValue(0, 1);
    controller->publish("onScreen", value);
    // The first control is bound to the published "onScreen"; no value is published for "nothing",
    // so the second one shows the unbound case.
    load("",
         "<template name=\"Page\" size=\"0,0,200,100\"><control class=\"visible-switch\" name=\"onScreen\" "
         "size=\"0,0,1,1\" style=\"show-on hide-off\"/><control class=\"visible-switch\" name=\"nothing\" "
         "size=\"0,0,1,1\"/></template>");
    UView* made = firstOf();
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "UVisibiltySwitchControl");
    auto* control = static_cast<UVisibiltySwitchControl*>(made);
    EXPECT_EQ(control->getValue(), value);
    EXPECT_EQ(control->getStyle(),
              uint32(UVisibiltySwitchControl::kShowOn | UVisibiltySwitchControl::kHideOff));
    // Hidden first, so that show() really goes from hidden to shown. With show-on that sets the
    // value to 1, and with hide-off the next hide() sets it back to 0.
    control->hide();
    control->show();
    EXPECT_EQ(value->getValue(), 1);
    control->hide();
    EXPECT_EQ(value->getValue(), 0);
    ASSERT_EQ(page->countSubViews(), 2);
    auto* unbound = static_cast<UVisibiltySwitchControl*>(page->getSubViewAt(1));
    ASSERT_NE(unbound->getValue(), nullptr) << "without a value the control's own";
    EXPECT_EQ(unbound->getStyle(), 0u);
}

class ExchangeInWindow : public ViewTreeTest {};

TEST_F(ExchangeInWindow, requestParentResizeHasABaseViewParentFollowItsContent) {
    // The view gets this wizard as a plain pointer; as a local it lives until the end of the test,
    // after the views have been let go.
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    wizard->addDescription(
        (std::string("<skin><templates>") + kPaneTemplates + "</templates></skin>").c_str());
    auto* list = new UTagList;
    list->add("B", u"Two", nullptr);
    auto* value = new UIntValue(-1, 3);
    value->setImmediateNotification(true);
    auto* base = new UBaseView(URect(FRect(0, 0, 150, 150)), 0, nullptr);
    // No controller is passed, and template B is built all the same.
    auto* view = new UExchangeableView(
        list, URect(FRect(0, 0, 100, 40)), value,
        UExchangeableView::kRequestParentResize | UExchangeableView::kResizeToChild, nullptr, wizard.get());
    // The view holds its own reference on the list, so the test can give up its one here.
    list->release();
    base->addSubView(view);
    window->addSubView(base);
    // Checked after attaching and before the exchange, which shows that the flag comes from the
    // exchange and not from being added to the window.
    EXPECT_EQ(base->getViewFlags() & UBaseView::kAlwaysResizeToContent, 0u);
    value->setValue(0);
    ASSERT_EQ(view->countSubViews(), 1);
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 70, 30)) << "resizeToChild: the template's size";
    EXPECT_NE(base->getViewFlags() & UBaseView::kAlwaysResizeToContent, 0u)
        << "open in a window: the parent follows its content from now on";
    window->removeSubView(base);
    base->release();
    value->release();
}

TEST_F(LayoutSkin, aHoverpadTakesItsStyleDelaysAndSetting) {
    auto* value = new UIntValue(0, 10);
    controller->publish("reveal", value);
    // The first pad sets each attribute under test; the second leaves them out to show the
    // defaults.
    load("", "<template name=\"Page\" size=\"0,0,200,100\"><hoverpad name=\"reveal\" size=\"0,0,50,50\" "
             "style=\"hesitate persist\" show-delay=\"0\" hide-delay=\"200\" setting=\"5\"/>"
             "<hoverpad name=\"other\" size=\"0,0,50,50\"/></template>");
    UView* made = firstOf();
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "UHoverPad");
    auto* pad = static_cast<UHoverPad*>(made);
    EXPECT_EQ(pad->getValue(), value);
    EXPECT_EQ(pad->getStyle(), uint32(UHoverPad::kHesitate | UHoverPad::kPersist));
    // A written 0 does not mean "no delay": it is replaced by 75, while the 200 written for hiding
    // is kept.
    EXPECT_EQ(pad->getShowDelay(), 75) << "0 takes the default";
    EXPECT_EQ(pad->getHideDelay(), 200);
    EXPECT_EQ(pad->getSetting(), 5);
    ASSERT_EQ(page->countSubViews(), 2);
    auto* plain = static_cast<UHoverPad*>(page->getSubViewAt(1));
    // Without the attributes the pad has a hide delay of 500 and a setting of 1.
    EXPECT_EQ(plain->getHideDelay(), 500);
    EXPECT_EQ(plain->getSetting(), 1);
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kHoverPad));
}

} // namespace
