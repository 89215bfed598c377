// The view builder's shared steps: value names ("a/b/c" paths, the controller, "pref:"
// names), colour names, single-child templates and modal dialogs under the dialog scheme.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/controls/buttons/ucheckboxbase.h"
#include "sequencer/ui/controls/buttons/uradiogroup.h"
#include "sequencer/ui/controls/buttons/uswitch.h"
#include "sequencer/ui/controls/buttons/utextcontrol.h"
#include "sequencer/ui/controls/buttons/utextswitch.h"
#include "sequencer/ui/controls/buttons/utransparentbutton.h"
#include "sequencer/ui/controls/displays/uvaluedisplay.h"
#include "sequencer/ui/controls/lists/umatrixvalue.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/images/uimage.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/script/ufilmstripanimation.h"
#include "sequencer/ui/script/uieventcollection.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uilayoutelements.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "sequencer/ui/skin/uiviewbuilder.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "tests/support/ui/filedpreferences.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/ui/dialogs/modalrunner.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The caller gets the object with the reference that new gave it; the tests hand it straight on to
// publish or to a GPreferenceValue and do not release it themselves. The range starts at 0, so no
// value made here can be mistaken for the -1 with which valueOf reports that nothing was found.
UIntValue* intValue(int32 value) {
    auto* made = new UIntValue(0, 100);
    made->setValue(value);
    return made;
}

// The number of the published value the name stands for; -1 for none.
int32 valueOf(UIWizard& wizard, const char8* name, IController* controller) {
    // getValue returns a reference this helper has to give back, so the number is read out first
    // and the object is released before the return. A caller therefore gets a plain number and
    // owns nothing, whatever the name led to.
    FUnknown* found = wizard.getValue(name, controller);
    if (!found) return -1;
    // The casts go from FUnknown down to FObject and then to UValue without a check at run time,
    // so the helper may be used just for names that lead to a UValue or to nothing.
    const int32 number = static_cast<UValue*>(static_cast<FObject*>(found))->getValue();
    found->release();
    return number;
}

} // namespace

// Runs a table of names against one tree of controllers. Whole name, path parts, blanks, variables
// and failures go through the same valueOf call, so a change in the order in which the wizard
// tries them shows up as a wrong number.
TEST(UIWizardValueNames, slashPathsWalkChildControllersThenTheWholeNameIsAsked) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    // The name "volume" is published on three levels with three numbers: 3 on the root, 5 on mixer
    // and 7 on strip. The number that comes back tells which controller answered, so a path that
    // stops a level too early or too late is noticed.
    SkinTestController* mixer = controller->addChild("mixer");
    mixer->addChild("strip")->publish("volume", intValue(7));
    mixer->publish("volume", intValue(5));
    controller->publish("volume", intValue(3));
    // A value published under a name with slashes is found when the path does not resolve.
    controller->publish("gone/strip/volume", intValue(9));
    // This value is reached through the name "track$i": with $i standing for 2 the builder has to
    // put the variable in before it asks the controller, which knows no "track$i".
    controller->publish("track2", intValue(2));

    struct Case {
        const char8* name;
        int32 value; // -1: nothing
    };
    // "mixer/strip/volume" walks from the root to mixer, then to strip, and asks there for
    // "volume", giving 7. "gone/strip/volume" fails at its first part, so the root is asked for
    // the whole text and answers 9. "mixer/gone/volume" fails too, but nothing is published under
    // that whole text, so the answer is -1 and not the 5 or 3 of a controller further up.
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
    // The variable has to be on the wizard before the loop starts. It stays there for the whole
    // table, which does no harm to the other rows because their names contain no "$i".
    wizard->pushVariable(new UIWizardVariable("$i", 2));
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(*wizard, c.name, controller->getController()), c.value) << c.name;
    // "volume" exists on the controller but none is passed here, so the wizard must not remember
    // the one from the calls before.
    EXPECT_EQ(valueOf(*wizard, "volume", nullptr), -1) << "no controller, no preference";
}

// Files preferences in a manager and then asks for them by name, with attention to the prefix, the
// blanks, the folder and the number of parts. The calls pass a null controller except for the
// last, so the answers in the table can come from the preferences alone.
TEST(UIWizardValueNames, prefNamesReachPreferenceValuesByFolderAndTitle) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    // This has to be asked before the manager is installed on the next line; afterwards it would
    // no longer test the case without one.
    EXPECT_EQ(wizard->getValue("pref:Record:Audio:PreRoll", nullptr), nullptr) << "no preference manager";
    auto manager = SharedPtr<GPreferenceManager>::adopt(testsupport::installedManager());
    // The title given to the constructor is "PreRoll", while addPreference below gets "Pre-Roll"
    // as its third argument. The table asks for "PreRoll" and expects 4, so it is the
    // constructor's title that a name must match.
    auto* preRoll = new GPreferenceValue(GPreferenceValue::kValueBox, u"PreRoll", intValue(4));
    ASSERT_TRUE(manager->addPreference(preRoll, GPreferencePath(u"Record/Audio"), "Pre-Roll"));
    // A plain GPreference carries no value. It is filed under Record so that "pref:Record:Page"
    // names something that exists and still has to give -1.
    auto* folder = new GPreference(u"Page");
    ASSERT_TRUE(manager->addPreference(folder, GPreferencePath(u"Record")));
    // Eighteen folders and the title are the nineteen parts a name may hold; one folder more
    // names nothing, although that preference is filed too.
    std::u16string folders;
    std::string deep = "pref:";
    // Builds the same folder chain in two spellings: slashes for filing and colons for asking.
    // After two passes folders is "F/F" and deep is "pref:F:F:". The first pass adds no slash,
    // because the path must not begin with one, while deep ends in a colon that waits for the
    // title.
    for (int32 i = 0; i < 18; ++i) {
        folders += i ? u"/F" : u"F";
        deep += "F:";
    }
    ASSERT_TRUE(
        manager->addPreference(new GPreferenceValue(GPreferenceValue::kValueBox, u"Deep", intValue(7)),
                               GPreferencePath(folders.c_str())));
    // With one more folder there are nineteen, and the title makes twenty parts, one beyond the
    // limit. The preference is really filed, so the -1 expected for it comes from the length of
    // the name and not from a missing entry.
    const std::u16string deeperFolders = folders + u"/F";
    ASSERT_TRUE(
        manager->addPreference(new GPreferenceValue(GPreferenceValue::kValueBox, u"Deeper", intValue(8)),
                               GPreferencePath(deeperFolders.c_str())));
    // This must be put together before the next line adds the title to deep. In the other order
    // the name would contain "DeepF:Deeper" and would fail for the wrong reason.
    const std::string deeper = deep + "F:Deeper";
    deep += "Deep";
    struct Case {
        const char8* name;
        int32 value;
    };
    // The last two rows keep pointers into deep and deeper, so neither string may be changed or go
    // out of scope while the table is in use. The other rows show that the prefix is needed and is
    // case-sensitive, that blanks around the parts are dropped, and that a title is looked for in
    // its own folder: "pref:Record:PreRoll" leaves out Audio and finds nothing.
    const Case cases[] = {
        {"pref:Record:Audio:PreRoll", 4},
        {"pref: Record : Audio : PreRoll", 4},
        {"pref:Record:PreRoll", -1},
        {"Record:Audio:PreRoll", -1},
        {"pref:", -1},
        {"Pref:Record:Audio:PreRoll", -1},
        {"pref:Record:Page", -1},
        {deep.c_str(), 7},
        {deeper.c_str(), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(valueOf(*wizard, c.name, nullptr), c.value) << c.name;
    // This controller publishes nothing, so the name fails there first and the wizard has to go on
    // to the preferences. With a null controller, as in the table, that step would not be covered.
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    EXPECT_EQ(valueOf(*wizard, "pref:Record:Audio:PreRoll", controller->getController()), 4)
        << "asked when the controller has no such value";
}

// Checks both results of resolveColor together: the bool it returns and the colour it writes,
// including that a failed call leaves the colour as it was.
TEST(UIWizardColors, colourNamesAreLiteralsSchemeNamesOrNothing) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    wizard->pushVariable(new UIWizardVariable("$c", "#00FF00"));
    struct Case {
        const char8* name;
        bool found;
        uint32 argb;
    };
    // Six digits are red, green and blue and get full alpha, so "#FF0000" becomes 0xFFFF0000. With
    // eight digits the alpha stands last in the text but first in the ARGB number: "#0000FF80" has
    // blue FF and alpha 80 and becomes 0x800000FF. "$c" is replaced by its text and then read as a
    // literal.
    const Case cases[] = {
        {"#FF0000", true, 0xFFFF0000u},         {"#0000FF80", true, 0x800000FFu}, {"$c", true, 0xFF00FF00u},
        {"no such colour", false, 0x12345678u}, {"", false, 0x12345678u},
    };
    for (const Case& c : cases) {
        // The start colour matches none of the colours in the table that are found. If a name that
        // is not found still wrote black or white into it, the comparison with 0x12345678 would
        // fail.
        UColor colour(0x12345678u);
        EXPECT_EQ(wizard->resolveColor(c.name, colour), c.found) << c.name;
        EXPECT_EQ(colour.getARGB(), c.argb) << c.name;
    }
    UColor untouched(0x12345678u);
    EXPECT_FALSE(wizard->resolveColor(nullptr, untouched));
}

// Covers each condition for unwrapping by a row in which that condition alone is not met, next to
// one row in which they all are.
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
        // The option is a flag of UBaseView, so it can be set in this branch alone. The "plain
        // view" row has option true in the table, but there is nothing on a UView to set, and its
        // container must come back unchanged.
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
            // Remembers the first child. It stays null for the row without children, which is why
            // the comparison below also asks for a non-null pointer; with two children it is the
            // first one, and that one must not be returned.
            if (!only) only = child;
        }
        // The call takes the container and gives back either the container itself or its child.
        // After it the test uses the result alone, since the container may be gone once it has
        // been unwrapped.
        UView* result = UIWizard::unwrapSingleChild(container);
        EXPECT_EQ(result == only && only != nullptr, c.unwrapped) << c.label;
        if (c.unwrapped) {
            // The child must be taken out of its container. A parent pointer left behind would
            // point to a view that has been dropped.
            EXPECT_EQ(result->getParent(), nullptr) << c.label;
        }
        // One release is enough for both outcomes: it gives back the container with its children,
        // or the child that came out of it.
        result->release();
    }
}

// Lets a controller look at the active scheme in the middle of the build, since nothing of it can
// be seen from outside once runDialog has returned. The template, the frame and the title are
// checked in the same run.
TEST(UIWizardDialogs, aDialogIsBuiltUnderTheDialogSchemeAndRestoresTheOneBefore) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    auto* description = new UIDescription;
    auto* page = new UIViewElement("View", "Page", FRect(0, 0, 200, 80));
    page->addView(new UIViewElement("View", "probe", FRect(10, 10, 20, 20)));
    description->addTemplate(page);
    wizard->setDescription(description);
    // The wizard holds the description from here on, and runDialog below still finds "Page" in it,
    // so the test gives back the reference that came from new.
    description->release();

    // The controller builds the probe itself and notes the scheme active then.
    class ProbeController : public SkinTestController {
    public:
        UView* createView(const char8* name, UIViewElement* element) override {
            // Returning null tells the builder to make the view itself. The controller steps in
            // for "probe" alone, so the rest of the page is built in the usual way.
            if (std::string(name) != "probe") return nullptr;
            activeDuringBuild = UScheme::getActiveScheme(nullptr);
            return new UView(URect(element->getSizeRect()), u"probe");
        }
        UScheme* activeDuringBuild = nullptr;
    };
    auto controller = SharedPtr<ProbeController>::adopt(new ProbeController);
    auto* dialogScheme = new UScheme;
    // The dialog scheme is a setting for the whole process, not for this wizard. It therefore has
    // to be taken back at the end of the test, or later tests would build their dialogs with it.
    UScheme::setDialogScheme(dialogScheme);
    std::string shownName;
    FRect shownFrame;
    {
        // The callback plays the user while the dialog is open. It has to copy name and frame now,
        // because the dialog is not available after runDialog returns, and it has to call
        // endDialog, or the modal run would not come to an end. Ending with kOkTag is what makes
        // runDialog return true.
        ModalUser user([&](UModalDialog& dialog) {
            shownName = dialog.getName().text8();
            shownFrame = dialog.getFrameRect().rect;
            dialog.endDialog(UModalDialog::kOkTag);
        });
        // The missing template is tried first, while shownName is still empty. After a dialog has
        // been shown the string would be filled, and the next line could no longer prove that the
        // callback did not run.
        EXPECT_FALSE(wizard->runDialog("Missing", controller->getController(), 0, nullptr, 5));
        EXPECT_TRUE(shownName.empty()) << "nothing shown without a template";
        EXPECT_TRUE(wizard->runDialog("Page", controller->getController(), 0, u"Title", 5));
    }
    EXPECT_EQ(controller->activeDuringBuild, dialogScheme);
    EXPECT_EQ(UScheme::getActiveScheme(nullptr), nullptr) << "restored afterwards";
    EXPECT_EQ(shownName, "Title") << "the dialog shows the title it was given";
    // The last argument of runDialog is a border that goes on both sides, so it counts twice in
    // each direction: 200 + 2 * 5 = 210 wide and 80 + 2 * 5 = 90 high.
    EXPECT_EQ(shownFrame.getWidth(), 200 + 2 * 5);
    EXPECT_EQ(shownFrame.getHeight(), 80 + 2 * 5);
    // The global pointer is cleared before the scheme is released, so that it does not go on
    // pointing to an object that is gone.
    UScheme::setDialogScheme(nullptr);
    dialogScheme->release();
}

// The title a dialog shows (a window's name is its title): the caller's, else its template's
// "title", else the template's name.
TEST(UIWizardDialogs, aDialogShowsTheGivenTitleElseItsTemplatesTitleElseItsName) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    // One template has a title of its own and the other has none, which gives the second and third
    // choice something to differ in. "Take Setup" with a blank cannot be confused with the name
    // "TakeSetup".
    wizard->addDescription("<skin><templates>"
                           "<template name=\"TakeSetup\" title=\"Take Setup\" size=\"0,0,100,40\"/>"
                           "<template name=\"Untitled\" size=\"0,0,100,40\"/>"
                           "</templates></skin>");
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    struct Case {
        const char8* templateName;
        const char16* title;
        const char* shown;
    };
    // The rows go down the order of preference. "TakeSetup" is shown once with the caller's title
    // and once without, so the same template has to give "Record Setup" and then "Take Setup".
    // "Untitled" has neither and falls back to its name.
    const Case cases[] = {
        {"TakeSetup", u"Record Setup", "Record Setup"},
        {"TakeSetup", nullptr, "Take Setup"},
        {"Untitled", nullptr, "Untitled"},
    };
    for (const Case& c : cases) {
        std::string shown;
        {
            // A new ModalUser is made for each row and goes out of scope before the comparison, so
            // the answer of one dialog cannot serve the next. The string it fills is declared
            // outside the block and outlives it.
            ModalUser user([&](UModalDialog& dialog) {
                shown = dialog.getName().text8();
                dialog.endDialog(UModalDialog::kOkTag);
            });
            EXPECT_TRUE(wizard->runDialog(c.templateName, controller->getController(), 0, c.title, 0));
        }
        EXPECT_EQ(shown, c.shown) << c.templateName;
    }
}

namespace {

using Attributes = std::vector<std::pair<const char8*, const char8*>>;

// A new element of the kind that read those attributes.
UIElement* element(int32 kind, const Attributes& attributes = {}) {
    // The attributes go in as text through readAttributes, so values such as "0,3" or "hscroll
    // vscroll" are parsed by the element itself. A test that uses this helper covers the parsing
    // as well as the build.
    UIElement* made = UIElement::createForKind(kind);
    UIAttributeList list;
    for (const auto& [name, value] : attributes) list.setValue(name, value);
    made->readAttributes(list);
    return made;
}

// A view element of the kind with that name and size.
UIViewElement* viewElement(int32 kind, const char8* name, FRect size = FRect(0, 0, 10, 10)) {
    // Name and size are set directly and readAttributes is not called, so other attributes keep
    // their defaults. The cast is not checked: kind must be one whose element is a UIViewElement.
    // Unlike a size text, which gives width and height, the rect here gives right and bottom.
    auto* made = static_cast<UIViewElement*>(UIElement::createForKind(kind));
    made->setName(name);
    made->setSizeRect(size);
    return made;
}

// Returns the child with its own static type, so that calls can be nested and the result can be
// filled further. The tests do not release the child afterwards; it belongs to the tree of its
// parent.
template <class Element> Element* add(UIElement* parent, Element* child) {
    parent->addChild(child);
    return child;
}

// A skin manager of its own with a description whose templates the test writes in code.
class TemplateBuild : public ::testing::Test {
protected:
    // The wizard keeps the description, so the reference from new is given back at once and the
    // member is left as a plain pointer. It is valid as long as the wizard holds this description;
    // a test that set another one could no longer use newTemplate.
    void SetUp() override {
        description = new UIDescription;
        wizard->setDescription(description);
        description->release();
    }
    // Tests that run over a table call this again with the same name, for example "Kinds", and
    // expect build to use the template added last. Children may be added after the call, since
    // nothing is built before build is called.
    UITemplateElement* newTemplate(const char8* name, FRect size = FRect(0, 0, 200, 100)) {
        auto* made = static_cast<UITemplateElement*>(viewElement(UIElement::kTemplate, name, size));
        description->addTemplate(made);
        return made;
    }
    // The names of the view's subviews, in order.
    static std::vector<std::string> names(const UView& view) {
        // Looks at the direct subviews and does not go deeper, so nested views do not appear in
        // the list. The order is that of the view itself, which lets the tests check the order of
        // building.
        std::vector<std::string> out;
        for (int32 i = 0; i < view.countSubViews(); ++i)
            out.push_back(view.getSubViewAt(i)->getName().text8());
        return out;
    }
    // namesViews: the controller makes the plain views, named as the builder asked for them.
    SharedPtr<UView> build(const char8* name, bool namesViews = true) {
        // The flag is set anew on each call, so a test that builds twice does not carry the
        // setting over. Tests that check the names of plain views mostly leave it on; those that
        // check the class the builder chooses turn it off, so that the controller does not make
        // the view in its place.
        controller->namesViews = namesViews;
        return SharedPtr<UView>::adopt(wizard->createView(name, nullptr, controller->getController()));
    }

    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    SharedPtr<SkinTestController> controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    // Borrowed from the wizard, not owned; see SetUp. It must not be released here.
    UIDescription* description = nullptr;
};

} // namespace

// Each row describes a loop and the views it must leave behind, with names and left edges checked
// separately. The names show which passes were built, and the edges show how far the offset had
// moved by then.
TEST_F(TemplateBuild, loopsCountByStepTowardsTheRangesEndAndHonourTheirConditionStyles) {
    struct Case {
        const char8* label;
        Attributes loop;
        std::vector<const char8*> defined;
        std::vector<std::string> names;
        std::vector<int32> lefts;
    };
    // With step 2 the range 0 to 3 gives 0 and 2; the next value, 4, lies past the end. The offset
    // counts passes and not the variable, so cell2 stands at 10. In the condition rows ok0 and ok2
    // are defined and pass 1 fails: without a style the loop ends after cell0, with failskip the
    // failed pass moves nothing and cell2 stands at 10, and with failspace it still uses up 10, so
    // cell2 stands at 20.
    const Case cases[] = {
        {"0 to 3", {{"range", "0,3"}}, {}, {"cell0", "cell1", "cell2", "cell3"}, {0, 10, 20, 30}},
        {"3 to 0", {{"range", "3,0"}}, {}, {"cell3", "cell2", "cell1", "cell0"}, {0, 10, 20, 30}},
        {"step 2", {{"range", "0,3"}, {"step", "2"}}, {}, {"cell0", "cell2"}, {0, 10}},
        // A step of 0 counts as 1, a negative one by its size: the loop ends either way.
        {"step 0",
         {{"range", "0,3"}, {"step", "0"}},
         {},
         {"cell0", "cell1", "cell2", "cell3"},
         {0, 10, 20, 30}},
        {"step -2", {{"range", "0,3"}, {"step", "-2"}}, {}, {"cell0", "cell2"}, {0, 10}},
        {"step -1 down", {{"range", "2,0"}, {"step", "-1"}}, {}, {"cell2", "cell1", "cell0"}, {0, 10, 20}},
        {"one pass", {{"range", "5,5"}}, {}, {"cell5"}, {0}},
        {"a failing pass ends the loop",
         {{"range", "0,3"}, {"condition", "ok$i"}},
         {"ok0", "ok2"},
         {"cell0"},
         {0}},
        {"failskip keeps the place",
         {{"range", "0,3"}, {"condition", "ok$i"}, {"style", "failskip"}},
         {"ok0", "ok2"},
         {"cell0", "cell2"},
         {0, 10}},
        {"failspace keeps the room",
         {{"range", "0,3"}, {"condition", "ok$i"}, {"style", "failspace"}},
         {"ok0", "ok2"},
         {"cell0", "cell2"},
         {0, 20}},
    };
    for (const Case& c : cases) {
        // The label doubles as the template's name. The labels differ, so every row builds its own
        // template although the templates of earlier rows are still in the description.
        UITemplateElement* row = newTemplate(c.label);
        Attributes attributes = c.loop;
        // Variable and offset are the same for all rows and are added here, which keeps the table
        // down to what differs. An offset of 10,0 moves in x alone, so the left edge is enough to
        // tell the position.
        attributes.push_back({"variable", "$i"});
        attributes.push_back({"offset", "10,0"});
        UIElement* loop = add(row, element(UIElement::kFor, attributes));
        add(loop, viewElement(UIElement::kView, "cell$i"));
        // The conditions are defined just for this row and removed at the end of the pass. If ok0
        // and ok2 stayed defined, a later row would depend on the rows before it.
        for (const char8* name : c.defined) wizard->addCondition(name);
        SharedPtr<UView> view = build(c.label);
        ASSERT_NE(view.get(), nullptr) << c.label;
        EXPECT_EQ(names(*view), c.names) << c.label;
        std::vector<int32> lefts;
        for (int32 i = 0; i < view->countSubViews(); ++i)
            lefts.push_back(view->getSubViewAt(i)->getFrameRect().rect.left);
        EXPECT_EQ(lefts, c.lefts) << c.label;
        // The loop pushes its variable for its passes and must take it off again, also when a
        // failing condition ends it early, as one of the rows does.
        EXPECT_EQ(wizard->countVariables(), 0) << c.label;
        for (const char8* name : c.defined) wizard->removeCondition(name);
    }
}

// The controller does not make the views here, so the names must come from the builder itself,
// both for a plain view and for an edit field. A pass builds all children before the next begins,
// hence cell0, edit0, cell1, edit1 and not both cells first.
TEST_F(TemplateBuild, viewsTheBuilderNamesTakeTheirNameWithItsVariables) {
    UITemplateElement* row = newTemplate("Row");
    UIElement* loop = add(row, element(UIElement::kFor, {{"variable", "$i"}, {"range", "0,1"}}));
    add(loop, viewElement(UIElement::kView, "cell$i"));
    add(loop, viewElement(UIElement::kEdit, "edit$i"));
    SharedPtr<UView> view = build("Row", false);
    EXPECT_EQ(names(*view), (std::vector<std::string>{"cell0", "edit0", "cell1", "edit1"}));
}

// Builds one page with a set, two mutables and some variants, and reads from the list of names
// which of them were in force when. What is defined for the children must be gone for the sibling
// that follows and after the build.
TEST_F(TemplateBuild, setAndMutableDefineTheirNamesOnlyWhileTheirChildrenAreBuilt) {
    // This name is defined before the build and also listed by the set below, which makes it the
    // one case where the set could either keep or remove a name it did not bring in.
    wizard->addCondition("already");
    UITemplateElement* page = newTemplate("Page");
    // The bar separates two names to define; it is not a choice between them. The variant inside
    // asks for both with AND, so "both" is built only if the set has defined the two of them
    // together.
    UIElement* set = add(page, element(UIElement::kSet, {{"condition", "solo | already"}}));
    UIElement* both = add(set, element(UIElement::kVariant, {{"condition", "solo AND already"}}));
    add(both, viewElement(UIElement::kView, "both"));
    // Three variables face a single setting: $a becomes "x", while $b and $c become empty and do
    // not stay as text. "v$a$b$c." therefore turns into "vx.", and the full stop shows that
    // nothing is left between. "imposed" is a condition that holds for the children, which the
    // variant inside proves.
    UIElement* changing =
        add(page, element(UIElement::kMutable,
                          {{"variable", "$a|$b|$c"}, {"setting", "x"}, {"impose", "imposed"}}));
    add(changing, viewElement(UIElement::kView, "v$a$b$c."));
    UIElement* imposed = add(changing, element(UIElement::kVariant, {{"condition", "imposed"}}));
    add(imposed, viewElement(UIElement::kView, "imposed"));
    // The condition "missing" is not defined, so $a is not set to "y". The children are built all
    // the same, and with no variable of that name the text "w$a" stays as it is.
    UIElement* refused = add(
        page, element(UIElement::kMutable, {{"variable", "$a"}, {"setting", "y"}, {"condition", "missing"}}));
    add(refused, viewElement(UIElement::kView, "w$a"));
    // This variant comes after the set and asks for "solo", which must no longer be defined by
    // then. "after" is missing from the expected names for that reason.
    add(page, element(UIElement::kVariant, {{"condition", "solo"}}))
        ->addChild(viewElement(UIElement::kView, "after"));

    SharedPtr<UView> view = build("Page");
    // Missing settings are empty; a mutable whose condition fails pushes nothing.
    EXPECT_EQ(names(*view), (std::vector<std::string>{"both", "vx.", "imposed", "w$a"}));
    EXPECT_FALSE(wizard->isConditionDefined("solo"));
    EXPECT_FALSE(wizard->isConditionDefined("already"))
        << "a set removes what it named, also a name defined before";
    EXPECT_FALSE(wizard->isConditionDefined("imposed"));
    EXPECT_EQ(wizard->countVariables(), 0);
}

// A controller element changes the controller that its children ask for their values. The test has
// one that names an existing child controller and one that does not.
TEST_F(TemplateBuild, controllerElementsBindTheirChildrenToAChildControllerOrSkipThem) {
    SkinTestController* mixer = controller->addChild("mixer");
    // "volume" is published on mixer and not on the root. If the text display below holds this
    // value, its name must have been looked up on the child controller.
    UValue* volume = mixer->publish("volume", intValue(7));
    UITemplateElement* page = newTemplate("Page");
    UIElement* scope = add(page, element(UIElement::kController, {{"name", "mixer"}}));
    add(scope, viewElement(UIElement::kText, "volume"));
    // There is no child controller "gone". The children are then left out and not bound to the
    // outer controller, so the page ends up with one subview, not two.
    UIElement* gone = add(page, element(UIElement::kController, {{"name", "gone"}}));
    add(gone, viewElement(UIElement::kView, "never"));
    SharedPtr<UView> view = build("Page");
    ASSERT_EQ(view->countSubViews(), 1);
    UView* text = view->getSubViewAt(0);
    ASSERT_TRUE(text->isTypeOf("UTextDisplay"));
    EXPECT_EQ(static_cast<UTextDisplay*>(text)->getValue(), volume);
}

// Builds a page with a single element for each row and compares the class of the view and the
// value it holds. The rows share a name and a size, so the kind and the few extra attributes
// decide the outcome.
TEST_F(TemplateBuild, eachKindBuildsItsClassBoundToItsValueAndTheStructuralKindsNothing) {
    controller->publish("level", intValue(1));
    struct Case {
        int32 kind;
        const char8* className; // null: nothing is built
        Attributes extra = {};
    };
    // Several kinds appear twice because an attribute chooses the class: a switch is a UTextSwitch
    // with a title and a UTransparentButton without one. A null class means that the page must
    // stay empty, either because a resource or class is missing or because the kind describes
    // something that is not a view.
    const Case cases[] = {
        {UIElement::kButton, "UTextButton"},
        {UIElement::kHelpButton, "UHelpButton"},
        {UIElement::kCheckBox, "UCustomCheckBox"},
        {UIElement::kText, "UTextDisplay"},
        {UIElement::kEdit, "UTextEdit"},
        {UIElement::kOptMenu, "UValueOptionMenu"},
        {UIElement::kLabel, "ULabel"},
        {UIElement::kMultiPane, "UMultiPane"},
        {UIElement::kView, "UView"},
        {UIElement::kValueBox, "UValueBox"},
        {UIElement::kRationalBox, "URationalValueBox"},
        {UIElement::kTextView, "UTextView"},
        {UIElement::kRowCol, "URowColumn"},
        {UIElement::kRack, "URackView"},
        {UIElement::kDecor, "UFrame"},
        // Without both bitmaps a scale is drawn.
        {UIElement::kBitmapScale, "UDrawnScale"},
        // A titled switch shows its title as a text switch; an untitled one without a bitmap is
        // a transparent button.
        {UIElement::kSwitch, "UTextSwitch", {{"title", "Record"}}},
        {UIElement::kSwitch, "UTransparentButton"},
        {UIElement::kRadioGroup, "URadioGroup"},
        // Without a film strip of its parts a scroll bar is the scheme's.
        {UIElement::kScrollBar, "UScrollBar"},
        {UIElement::kScrollBar, "UScrollBar", {{"style", "vertical"}, {"bitmaps", "noSuchStrip"}}},
        // Without bitmaps a knob is drawn.
        {UIElement::kKnob, "UKnob"},
        {UIElement::kRingKnob, "URingKnob"},
        // Required resources missing: a display without its strip.
        {UIElement::kBitmapDisplay, nullptr},
        // A control of a class no one registered.
        {UIElement::kControl, nullptr, {{"class", "password"}}},
        {UIElement::kTagList, nullptr},
        {UIElement::kItem, nullptr},
        {UIElement::kValueDefine, nullptr},
        {UIElement::kWindowComposer, nullptr},
    };
    for (const Case& c : cases) {
        UITemplateElement* page = newTemplate("Kinds");
        Attributes attributes = {{"name", "level"}, {"size", "0,0,10,10"}};
        // The extra attributes are appended to the shared name and size. No row repeats one of
        // those two, so the order in which they are set does not matter.
        attributes.insert(attributes.end(), c.extra.begin(), c.extra.end());
        add(page, element(c.kind, attributes));
        SharedPtr<UView> view = build("Kinds", false);
        ASSERT_NE(view.get(), nullptr);
        if (!c.className) {
            EXPECT_EQ(view->countSubViews(), 0) << c.kind;
            // With nothing built there is no subview to look at, so the rest of the pass, which
            // takes subview 0, has to be skipped.
            continue;
        }
        ASSERT_EQ(view->countSubViews(), 1) << c.kind;
        UView* made = view->getSubViewAt(0);
        // With false as second argument the base classes are not asked, so a view of a derived
        // class does not pass for the one in the table.
        EXPECT_TRUE(made->isTypeOf(c.className, false)) << c.className << " for kind " << c.kind;
        // A help button shows help, it edits no value.
        if (made->isTypeOf("UControl") && c.kind != UIElement::kHelpButton) {
            // The pointers are compared, not the numbers: the control must share the published
            // value object. A control with a value of its own that happened to hold 1 would fail.
            EXPECT_EQ(static_cast<UControl*>(made)->getValue(), controller->findValue("level"))
                << c.className;
        }
    }
    // A dependent view without its value is not built; with one it is.
    UITemplateElement* page = newTemplate("Kinds");
    // No template "Inner" is added in this test, for either of the two elements. They differ in
    // the name of the value alone, so it is the value that decides whether the view is built.
    add(page, element(UIElement::kDependentContentView, {{"name", "missing"}, {"template", "Inner"}}));
    add(page, element(UIElement::kDependentContentView, {{"name", "level"}, {"template", "Inner"}}));
    SharedPtr<UView> view = build("Kinds", false);
    ASSERT_EQ(view->countSubViews(), 1);
    EXPECT_TRUE(view->getSubViewAt(0)->isTypeOf("UDependentContentView", false));
}

TEST_F(TemplateBuild, kindsWhoseClassesComeLaterStandInAsPlainViewsWithRectTitleAndAttach) {
    int32 standIns = 0;
    for (int32 kind = 0; kind < UISkinTags::kKindCount; ++kind) {
        if (!UIWizard::isStandInKind(kind)) continue;
        ++standIns;
        UITemplateElement* page = newTemplate("Kinds");
        // The size text gives left, top, width and height: "5,6,30,40" has to become the rect 5,
        // 6, 35, 46. The four numbers differ, so a mix-up of size and edge would show.
        auto* made = static_cast<UIViewElement*>(
            add(page, element(kind, {{"title", "Stand-in"}, {"size", "5,6,30,40"}, {"attach", "right"}})));
        ASSERT_TRUE(made->isKindOf(UIElement::kView)) << kind;
        // Children of a stand-in are still built into it.
        add(made, viewElement(UIElement::kView, "inner", FRect(1, 1, 5, 5)));
        SharedPtr<UView> view = build("Kinds", false);
        ASSERT_EQ(view->countSubViews(), 1) << kind;
        UView* plain = view->getSubViewAt(0);
        // The class name is compared as text, because isTypeOf in its plain form would also accept
        // classes derived from UView.
        EXPECT_STREQ(plain->getClassName(), "UView") << kind;
        EXPECT_EQ(plain->getFrameRect().rect, FRect(5, 6, 35, 46)) << kind;
        EXPECT_EQ(plain->getName(), String(u"Stand-in")) << kind;
        EXPECT_EQ(plain->getAttach(), static_cast<uint32>(UView::kAttachRight)) << kind;
        EXPECT_EQ(plain->countSubViews(), 1) << kind;
    }
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kExpandable)) << "builds its own class";
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kSizeHandle)) << "builds its own class";
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kMultiPane)) << "keeps its own least form";
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kButton));
    EXPECT_GT(standIns, 0);
}

// Builds controls whose size text has a zero for width, height or both, and checks that the zero
// is filled from the scheme while a given number is kept.
TEST_F(TemplateBuild, emptyWidthsAndHeightsTakeTheActiveSchemesMetricOfTheKind) {
    auto scheme = SharedPtr<UScheme>::adopt(new UScheme);
    // The numbers are all different, so the size of the built view tells which metric was read.
    // Had two metrics the same value, a control taking the wrong one would go unnoticed.
    const int32 metrics[][2] = {{UScheme::kButtonHeight, 21},      {UScheme::kButtonWidth, 71},
                                {UScheme::kDataFieldHeight, 17},   {UScheme::kDataFieldWidth, 93},
                                {UScheme::kRadioButtonHeight, 15}, {UScheme::kCheckBoxHeight, 13}};
    for (const auto& [index, value] : metrics) scheme->setMetric(index, value);
    // The scheme is the active one until this object goes out of scope at the end of the test, so
    // it must be declared before the builds and stay alive through them.
    SchemeOverrideScope active(scheme.get());
    struct Case {
        int32 kind;
        const char8* size;
        Attributes extra;
        FRect expected;
    };
    // For a button at "2,3,0,0" both metrics are used: 2 + 71 = 73 and 3 + 21 = 24. With
    // "2,3,40,0" the width 40 is kept, giving 42, and the height alone comes from the scheme. The
    // label keeps its height of 30 and takes the data field's width, 1 + 93 = 94. The up-down box
    // uses the button height in both directions, hence 21 by 21.
    const Case cases[] = {
        {UIElement::kButton, "2,3,0,0", {}, FRect(2, 3, 73, 24)},
        {UIElement::kButton, "2,3,40,0", {}, FRect(2, 3, 42, 24)},
        {UIElement::kSwitch, "0,0,0,0", {{"title", "Rec"}}, FRect(0, 0, 71, 21)},
        // Check boxes and radio buttons then fit their width to the title.
        {UIElement::kCheckBox, "0,0,0,0", {}, FRect(0, 0, 13, 13)},
        {UIElement::kRadioButton, "0,0,0,0", {}, FRect(0, 0, 15, 15)},
        {UIElement::kEdit, "0,0,0,0", {}, FRect(0, 0, 93, 17)},
        {UIElement::kLabel, "1,1,0,30", {}, FRect(1, 1, 94, 31)},
        {UIElement::kUpDownBox, "0,0,0,0", {}, FRect(0, 0, 21, 21)},
        // Kinds without a metric keep their size, and so does a switch without a title.
        {UIElement::kRowCol, "0,0,0,0", {}, FRect(0, 0, 0, 0)},
        {UIElement::kSwitch, "0,0,0,0", {}, FRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        UITemplateElement* page = newTemplate("Sizes");
        Attributes attributes = {{"name", "sized"}, {"size", c.size}};
        attributes.insert(attributes.end(), c.extra.begin(), c.extra.end());
        add(page, element(c.kind, attributes));
        SharedPtr<UView> view = build("Sizes", false);
        ASSERT_EQ(view->countSubViews(), 1) << c.kind;
        UView* built = view->getSubViewAt(0);
        FRect expected = c.expected;
        // Boxes set their own width after the scheme's size has been applied, and it depends on
        // the font. The right edge from the table is therefore replaced by a calculated one; left,
        // top and bottom are still compared as listed.
        if (built->isTypeOf("UCheckBoxBase")) {
            auto* box = static_cast<UCheckBoxBase*>(built);
            const UScheme* dialog = UScheme::getDialogScheme();
            // The width has to be measured with the font the box itself uses: font 1 of the dialog
            // scheme, or a default UFont if no dialog scheme is set.
            const UFont font = dialog ? dialog->getFont(1) : UFont();
            const int32 title = font.getStringWidth(box->getTitle().text16());
            // The left edge in these rows is 0, so the width can serve as the right edge. A box
            // with a title needs the box, a gap and the text; one without needs the box and a
            // small fixed extra in place of gap and text.
            expected.right =
                box->getBoxSize() +
                (box->getTitle().isEmpty() ? UCheckBoxBase::kEmptyExtra : UCheckBoxBase::kTitleGap + title);
        }
        EXPECT_EQ(built->getFrameRect().rect, expected) << c.kind << " " << c.size;
    }
}

// Covers two things that pull against each other: the group must find controls at any depth as its
// buttons, yet building and collecting must not create them a second time.
TEST_F(TemplateBuild, aRadioGroupTakesItsControlsAlsoNestedOnesAsButtons) {
    controller->publish("choice", intValue(0));
    // A radio group's controls, also nested ones, are its buttons; its children are built once.
    UITemplateElement* page = newTemplate("Group");
    UIElement* group =
        add(page, element(UIElement::kRadioGroup, {{"name", "choice"}, {"size", "0,0,90,30"}}));
    for (const char8* name : {"a", "b"})
        add(group, element(UIElement::kSwitch, {{"name", name}, {"size", "0,0,20,20"}}));
    // The plain view between the group and the third switch is not a button itself. It counts
    // among the subviews, while the switch inside it counts among the buttons.
    UIElement* box = add(group, element(UIElement::kView, {{"name", "box"}, {"size", "0,0,30,30"}}));
    add(box, element(UIElement::kSwitch, {{"name", "c"}, {"size", "0,0,20,20"}}));
    SharedPtr<UView> view = build("Group", false);
    ASSERT_EQ(view->countSubViews(), 1);
    ASSERT_TRUE(view->getSubViewAt(0)->isTypeOf("URadioGroup", false));
    auto* built = static_cast<URadioGroup*>(view->getSubViewAt(0));
    // Both counts are 3 but of different things: the subviews are a, b and box, the buttons are a,
    // b and c. Children built twice would give six subviews.
    EXPECT_EQ(built->countSubViews(), 3) << "built once";
    EXPECT_EQ(built->countButtons(), 3) << "the nested switch is a button too";
}

// Two small rules on one page, each with its counterpart: a button with and without the default
// style, and a check box whose title value exists and one whose title value does not.
TEST_F(TemplateBuild, aDefaultButtonIsTheDialogsDefaultAndACheckBoxTakesItsTitleValue) {
    auto* caption = new UStringValue(u"From value");
    controller->publish("caption", caption);
    UITemplateElement* page = newTemplate("Page");
    add(page, element(UIElement::kButton, {{"name", "ok"}, {"title", "OK"}, {"style", "default"}}));
    add(page, element(UIElement::kButton, {{"name", "cancel"}, {"title", "Cancel"}}));
    // Both boxes have the title "Own" in the element. The first finds the value "caption" and
    // shows its text instead; the second names a value that is not published and has to fall back
    // to "Own", not to an empty title.
    add(page, element(UIElement::kCheckBox, {{"name", "box"}, {"title", "Own"}, {"title-value", "caption"}}));
    add(page, element(UIElement::kCheckBox, {{"name", "box2"}, {"title", "Own"}, {"title-value", "none"}}));
    SharedPtr<UView> view = build("Page", false);
    ASSERT_EQ(view->countSubViews(), 4);
    EXPECT_TRUE(static_cast<UControl*>(view->getSubViewAt(0))->isStdDefault());
    EXPECT_FALSE(static_cast<UControl*>(view->getSubViewAt(1))->isStdDefault());
    EXPECT_EQ(static_cast<UCheckBoxBase*>(view->getSubViewAt(2))->getTitle(), String(u"From value"));
    EXPECT_EQ(static_cast<UCheckBoxBase*>(view->getSubViewAt(3))->getTitle(), String(u"Own"));
}

// A view with the name of a template is replaced by that template, so this one would contain
// itself without end. The build must stop by itself and still return the part built so far.
TEST_F(TemplateBuild, aTemplateReachingItselfStopsSixteenTemplatesDeep) {
    UITemplateElement* loop = newTemplate("Loop");
    // The size is zero, so the inner view takes the size of the template and does not shrink to
    // nothing on the way down.
    add(loop, viewElement(UIElement::kView, "Loop", FRect(0, 0, 0, 0)));
    SharedPtr<UView> view = build("Loop", false);
    ASSERT_NE(view.get(), nullptr);
    int32 depth = 1;
    // The outer view counts as the first level, which is why depth starts at 1, and each step goes
    // to the single subview inside. The loop ends at the innermost view, which has no subviews.
    for (UView* inner = view.get(); inner->countSubViews() > 0; inner = inner->getSubViewAt(0)) ++depth;
    EXPECT_EQ(depth, UIWizard::kMaxTemplateDepth);
}

namespace {

// The views of that name anywhere below view.
int32 countNamed(UView& view, const std::string& name) {
    // Counts through the whole tree below view but leaves out view itself, so a caller that wants
    // the root counted has to add it. A match does not end the search: the views below it are
    // counted as well.
    int32 count = 0;
    for (int32 i = 0; i < view.countSubViews(); ++i) {
        UView* sub = view.getSubViewAt(i);
        if (name == sub->getName().text8()) ++count;
        count += countNamed(*sub, name);
    }
    return count;
}

} // namespace

// A template can come back to itself as a placed view, as wallpaper, through the child of a
// mutable or as the content of a scroll view. The limit has to hold on all four ways, so each has
// a template of its own in the text.
TEST(UIWizardTemplateCycles, everyWayATemplateReachesItselfEndsSixteenTemplatesDeep) {
    // Each template marks every build of its children with a "level" view.
    const char8* const text = R"(<skin><templates>
  <template name="Placing" size="0,0,10,10"><view name="level" size="0,0,5,5"/><view name="Placing" size="0,0,0,0"/></template>
  <template name="Papered" size="0,0,10,10" wallpaper="Papered"><view name="level" size="0,0,5,5"/></template>
  <template name="Changing" size="0,0,10,10"><view name="level" size="0,0,5,5"/><mutable variable="$v" setting="1" child="Changing"/></template>
  <template name="Scrolled" size="0,0,10,10"><view name="level" size="0,0,5,5"/><scrollview size="0,0,10,10" child="Scrolled"/></template>
</templates></skin>)";
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    wizard->addDescription(text);
    for (const char8* name : {"Placing", "Papered", "Changing", "Scrolled"}) {
        // No controller is passed, so the views are made by the builder and nothing but the depth
        // limit can end the nesting.
        SharedPtr<UView> view = SharedPtr<UView>::adopt(wizard->createView(name, nullptr, nullptr));
        ASSERT_NE(view.get(), nullptr) << name;
        // Template builds nest at most 16 deep.
        EXPECT_EQ(countNamed(*view, "level"), 16) << name;
        // "Changing" pushes $v again on each level. All of those must have been taken off when the
        // build returns, also on the level at which the limit stopped it.
        EXPECT_EQ(wizard->countVariables(), 0) << name;
    }
}

// The four scroll views differ in where their content comes from: none, a single child, two
// children, and a template named by the "child" attribute.
TEST_F(TemplateBuild, aScrollViewScrollsItsOnlyViewOrAContentViewAndWithoutContentIsLeftOut) {
    UITemplateElement* inner = newTemplate("Inner");
    add(inner, viewElement(UIElement::kView, "fromTemplate", FRect(0, 0, 300, 400)));
    UITemplateElement* page = newTemplate("Page");
    add(page, viewElement(UIElement::kScrollView, "empty", FRect(0, 0, 50, 50)));
    // The rect is empty, so the scroll view takes its size from its only child and becomes 120 by
    // 80.
    UIElement* one = add(page, viewElement(UIElement::kScrollView, "one", FRect(0, 0, 0, 0)));
    add(one, viewElement(UIElement::kView, "only", FRect(0, 0, 120, 80)));
    // Two children cannot both be the view that is scrolled, so they go into a content view
    // between. The scroll view has a size here and keeps it at 60 by 60.
    UIElement* two = add(page, viewElement(UIElement::kScrollView, "two", FRect(0, 0, 60, 60)));
    add(two, viewElement(UIElement::kView, "left", FRect(0, 0, 100, 10)));
    add(two, viewElement(UIElement::kView, "right", FRect(100, 0, 200, 10)));
    UIElement* templated = add(page, element(UIElement::kScrollView, {{"child", "Inner"}}));
    // This element was made from attributes and got no size there, so the size is set afterwards.
    // It must hold against the 300 by 400 of the content, which shows that content is to be
    // scrolled and not fitted.
    static_cast<UIViewElement*>(templated)->setSizeRect(FRect(0, 0, 70, 70));

    SharedPtr<UView> view = build("Page");
    ASSERT_EQ(view->countSubViews(), 3) << "the empty scroll view adds nothing";
    struct Expected {
        const char8* client;
        int32 width;
        int32 height;
    };
    // An empty client name stands for "two", whose content view is made by the builder; the search
    // is then without effect and the size alone is checked. The order is that of the page without
    // the empty scroll view, so "one" is at 0.
    const Expected expected[] = {{"only", 120, 80}, {"", 60, 60}, {"fromTemplate", 70, 70}};
    for (int32 i = 0; i < 3; ++i) {
        UView* scroll = view->getSubViewAt(i);
        ASSERT_TRUE(scroll->isTypeOf("UScrollView")) << i;
        const FRect& frame = scroll->getFrameRect().rect;
        EXPECT_EQ(frame.getWidth(), expected[i].width) << i;
        EXPECT_EQ(frame.getHeight(), expected[i].height) << i;
        bool found = false;
        // The scrolled view may lie at some depth inside the scroll view, so the test searches the
        // tree with a stack of views still to visit and does not rely on how the scroll view
        // arranges its parts. The scroll view itself is left out, since its own name is not the
        // one looked for.
        std::vector<UView*> open{scroll};
        while (!open.empty() && !found) {
            UView* at = open.back();
            open.pop_back();
            if (at != scroll && std::string(at->getName().text8()) == expected[i].client &&
                *expected[i].client)
                found = true;
            for (int32 k = 0; k < at->countSubViews(); ++k) open.push_back(at->getSubViewAt(k));
        }
        if (*expected[i].client) {
            EXPECT_TRUE(found) << expected[i].client;
        }
    }
}

// The scheme asks for bars of 24 pixels, and the scroll view from the skin must not follow it. A
// scheme with 16 would let the test pass either way.
TEST_F(TemplateBuild, aScrollViewsBarsAreSixteenPixelsWideWhateverTheScheme) {
    auto* scheme = new UScheme;
    scheme->setMetric(UScheme::kScrollBarWidth, 24);
    // The default scheme holds for the whole process and is needed during the build alone. It is
    // taken back right after it and before the first ASSERT, because a failing ASSERT leaves the
    // test at once and would leave a released or foreign scheme set for the tests that follow.
    UScheme::setDefaultScheme(scheme);
    UITemplateElement* page = newTemplate("Page");
    UIElement* scrolled = add(page, element(UIElement::kScrollView, {{"style", "hscroll vscroll"}}));
    static_cast<UIViewElement*>(scrolled)->setSizeRect(FRect(0, 0, 100, 80));
    add(scrolled, viewElement(UIElement::kView, "content", FRect(0, 0, 300, 300)));
    SharedPtr<UView> view = build("Page");
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
    ASSERT_EQ(view->countSubViews(), 1);
    ASSERT_TRUE(view->getSubViewAt(0)->isTypeOf("UScrollView"));
    auto* scroll = static_cast<UScrollView*>(view->getSubViewAt(0));
    ASSERT_NE(scroll->getVerticalBar(), nullptr);
    ASSERT_NE(scroll->getHorizontalBar(), nullptr);
    EXPECT_EQ(scroll->getVerticalBar()->getFrameRect().rect.getWidth(), 16);
    EXPECT_EQ(scroll->getHorizontalBar()->getFrameRect().rect.getHeight(), 16);
    URect clip;
    ASSERT_TRUE(scroll->getClipFrame(clip));
    // What remains for the content is the frame less one bar in each direction: 100 - 16 = 84 wide
    // and 80 - 16 = 64 high.
    EXPECT_EQ(clip.rect, FRect(0, 0, 84, 64));
}

// Three views side by side need two separators, one between a and b and one between b and c. The
// view outside the separated element must not take part.
TEST_F(TemplateBuild, separatedViewsGetASeparatorBetweenEachPairOfNeighbours) {
    UITemplateElement* page = newTemplate("Page");
    add(page, viewElement(UIElement::kView, "before", FRect(0, 0, 10, 10)));
    UIElement* split = add(page, element(UIElement::kSeparated, {{"min-topleft", "20"}}));
    add(split, viewElement(UIElement::kView, "a", FRect(0, 0, 50, 100)));
    add(split, viewElement(UIElement::kView, "b", FRect(50, 0, 100, 100)));
    add(split, viewElement(UIElement::kView, "c", FRect(100, 0, 150, 100)));
    SharedPtr<UView> view = build("Page");
    std::vector<std::string> classes;
    for (int32 i = 0; i < view->countSubViews(); ++i)
        classes.push_back(view->getSubViewAt(i)->getClassName());
    // The separators come after the views and not between them: index 0 is "before", 1 to 3 are a,
    // b and c, and 4 and 5 are the separators. The indices used below depend on this order.
    EXPECT_EQ(classes, (std::vector<std::string>{"UView", "UView", "UView", "UView", "USeparatorView",
                                                 "USeparatorView"}));
    ASSERT_EQ(view->countSubViews(), 6);
    // The first separator joins subviews 1 and 2, the second 2 and 3, so b is the second pane of
    // one and the first pane of the other. "min-topleft" arrives as the least size of the first
    // pane.
    auto* first = static_cast<USeparatorView*>(view->getSubViewAt(4));
    EXPECT_EQ(first->firstPaneView(0), view->getSubViewAt(1));
    EXPECT_EQ(first->secondPaneView(0), view->getSubViewAt(2));
    EXPECT_EQ(first->getMinFirst(), 20);
    auto* second = static_cast<USeparatorView*>(view->getSubViewAt(5));
    EXPECT_EQ(second->firstPaneView(0), view->getSubViewAt(2));
    EXPECT_EQ(second->secondPaneView(0), view->getSubViewAt(3));
}

namespace {

// The text of a view attribute; empty when the view has none.
std::string viewAttribute(UView& view, const char8* name) {
    // The cast to const selects the const form of getAttributeList, so that a look at the
    // attributes goes through the reading side of the view. Both a missing attribute and one
    // without text end as an empty string, which the tests cannot tell apart.
    FStringIDAttribute* cell = findAttributeValue(static_cast<const UView&>(view).getAttributeList(), name);
    const char8* text = cell ? cell->getString8() : nullptr;
    return text ? text : "";
}

// The tests of the fixture below share these templates, and most templates carry a single
// attribute that matters, so a failure points to that attribute. Sizes are left, top, width and
// height. In "Steps" a has a full command, b a command with one part, and c two properties of
// which one is embedded.
const char8* const kTemplateText = R"(<skin><templates>
  <template name="Single" view-style="strippable"><view name="only" size="0,0,30,30"/></template>
  <template name="Holder" size="0,0,200,100"><view name="Single" size="5,5,0,0"/></template>
  <template name="Schemed" scheme="dialog" size="0,0,50,50"><view name="probe" size="0,0,10,10"/></template>
  <template name="Paper" size="0,0,10,10"/>
  <template name="Papered" size="0,0,100,60" wallpaper="Paper"><view name="front" size="0,0,10,10"/></template>
  <template name="Bound" data="mixer" size="0,0,50,50"><text name="volume" size="0,0,40,20"/></template>
  <template name="Coloured" size="0,0,50,50" background="#FF0000"/>
  <template name="Steps" size="0,0,100,100">
    <view name="a" size="0,0,10,10" tip="Undo the last step" command="Edit|Undo" focus="no"/>
    <view name="b" size="0,20,10,30" focus="noRemote" command="Edit"/>
    <view name="c" size="0,40,10,50"><property name="width" value="7" style="embedded"/><property name="skip" value="1"/></view>
  </template>
</templates></skin>)";

// The controller notes the scheme active while it builds its "probe".
class ProbingController : public SkinTestController {
public:
    // Unlike the controller in the dialog test, this one takes its note and then leaves the
    // creation to the base class, so "probe" is handled like any other view.
    UView* createView(const char8* name, UIViewElement* element) override {
        if (std::string(name) == "probe") activeDuringBuild = UScheme::getActiveScheme(nullptr);
        return SkinTestController::createView(name, element);
    }
    // Stays null until a "probe" has been built, so a test that expects a scheme here also proves
    // that the controller was asked.
    UScheme* activeDuringBuild = nullptr;
};

class TemplateAttributes : public ::testing::Test {
protected:
    // The text is added to the wizard, and a test may add more: templates from both texts can then
    // be used together, as the test of the control classes does with "Single".
    void SetUp() override { wizard->addDescription(kTemplateText); }
    SharedPtr<UView> build(const char8* name) {
        return SharedPtr<UView>::adopt(wizard->createView(name, nullptr, controller->getController()));
    }
    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    SharedPtr<ProbingController> controller = SharedPtr<ProbingController>::adopt(new ProbingController);
};

} // namespace

TEST_F(TemplateAttributes, aSingleChildTemplatePlacedByAViewYieldsItsChildWithThePlaceholdersSize) {
    // "Holder" contains a view named "Single", which is therefore a placeholder for that template.
    // The template is strippable and has one child, so its container falls away and the child
    // itself takes the place at 5,5 with the template's 30 by 30.
    SharedPtr<UView> holder = build("Holder");
    ASSERT_NE(holder.get(), nullptr);
    ASSERT_EQ(holder->countSubViews(), 1);
    UView* placed = holder->getSubViewAt(0);
    EXPECT_FALSE(placed->isTypeOf("UBaseView")) << "the container of a single-child template is dropped";
    const FRect& frame = placed->getFrameRect().rect;
    EXPECT_EQ(frame.left, 5);
    EXPECT_EQ(frame.getWidth(), 30) << "a placeholder without a size takes the template's";
    EXPECT_EQ(frame.getHeight(), 30);
}

// Four attributes of a template, one after the other, each with a template of its own. Just the
// first part touches the scheme, and it puts it back before the others are built.
TEST_F(TemplateAttributes, schemeDataWallpaperAndBackgroundColourOfATemplate) {
    auto* dialog = new UScheme;
    UScheme::setDialogScheme(dialog);
    SharedPtr<UView> schemed = build("Schemed");
    EXPECT_EQ(controller->activeDuringBuild, dialog) << "the template's scheme is active while it is built";
    EXPECT_EQ(UScheme::getActiveScheme(nullptr), nullptr) << "and only then";
    // As in the dialog test, the global pointer goes before the object does.
    UScheme::setDialogScheme(nullptr);
    dialog->release();

    SharedPtr<UView> papered = build("Papered");
    ASSERT_EQ(papered->countSubViews(), 2);
    UView* wallpaper = papered->getSubViewAt(0);
    EXPECT_EQ(std::string(wallpaper->getName().text8()), "Paper") << "behind everything else";
    // The template "Paper" is 10 by 10, but as wallpaper it has to fill the 100 by 60 of the
    // template it lies behind. Attached on all sides, it also follows when that view is resized.
    EXPECT_EQ(wallpaper->getFrameRect().rect.getWidth(), 100);
    EXPECT_EQ(wallpaper->getFrameRect().rect.getHeight(), 60);
    EXPECT_EQ(wallpaper->getAttach(), uint32(UView::kAttachAll));

    // The child controller has to exist before "Bound" is built, since the binding is made during
    // the build. The root has no "volume", so a match proves that the text asked mixer.
    UValue* volume = controller->addChild("mixer")->publish("volume", intValue(4));
    SharedPtr<UView> bound = build("Bound");
    ASSERT_EQ(bound->countSubViews(), 1);
    ASSERT_TRUE(bound->getSubViewAt(0)->isTypeOf("UTextDisplay"));
    EXPECT_EQ(static_cast<UTextDisplay*>(bound->getSubViewAt(0))->getValue(), volume)
        << "\"data\" binds the template to the child controller";

    SharedPtr<UView> coloured = build("Coloured");
    ASSERT_TRUE(coloured->isTypeOf("UBaseView"));
    EXPECT_TRUE(static_cast<UBaseView*>(coloured.get())->getViewFlags() & UBaseView::kOwnBackground);
}

// Reads the results from the three views of "Steps". They are taken by position, so the order in
// the template text must stay as it is.
TEST_F(TemplateAttributes, viewsTakeTheirTooltipCommandFocusAndEmbeddedProperties) {
    SharedPtr<UView> steps = build("Steps");
    ASSERT_EQ(steps->countSubViews(), 3);
    UView* a = steps->getSubViewAt(0);
    UView* b = steps->getSubViewAt(1);
    UView* c = steps->getSubViewAt(2);
    EXPECT_EQ(std::string(String(a->getTooltipText()).text8()), "Undo the last step");
    // The command "Edit|Undo" is split at the bar into category and name. View b has "Edit"
    // without a bar, and from that neither part may be stored.
    EXPECT_EQ(viewAttribute(*a, UIWizard::kCommandCategoryAttribute), "Edit");
    EXPECT_EQ(viewAttribute(*a, UIWizard::kCommandNameAttribute), "Undo");
    EXPECT_EQ(viewAttribute(*b, UIWizard::kCommandCategoryAttribute), "") << "a command needs both parts";
    // The two focus settings are separate: "no" takes the focus away from a but does not exclude
    // it from the remote focus, while "noRemote" does exclude b.
    EXPECT_FALSE(a->isFocusable());
    EXPECT_FALSE(a->isRemoteFocusExcluded(1));
    EXPECT_TRUE(b->isRemoteFocusExcluded(1));
    FStringIDAttribute* cell = findAttributeValue(static_cast<const UView*>(c)->getAttributeList(),
                                                  UIWizard::kPropertyCollectionAttribute);
    ASSERT_NE(cell, nullptr);
    // The collection is kept in the attribute as an interface, so the cast goes through FObject
    // first. It is borrowed from the view and not released here.
    auto* collection = static_cast<UPropertyCollection*>(static_cast<FObject*>(cell->getInterface()));
    EXPECT_EQ(collection->countChildren(), 1) << "only the embedded property";
    EXPECT_EQ(std::string(collection->getChild(0)->getName().text8()), "width");
}

using TemplateBackground = skintest::SkinPackTest;

// The bitmap is 120 by 80 and the child reaches to 210 by 310. The template has no size, so it
// could take either; it must take that of the bitmap, even though the child then goes beyond it.
TEST_F(TemplateBackground, aBitmapGivesATemplateWithoutSizeExactlyItsSize) {
    // The image has to be in the pack before the skin is loaded, since the skin names it by its
    // path.
    writePatternedImage("back.png", 120, 80);
    writePackFile("skin.xml", R"(<skin><resources><bitmap name="back" path="back.png"/></resources><templates>
  <template name="Sized" background="back"><view name="child" size="10,10,200,300"/></template>
</templates></skin>)");
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    ASSERT_TRUE(wizard->loadSkin(temp.path(std::string(kPack) + "/skin.xml")))
        << wizard->getErrorText().text8();
    SharedPtr<UView> view = SharedPtr<UView>::adopt(wizard->createView("Sized", nullptr, nullptr));
    ASSERT_NE(view.get(), nullptr);
    EXPECT_EQ(view->getFrameRect().rect.getWidth(), 120);
    EXPECT_EQ(view->getFrameRect().rect.getHeight(), 80) << "not the size of its content";
    ASSERT_GE(view->countSubViews(), 1);
    UView* image = view->getSubViewAt(0);
    EXPECT_TRUE(image->isTypeOf("UImage"));
    EXPECT_EQ(image->countSubViews(), 1) << "the children are built into the image";
}

// The same element, a switch, becomes one of three classes depending on title, style, icon, bitmap
// and height. The table holds the rule for each, and the part after it checks what the views do
// with titles and values.
TEST_F(TemplateBackground, aTitledSwitchIsATextSwitchFoundByItsNameUnlessItsIconOrAPlainButtonLookDecides) {
    ScopedDefaultScheme scheme;
    // The height decides about the class below: a push of 22 is as high as the scheme's button,
    // one of 30 is not. The metrics have to be set before the view is built.
    scheme.get().setMetric(UScheme::kButtonHeight, 22);
    scheme.get().setMetric(UScheme::kButtonWidth, 80);
    writePatternedImage("icon.png", 12, 12);
    writePatternedImage("strip.png", 40, 44);
    writePackFile("skin.xml", R"(<skin><resources><bitmap name="icon" path="icon.png"/>
  <bitmap name="strip" path="strip.png"/></resources><templates>
  <template name="Titled" size="0,0,300,300">
    <switch name="record" title="Record" style="onoff" size="0,0,90,24" offset="3,1" just="left"/>
    <switch name="plainPush" title="Go" style="push" size="0,30,90,22"/>
    <switch name="sizedPush" title="Go" style="push"/>
    <switch name="flaggedPush" title="Go" style="push immediate" size="0,60,90,22"/>
    <switch name="tallPush" title="Go" style="push" size="0,90,90,30"/>
    <switch name="stripPush" title="Go" style="push" bitmap="strip" size="0,120,40,22"/>
    <switch name="withIcon" title="Icon" icon="icon" size="0,150,90,22"/>
    <switch name="shown" title="caption" style="onoff" size="0,180,90,22"/>
    <switch name="namedPush" title="caption" style="push" size="0,210,90,22"/>
    <switch name="quiet" style="onoff" size="0,240,90,22"/>
  </template>
</templates></skin>)");
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    ASSERT_TRUE(wizard->loadSkin(temp.path(std::string(kPack) + "/skin.xml")))
        << wizard->getErrorText().text8();
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    controller->publish("caption", new UStringValue(u"Shown Caption"));
    SharedPtr<UView> view =
        SharedPtr<UView>::adopt(wizard->createView("Titled", nullptr, controller->getController()));
    ASSERT_NE(view.get(), nullptr);

    struct Case {
        const char8* name;      // the element's name, by which the view is found (null: by title)
        const char8* className; // exactly this class
        const char16* title;    // the text shown
    };
    // "plainPush" meets every condition and becomes a UTextButton. The others miss one each:
    // "flaggedPush" has a second style, "tallPush" is 30 high, "stripPush" has a bitmap, and the
    // title of "namedPush" is the name of a value, so these three and that one stay text switches.
    const Case cases[] = {
        {"record", "UTextSwitch", u"Record"},
        // Only a plain push or button without bitmap at the button height whose title names
        // nothing is the scheme's push button, which goes by its title.
        {nullptr, "UTextButton", u"Go"},
        {"flaggedPush", "UTextSwitch", u"Go"},
        {"tallPush", "UTextSwitch", u"Go"},
        {"stripPush", "UTextSwitch", u"Go"},
        {"withIcon", "UTransparentButton", u"Icon"},
        // A title naming a string value of the controller shows that value.
        {"shown", "UTextSwitch", u"Shown Caption"},
        {"namedPush", "UTextSwitch", u"Shown Caption"},
        // Untitled and without bitmap: a transparent button that shows no title, not its name.
        {"quiet", "UTransparentButton", u""},
    };
    for (const Case& c : cases) {
        UView* made = nullptr;
        for (int32 i = 0; i < view->countSubViews() && !made; ++i) {
            UView* sub = view->getSubViewAt(i);
            // The scheme's button does not carry the name of the element, so the row with a null
            // name searches by class and takes the first match. The other rows search by name,
            // which proves at the same time that the name was kept.
            if (c.name ? sub->getName() == String(c.name) : sub->isTypeOf(c.className, false)) made = sub;
        }
        ASSERT_NE(made, nullptr) << (c.name ? c.name : c.className);
        EXPECT_STREQ(made->getClassName(), c.className) << (c.name ? c.name : "");
        if (made->isTypeOf("UTextSwitch")) {
            EXPECT_TRUE(static_cast<UTextSwitch*>(made)->getTitle() == c.title) << c.name;
        }
        if (made->isTypeOf("UTransparentButton")) {
            EXPECT_TRUE(static_cast<UTransparentButton*>(made)->getTitle() == c.title) << c.name;
        }
    }
    // The plain push without a size takes the button metrics and is the scheme's button too.
    int32 schemeButtons = 0;
    // "sizedPush" gives no size. It takes 22 from the metric, which makes it as high as a button,
    // so the height has to be filled in before the class is chosen. Together with "plainPush" that
    // makes two.
    for (int32 i = 0; i < view->countSubViews(); ++i) {
        UView* sub = view->getSubViewAt(i);
        if (!sub->isTypeOf("UTextButton", false)) continue;
        ++schemeButtons;
        EXPECT_EQ(sub->getFrameRect().rect.getHeight(), 22);
    }
    EXPECT_EQ(schemeButtons, 2);

    // Subview 0 is "record", the first switch in the template. Its offset "3,1" is read as x and
    // y.
    auto* record = static_cast<UTextSwitch*>(view->getSubViewAt(0));
    EXPECT_EQ(record->getTextOffset().x, 3);
    EXPECT_EQ(record->getTextOffset().y, 1);
    EXPECT_NE(record->getAlignment(), 0) << "the element's justification";
    // A new title is shown; the view keeps the name the program finds it by.
    record->setTitle(u"Stop");
    EXPECT_TRUE(record->getTitle() == u"Stop");
    EXPECT_TRUE(record->getName() == u"record");
    // The switch shows and edits the controller's string value.
    auto* shown = static_cast<UTextSwitch*>(view->getSubViewAt(7));
    // Subview 7 is "shown". The pointers are compared, so the switch must hold the controller's
    // own value and not a copy of the text at the time of the build.
    EXPECT_EQ(shown->getTextValue(), controller->findValue("caption"));
}

// Gives one switch an attribute for each of six events and another switch none, then checks which
// of them became handlers, what a handler does when its event fires, and that the handlers go with
// the switch.
TEST_F(TemplateBackground, aSwitchsEventAnimationsBecomeItsHandlersAndItsStripAnAnimatedBitmap) {
    writePatternedImage("strip.png", 40, 44);
    // The film strip is 40 by 88 with four frames, so one frame is 40 by 22.
    writePatternedImage("frames.png", 40, 88);
    writePackFile("skin.xml", R"xml(<skin><resources><bitmap name="strip" path="strip.png"/>
  <filmstrip name="spinStrip" path="frames.png" framecount="4"/>
  <animation name="spin" bitmap="spinStrip" mode="repeat"/>
  <animation name="flat" bitmap="strip"/>
</resources><templates>
  <template name="Events" size="0,0,200,200">
    <switch name="reacting" bitmap="strip" style="onoff" size="0,0,40,22" onSwitchon="spin"
            onSwitchoff="flat" onMouseover="script:nowhere" onMouseup="inline:run()" onMousedown="missing" onMouseout="blend"/>
    <switch name="still" bitmap="strip" style="onoff" size="0,40,40,22"/>
  </template>
</templates></skin>)xml");
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    ASSERT_TRUE(wizard->loadSkin(temp.path(std::string(kPack) + "/skin.xml")))
        << wizard->getErrorText().text8();
    SharedPtr<UView> view = SharedPtr<UView>::adopt(wizard->createView("Events", nullptr, nullptr));
    ASSERT_NE(view.get(), nullptr);
    ASSERT_EQ(view->countSubViews(), 2);
    auto* reacting = static_cast<USwitch*>(view->getSubViewAt(0));
    auto* still = static_cast<USwitch*>(view->getSubViewAt(1));
    ASSERT_TRUE(reacting->isTypeOf("USwitch"));
    EXPECT_TRUE(reacting->getBitmap()->isTypeOf("UAnimatedBitmap")) << "the events draw through it";
    EXPECT_FALSE(still->getBitmap()->isTypeOf("UAnimatedBitmap")) << "no events, the plain strip";
    // The element says 22, but the strip of 44 decides: the switch is 11 high, a quarter of it.
    // The animated bitmap stands in front of that strip and must not change this.
    EXPECT_EQ(reacting->getFrameRect().rect.getHeight(), 11) << "the animated bitmap has the strip's size";

    UIEventCollection* events = UIEventCollection::find();
    ASSERT_NE(events, nullptr);
    struct Case {
        int32 event;
        const char8* animation; // the kind of animation registered, or none
    };
    // "spin" is a film-strip animation and "blend" the built-in pulse of the animated bitmap;
    // scripts need the script engine, "flat" names no film strip and "missing" no animation.
    const Case cases[] = {{UIEventCollection::kMouseOver, nullptr},
                          {UIEventCollection::kMouseOut, "UBlendAnimation"},
                          {UIEventCollection::kMouseDown, nullptr},
                          {UIEventCollection::kMouseUp, nullptr},
                          {UIEventCollection::kSwitchOn, "UFilmStripAnimation"},
                          {UIEventCollection::kSwitchOff, nullptr}};
    auto* animated = static_cast<UAnimatedBitmap*>(reacting->getBitmap());
    for (const Case& c : cases) {
        UIEventHandler* handler = events->getHandler(reacting, c.event);
        EXPECT_EQ(handler != nullptr, c.animation != nullptr) << c.event;
        // For events without a handler the check is done. The second half of the condition covers
        // a handler that was not expected: it has been reported above, and there is no animation
        // name to compare it with.
        if (!handler || !c.animation) continue;
        ASSERT_TRUE(handler->isTypeOf("UAnimationExecutor")) << c.event;
        UAnimation* animation = static_cast<UAnimationExecutor*>(handler)->getAnimation();
        ASSERT_NE(animation, nullptr);
        EXPECT_TRUE(animation->isTypeOf(c.animation)) << c.event;
        EXPECT_EQ(animation->getTarget(), reacting) << "it plays in the switch";
        // The draw hook is followed through one round: none before the event, one while the
        // animation runs, none after its end. The two events with animations share the bitmap, so
        // each pass must leave it without a hook for the next.
        EXPECT_EQ(animated->getDrawHook(), nullptr) << "the bitmap draws itself until an event";
        events->fire(reacting, c.event);
        EXPECT_FALSE(animation->isStopped()) << "the event starts it";
        EXPECT_NE(animated->getDrawHook(), nullptr) << "the animation draws in place of the bitmap";
        animation->stop();
        handler->notify(animation, 1); // as the animation's end tells its dependents
        EXPECT_EQ(animated->getDrawHook(), nullptr) << "ended, the bitmap draws itself again";
    }
    EXPECT_FALSE(events->hasHandlers(still));
    // Gives up the view and with it both switches. From here reacting serves just as the key to
    // look up and may not be used as a view.
    view = nullptr;
    EXPECT_FALSE(events->hasHandlers(reacting)) << "the switch took its handlers along";
}

namespace {

// The view gets a fixed name instead of that of the element, so a test can tell that this function
// made it. It sets no attachment either, so one found on the view later was put there by the
// builder.
UView* makeRegisteredMeter(UIViewElement& element, IController*) {
    return new UView(URect(element.getSizeRect()), u"madeByClass");
}

} // namespace

TEST_F(TemplateAttributes, controlsAreMadeByTheirClassAndAViewNamingATemplateBuildsTheTemplate) {
    // Registered for the whole process under names of this test's own.
    ASSERT_TRUE(UControlClass::registerClass("builderTestMeter", makeRegisteredMeter));
    // "Single" is now both a view class and a template from the shared text, which sets up the
    // conflict that the last check decides.
    ASSERT_TRUE(UViewClass::registerClass("Single", makeRegisteredMeter));
    wizard->addDescription(R"(<skin><templates><template name="Controls" size="0,0,100,100">
  <control name="level" class="builderTestMeter" size="0,0,20,20" attach="left right"/>
  <control name="unknown" class="nothingRegistered" size="0,30,20,50"/>
  <control name="classless" size="0,60,20,80"/>
  <view name="Single" size="30,0,0,0"/>
</template></templates></skin>)");
    SharedPtr<UView> view = build("Controls");
    ASSERT_EQ(view->countSubViews(), 2) << "a control no class makes adds nothing";
    UView* control = view->getSubViewAt(0);
    EXPECT_EQ(std::string(control->getName().text8()), "madeByClass");
    EXPECT_EQ(control->getAttach(), 0x500u);
    EXPECT_NE(std::string(view->getSubViewAt(1)->getName().text8()), "madeByClass")
        << "a template of the name wins over a view class";
    // The placeholder has a width of 0 and takes the 30 of the template, a second sign that the
    // template was built here.
    EXPECT_EQ(view->getSubViewAt(1)->getFrameRect().rect.getWidth(), 30);
}

// A failed load leaves its error with the wizard, and showValidationError then puts it into an
// alert. The order of the two calls matters, since the message is made from the last error.
TEST(UIWizardMessages, aValidationErrorShowsTheErrorAndItsContext) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    wizard->addDescription("<skin/>");
    FNPath missing(u"/nowhere/at/all/skin.trf", FPath::kFile);
    EXPECT_FALSE(wizard->loadSkin(missing));
    wizard->showValidationError();
    const std::string shown = UAlertController::getLastText().text8();
    // rfind with position 0 can match at the start alone, so this asks whether the text begins
    // that way. The path after the quotation mark is not compared.
    EXPECT_EQ(shown.rfind("Skin validation failed: Skin file \n\n'", 0), 0u) << shown;
}

// The attribute "bgcolor" is read in two ways: as a colour, or as the name of a colour value that
// the controller offers. The two edits differ in that text and in their position.
TEST_F(TemplateAttributes, aTextKindsBackgroundIsAColourOrTheControllersColourValueOfThatName) {
    auto* shade = new UColorValue;
    controller->setObject(static_cast<FObject*>(shade), "shade", true);
    // The controller holds the value from here on, so the reference from new can go. The pointer
    // is still good for the comparison at the end.
    shade->release();
    wizard->addDescription(R"(<skin><templates><template name="Texts" size="0,0,100,100">
  <edit name="a" size="0,0,40,20" bgcolor="#00FF00"/>
  <edit name="b" size="0,30,40,50" bgcolor="shade"/>
</template></templates></skin>)");
    SharedPtr<UView> view = build("Texts");
    ASSERT_EQ(view->countSubViews(), 2);
    auto* literal = static_cast<UTextDisplay*>(view->getSubViewAt(0));
    EXPECT_EQ(literal->getBackgroundColor().getARGB(), 0xFF00FF00u);
    auto* followed = static_cast<UTextDisplay*>(view->getSubViewAt(1));
    // The display must keep the value object and not just its present colour, or it could not
    // follow when the value changes.
    EXPECT_EQ(followed->getBackgroundColorValue(), shade);
}

// "autowidth" and "autoheight" size a label to its text as the label's own sizing does; without
// them the label keeps the size its element gives.
TEST_F(TemplateAttributes, aLabelsAutoSizeStylesSizeItToItsText) {
    // The three labels have the same text, so a difference in size can come from the style and the
    // given rect alone.
    wizard->addDescription(R"(<skin><templates><template name="Labels" size="0,0,400,100">
  <label name="wide" size="0,0,20,20" title="Width of selected column (in pixels):" style="autowidth"/>
  <label name="both" size="0,30,20,10" title="Width of selected column (in pixels):" style="autowidth autoheight"/>
  <label name="fixed" size="0,60,20,20" title="Width of selected column (in pixels):"/>
</template></templates></skin>)");
    SharedPtr<UView> view = build("Labels");
    ASSERT_EQ(view->countSubViews(), 3);
    // The expected sizes depend on the font, so they are taken from labels that size themselves
    // and not written as numbers. Each starts from the rect of its element: "0,30,20,10" is the
    // rect 0, 30, 20, 40.
    ULabel fitted(URect(FRect(0, 0, 20, 20)), u"Width of selected column (in pixels):", 1, 1);
    ULabel fittedBoth(URect(FRect(0, 30, 20, 40)), u"Width of selected column (in pixels):", 1, 3);
    EXPECT_EQ(view->getSubViewAt(0)->getFrameRect().rect, fitted.getFrameRect().rect);
    EXPECT_EQ(view->getSubViewAt(1)->getFrameRect().rect, fittedBoth.getFrameRect().rect);
    EXPECT_EQ(view->getSubViewAt(2)->getFrameRect().rect, FRect(0, 60, 20, 80));
    // If the text happened to be as wide as the 20 given, a label that did not size itself would
    // pass as well.
    EXPECT_NE(fitted.getFrameRect().rect.getWidth(), 20) << "the text has a width of its own";
}

// Covers the bitmaps that an image gathers as frames and then those of matrix columns. The images
// are 10, 12 and 14 wide, so they are different pictures and not one found three times.
TEST_F(TemplateBackground, anImageTakesItsCollectionAndBitmapPropertiesAsFramesItsValueSelects) {
    writePatternedImage("one.png", 10, 10);
    writePatternedImage("two.png", 12, 10);
    writePatternedImage("three.png", 14, 10);
    writePackFile("skin.xml", R"(<skin><resources><bitmap name="one" path="one.png"/>
  <bitmap name="two" path="two.png"/><bitmap name="three" path="three.png"/>
  <bitmapcollection name="pair"><bitmap name="first" path="two.png"/><bitmap name="second" path="three.png"/>
  </bitmapcollection></resources><templates>
  <template name="Framed" size="0,0,100,100">
    <image name="state" bitmap="one" collection="pair" size="0,0,20,20"/>
    <image name="state" bitmap="one" size="0,0,20,20"><property name="bitmap" value="three"/>
      <property name="bitmap" value="missing"/></image>
    <image name="state" bitmap="one" size="0,0,20,20"/>
  </template>
  <template name="Columns" size="0,0,200,100"><matrix name="table" size="0,0,200,100"><columns>
    <column title="Icon" width="20" style="bitmap" bitmap="two"/>
    <column title="Box" width="20" style="checkbox" bitmap="two"/>
    <column title="Lost" width="20" style="bitmap" bitmap="missing"/></columns></matrix></template>
</templates></skin>)");
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    ASSERT_TRUE(wizard->loadSkin(temp.path(std::string(kPack) + "/skin.xml")))
        << wizard->getErrorText().text8();
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    // The range ends at 2 because the first image has three frames, 0 to 2.
    UValue* state = controller->publish("state", new UIntValue(0, 2));
    // The change further down has to reach the image within setValue, since the next line already
    // looks at the bitmap shown.
    state->setImmediateNotification(true);
    SharedPtr<UView> view =
        SharedPtr<UView>::adopt(wizard->createView("Framed", nullptr, controller->getController()));
    ASSERT_NE(view.get(), nullptr);
    ASSERT_EQ(view->countSubViews(), 3);
    struct Case {
        int32 frames;
        bool follows;
    };
    // The first image has its own bitmap and two from the collection, 3 in all. The second has its
    // own and "three"; the second property names a missing bitmap, which leaves no empty frame
    // behind. The third has one frame, so there is nothing to select, and it does not take the
    // value although it is named "state".
    const Case cases[] = {{3, true}, {2, true} /* the missing bitmap adds nothing */, {1, false}};
    for (int32 i = 0; i < 3; ++i) {
        ASSERT_TRUE(view->getSubViewAt(i)->isTypeOf("UImage")) << i;
        auto* image = static_cast<UImage*>(view->getSubViewAt(i));
        EXPECT_EQ(image->countFrames(), cases[i].frames) << i;
        EXPECT_EQ(image->getValue() == state, cases[i].follows) << i;
        EXPECT_EQ(image->getFrame(0), wizard->findBitmap("one")) << "its own bitmap first";
    }
    auto* collected = static_cast<UImage*>(view->getSubViewAt(0));
    UBitmapCollection* pair = wizard->getDescription()->findBitmapCollection("pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->count(), 2);
    EXPECT_EQ(collected->getFrame(1), pair->at(0)) << "the collection in its order";
    EXPECT_EQ(collected->getFrame(2), pair->at(1));
    // With 2 the image must show its last frame, which is the second of the collection.
    state->setValue(2);
    EXPECT_EQ(collected->getBitmap(), collected->getFrame(2)) << "the value selects the frame";
    EXPECT_EQ(static_cast<UImage*>(view->getSubViewAt(1))->getFrame(1), wizard->findBitmap("three"));

    controller->publish("table", new UMatrixValue);
    SharedPtr<UView> table =
        SharedPtr<UView>::adopt(wizard->createView("Columns", nullptr, controller->getController()));
    ASSERT_NE(table.get(), nullptr);
    // The matrix may be the only subview or the built view itself, and the test accepts both,
    // since it is about the columns.
    UView* matrix = table->countSubViews() ? table->getSubViewAt(0) : table.get();
    ASSERT_TRUE(matrix->isTypeOf("UMatrixView"));
    UColumnList* columns = static_cast<UMatrixView*>(matrix)->getColumns();
    ASSERT_EQ(columns->getColumnCount(), 3);
    // The first two columns name the same bitmap and differ in style, so the null for the second
    // can come from the style alone. The third has the right style but a bitmap that does not
    // exist.
    EXPECT_EQ(columns->getColumn(0)->getCellBitmap(), wizard->findBitmap("two"))
        << "a bitmap column's bitmap";
    EXPECT_EQ(columns->getColumn(1)->getCellBitmap(), nullptr) << "only bitmap columns read \"bitmap\"";
    EXPECT_EQ(columns->getColumn(2)->getCellBitmap(), nullptr);
    // clone gives a new object that the test owns, so it is released after the check.
    auto* copy = static_cast<UColumn*>(columns->getColumn(0)->clone());
    EXPECT_EQ(copy->getCellBitmap(), wizard->findBitmap("two")) << "a copy keeps it";
    copy->release();
}

TEST_F(TemplateBuild, aCheckBoxStyleChoosesTheBoxAndItsFlags) {
    struct Case {
        const char8* style;
        const char8* made;
        int16 flags;
    };
    // "cross" chooses the class and leaves no flag, while "radio" and "push" leave the class alone
    // and set a bit each. The words can be combined: "radio push" gives both bits.
    const Case cases[] = {
        {"", "UCustomCheckBox", 0},
        {"cross", "UCrossBox", 0},
        {"cross radio", "UCrossBox", UCheckBoxBase::kRadio},
        {"push", "UCustomCheckBox", UCheckBoxBase::kPush},
        {"radio push", "UCustomCheckBox", UCheckBoxBase::kRadio | UCheckBoxBase::kPush},
    };
    for (const Case& c : cases) {
        UITemplateElement* page = newTemplate("Box");
        Attributes attributes = {{"name", "box"}, {"title", "Loop"}};
        // For the first row the attribute is left out instead of being set to an empty text, so
        // the row tests an element without a style.
        if (*c.style) attributes.push_back({"style", c.style});
        add(page, element(UIElement::kCheckBox, attributes));
        SharedPtr<UView> view = build("Box", false);
        ASSERT_EQ(view->countSubViews(), 1) << c.style;
        UView* built = view->getSubViewAt(0);
        EXPECT_STREQ(built->getClassName(), c.made) << c.style;
        // The cast on the next line needs a UCheckBoxBase, and the class name checked above does
        // not end the test if it is wrong; this does.
        ASSERT_TRUE(built->isTypeOf("UCheckBoxBase")) << c.style;
        EXPECT_EQ(static_cast<UCheckBoxBase*>(built)->getCheckFlags(), c.flags) << c.style;
    }
}
