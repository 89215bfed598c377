// The view kinds the builder makes from skin text: aligned blocks, extensible views over their
// base and extension templates with their divider, matrix views over a matrix value with the
// element's columns, the text kinds with their display width, colour, offset and units, and the
// names automatic tip identifiers keep.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/ui/controls/buttons/ubitmaptextswitch.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixvalue.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/layout/ualignview.h"
#include "sequencer/ui/layout/uextensibleview.h"
#include "sequencer/ui/layout/umultipane.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A skin manager of its own over a skin text, with the test controller.
class SkinTextBuild : public ::testing::Test {
protected:
    // A new skin manager over the text each time.
    void load(const std::string& templates) {
        // The old page is let go while the skin manager that built it is still held. Views
        // returned by an earlier firstOf must not be used after this.
        page = static_cast<UView*>(nullptr);
        // A new manager holds no templates from an earlier load, so each text can define its own
        // "Page" again.
        wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
        // The joined text is a temporary that lives until the end of this statement.
        wizard->addDescription(("<skin><templates>" + templates + "</templates></skin>").c_str());
    }
    // The first view the template "Page" holds, with the page kept alive by the fixture.
    UView* firstOf(const char8* name = "Page") {
        // Each call builds the page anew from the loaded text and drops the previous page. A test
        // can therefore change the controller and call this again without another load.
        page = SharedPtr<UView>::adopt(wizard->createView(name, nullptr, controller->getController()));
        // Null stands both for a page that could not be built and for a page without children, so
        // the tests assert the result before they use it.
        if (!page || page->countSubViews() == 0) return nullptr;
        return page->getSubViewAt(0);
    }

    // Members are destroyed in reverse order, so the page goes first, then the controller, then
    // the skin manager.
    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    // The controller is not replaced by load. Values published earlier in a test are still there
    // for the next text.
    SharedPtr<SkinTestController> controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    SharedPtr<UView> page;
};

} // namespace

// The child is 50 wide in an align of 200, so "right" puts its left edge at 200 - 50 = 150 and
// centring puts it at 150 / 2 = 75. With "vcenter" alone the left edge stays at 0.
TEST_F(SkinTextBuild, anAlignPlacesItsChildrenAsItsStyleSays) {
    struct Case {
        const char8* style;
        int32 left;
    };
    const Case cases[] = {
        {"right", 150},
        {"hcenter", 75},
        {"", 75} /* no keyword: centred both ways */,
        {"top", 75} /* not an align keyword */,
        {"vcenter", 0},
        {"right hcenter", 75} /* the centring rule comes first */,
    };
    for (const Case& c : cases) {
        // For the empty case the style attribute is left out of the text, not written with an
        // empty value.
        const std::string style = *c.style ? std::string(" style=\"") + c.style + "\"" : std::string();
        load("<template name=\"Page\" size=\"0,0,200,30\"><align size=\"0,0,200,30\"" + style +
             "><view name=\"inner\" size=\"0,0,50,20\"/></align></template>");
        UView* align = firstOf();
        ASSERT_NE(align, nullptr) << c.style;
        ASSERT_STREQ(align->getClassName(), "UAlignView") << c.style;
        // The count is asserted because the next line takes the child at index 0.
        ASSERT_EQ(align->countSubViews(), 1) << c.style;
        EXPECT_EQ(align->getSubViewAt(0)->getFrameRect().rect.left, c.left) << c.style;
    }
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kAlign));
}

// Follows one extensible through closed, open and closed again, driven by its value alone. The
// extension view does not exist until the first opening.
TEST_F(SkinTextBuild, anExtensibleShowsItsBaseAndItsExtensionWhileItsValueIsOn) {
    UValue* expand = controller->publish("expand", new UIntValue(0, 1));
    // The checks below come straight after setValue, with nothing in between to deliver a delayed
    // notification, so the view has to hear of the change at once.
    expand->setImmediateNotification(true);
    // The page holds two extensibles on the same value, the second with a base template that does
    // not exist. Style words may be joined with a bar, as here, or with spaces, as in other tests.
    load("<template name=\"Base\" size=\"0,0,120,20\"><view name=\"title\" size=\"0,0,120,20\"/></template>"
         "<template name=\"More\" size=\"0,0,120,40\"><view name=\"brief\" size=\"0,0,120,40\"/></template>"
         "<template name=\"Page\" size=\"0,0,200,100\"><extensible name=\"expand\" size=\"0,0,120,20\" "
         "style=\"bottom|resize\" base=\"Base\" extension=\"More\"/>"
         "<extensible name=\"expand\" size=\"0,0,120,20\" style=\"bottom\" base=\"Missing\" "
         "extension=\"More\"/></template>");
    UView* made = firstOf();
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "UExtensibleView");
    EXPECT_EQ(page->countSubViews(), 1) << "without its base template an extensible builds nothing";
    auto* extensible = static_cast<UExtensibleView*>(made);
    ASSERT_NE(extensible->getBaseView(), nullptr);
    // Null at this point is the expected state; the same getter is asserted to be non-null once
    // the value is 1.
    EXPECT_EQ(extensible->getExtensionView(), nullptr) << "made when it extends";
    EXPECT_EQ(extensible->getValue(), expand);
    EXPECT_FALSE(extensible->isExtended());
    EXPECT_EQ(made->getFrameRect().rect.getHeight(), 20);

    expand->setValue(1);
    EXPECT_TRUE(extensible->isExtended()) << "the value opens the extension";
    ASSERT_NE(extensible->getExtensionView(), nullptr);
    // The base of 20 and the extension of 40 stack to 60, and with "bottom" the extension begins
    // where the base ends, at 20.
    EXPECT_EQ(made->getFrameRect().rect.getHeight(), 60);
    EXPECT_EQ(extensible->getExtensionView()->getFrameRect().rect.top, 20);
    expand->setValue(0);
    EXPECT_FALSE(extensible->isExtended());
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kExtensible));
}

// The definition belongs to the matrix value and the view uses that same object, so a colour set
// on the skin element can be read back through the value.
TEST_F(SkinTextBuild, aMatrixOverAMatrixValueTakesItsDefinitionColumnsAndColours) {
    auto* table = static_cast<UMatrixValue*>(controller->publish("table", new UMatrixValue));
    // The style on the columns element grants operations to its columns, and "disable" on a single
    // column takes some of them away again.
    load("<template name=\"Page\" size=\"0,0,300,200\"><matrix name=\"table\" size=\"0,0,300,200\" "
         "style=\"vscroll select\"><columns style=\"move size sort hideable\" autosave=\"Wire.Table\">"
         "<column title=\"Name\" width=\"100\" minwidth=\"40\" tip=\"The take\"/>"
         "<column title=\"Size\" width=\"60\" disable=\"move hideable\"/></columns>"
         "<property name=\"backColor\" value=\"#FF0000\"/></matrix></template>");
    UView* made = firstOf();
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "UMatrixView");
    auto* matrix = static_cast<UMatrixView*>(made);
    // This compares pointers: the view must share the value's definition, not hold an equal one.
    EXPECT_EQ(matrix->getDefinition(), table->getDefinition()) << "the value's definition";
    EXPECT_TRUE(matrix->getMatrixStyle() & UMatrixView::kMatrixSelect);
    EXPECT_TRUE(matrix->getMatrixStyle() & UMatrixView::kMatrixVScroll);
    UColumnList* columns = matrix->getColumns();
    ASSERT_NE(columns, nullptr);
    // The mask keeps the low five flag bits, so flags above them do not affect the comparison.
    EXPECT_EQ(columns->getFlags() & 0x1F, UColumnList::kMoveColumns | UColumnList::kSizeColumns |
                                              UColumnList::kSortColumns | UColumnList::kHideColumns);
    // The "autosave" text becomes the setup name of the column list.
    EXPECT_EQ(std::string(columns->getSetupName().text8()), "Wire.Table");
    ASSERT_EQ(columns->getColumnCount(), 2);
    const UColumn* name = columns->getColumn(0);
    EXPECT_EQ(std::string(name->getTitle().text8()), "Name");
    EXPECT_EQ(name->getWidth(), 100);
    EXPECT_EQ(name->getMinWidth(), 40);
    EXPECT_TRUE(name->isMovable());
    EXPECT_TRUE(name->isHideable());
    const UColumn* size = columns->getColumn(1);
    // The second column refuses moving and hiding but keeps sorting, which the list grants and its
    // "disable" does not name.
    EXPECT_FALSE(size->isMovable()) << "\"disable\" names the operations the column refuses";
    EXPECT_FALSE(size->isHideable());
    EXPECT_TRUE(size->isSortable());
    // The backColor property has reached the shared definition. The six digits of #FF0000 become
    // 0xFFFF0000, with the top byte filled in as FF.
    EXPECT_EQ(table->getDefinition()->getCellColor(UMatrixDef::kBackColor), UColor(0xFFFF0000u));
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kMatrix));
}

// Two builds of one text. First the named value is no matrix value, so a plain view takes the
// place; then the value fits, but the controller supplies a view of its own.
TEST_F(SkinTextBuild, aMatrixAsksTheControllerFirstAndWithoutAMatrixValueKeepsItsPlace) {
    controller->publish("count", new UIntValue(0, 10));
    // This local string hides the fixture's member of the same name. firstOf still stores the
    // built page in the member.
    const std::string page = "<template name=\"Page\" size=\"0,0,300,200\"><matrix name=\"count\" "
                             "size=\"5,5,100,80\"><columns><column title=\"A\" width=\"50\"/></columns>"
                             "</matrix></template>";
    load(page);
    UView* plain = firstOf();
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->getClassName(), "UView");
    // The size is left, top, width and height, so the edges are 5 + 100 = 105 and 5 + 80 = 85.
    EXPECT_EQ(plain->getFrameRect().rect, FRect(5, 5, 105, 85));

    // The name now leads to a matrix value, so the text alone would give a UMatrixView. That makes
    // the plain class expected below proof that the controller was asked first.
    controller->publish("count", new UMatrixValue);
    controller->namesViews = true;
    // There is no new load: the same text is built again under the changed controller. The earlier
    // view went with the page this call replaces.
    UView* own = firstOf();
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->getClassName(), "UView") << "the controller's own view comes first";
    EXPECT_EQ(std::string(own->getName().text8()), "count");
}

// The build leaves two possible marks on a view: the skin's name, for an identifier made later, or
// a flag that excludes the view.
TEST_F(SkinTextBuild, automaticTipIdentifiersKeepTheSkinsNameOrStayOffAsTheElementSays) {
    struct Case {
        const char8* attributes;
        bool autoAssign;
        const char8* keptName; // null: none
        bool excluded;
    };
    // With automatic assignment on, the name is kept if the element has one and gives no tipexID.
    // The value "off" sets the exclusion, with or without a name, and any other tipexID leaves
    // neither mark. With assignment off nothing is recorded, not even for "off".
    const Case cases[] = {
        {"name=\"Solo\"", true, "Solo", false},
        {"name=\"Solo\" tipexID=\"off\"", true, nullptr, true},
        {"tipexID=\"off\"", true, nullptr, true},
        {"name=\"Solo\" tipexID=\"Mixer/Solo\"", true, nullptr, false},
        {"", true, nullptr, false},
        {"name=\"Solo\"", false, nullptr, false},
        {"name=\"Solo\" tipexID=\"off\"", false, nullptr, false},
    };
    for (const Case& c : cases) {
        // The switch is static, shared by the whole process, and must be set before the view is
        // built, because the marks are made during the build.
        UToolTipHandler::setAutoAssign(c.autoAssign ? 1 : 0);
        load(std::string("<template name=\"Page\" size=\"0,0,100,30\"><switch ") + c.attributes +
             " size=\"0,0,20,20\"/></template>");
        UView* view = firstOf();
        // Switched off again before the first assertion. A failed ASSERT returns from the test at
        // once and would otherwise leave the switch on for the tests that follow.
        UToolTipHandler::setAutoAssign(0);
        ASSERT_NE(view, nullptr) << c.attributes;
        // The view hands out the place of its list, and the list itself may be null, so both
        // lookups below test it first.
        CmOrderedArray* attributes = *view->getAttributeList();
        FStringIDAttribute* kept =
            attributes ? findAttributeValue(attributes, UToolTipHandler::kViewNameAttribute) : nullptr;
        if (c.keptName) {
            ASSERT_NE(kept, nullptr) << c.attributes;
            EXPECT_EQ(String(kept->textView()), String(c.keptName)) << c.attributes;
        } else {
            EXPECT_EQ(kept, nullptr) << c.attributes;
        }
        // The presence of the attribute is what counts; its value is not looked at.
        const bool excluded =
            attributes && findAttributeValue(attributes, UToolTipHandler::kNoAutoAssignAttribute);
        EXPECT_EQ(excluded, c.excluded) << c.attributes;
    }
}

// One element text is built with different tags, to show which class each tag gives and what the
// display width and the title change.
TEST_F(SkinTextBuild, theTextKindsBuildTheirClassWithTheDisplayWidthAndATitleOnlyAsCaption) {
    controller->publish("level", new UIntValue(0, 100));
    struct Case {
        const char8* tag;
        const char8* attributes;
        const char8* className;
        int32 textWidth;
        bool caption;
    };
    // Without "displaywidth" a text reports -1 but an edit, a value box and an option menu report
    // 0, so the default depends on the class. A given 40 arrives unchanged. Only the row with a
    // title has a caption.
    const Case cases[] = {
        {"text", "", "UTextDisplay", -1, false},
        {"edit", "", "UTextEdit", 0, false},
        {"valuebox", "", "UValueBox", 0, false},
        {"optmenu", "", "UValueOptionMenu", 0, false},
        {"text", " displaywidth=\"40\"", "UTextDisplay", 40, false},
        {"edit", " displaywidth=\"40\"", "UTextEdit", 40, false},
        {"valuebox", " displaywidth=\"40\"", "UValueBox", 40, false},
        {"text", " displaywidth=\"40\" title=\"Level\"", "UTextDisplay", 40, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.tag) + c.attributes;
        load(std::string("<template name=\"Page\" size=\"0,0,300,40\"><") + c.tag +
             " name=\"level\" size=\"0,0,120,20\"" + c.attributes + "/></template>");
        UView* view = firstOf();
        ASSERT_NE(view, nullptr) << what;
        EXPECT_STREQ(view->getClassName(), c.className) << what;
        // All four classes pass as UTextDisplay, which is what allows the cast that follows.
        ASSERT_TRUE(view->isTypeOf("UTextDisplay")) << what;
        auto* display = static_cast<UTextDisplay*>(view);
        // The element's name is also the key of its value: the display must hold the object the
        // controller has under "level".
        EXPECT_EQ(display->getValue(), controller->findValue("level")) << what;
        EXPECT_EQ(display->getTextWidth(), c.textWidth) << what;
        EXPECT_EQ(display->hasCaption(), c.caption) << what;
        // Untitled, the view goes by its element's name, which it does not draw.
        EXPECT_EQ(std::string(view->getName().text8()), c.caption ? "Level" : "level") << what;
    }
}

// The first element sets every text attribute tested here. The second sets just a colour that
// cannot be read, and so shows the defaults. The third is there for the popup size.
TEST_F(SkinTextBuild, aTextTakesItsTitleColourJustificationOffsetAndUnitsAndAnOptionMenuItsPopupSize) {
    controller->publish("level", new UIntValue(0, 100));
    load("<template name=\"Page\" size=\"0,0,300,40\"><text name=\"level\" size=\"0,0,120,20\" "
         "titlecolor=\"#00FF00\" just=\"right\" offset=\"3,2\" units=\"dB\"/>"
         "<edit name=\"level\" size=\"0,20,120,40\" titlecolor=\"no colour\"/>"
         "<optmenu name=\"level\" size=\"0,40,120,60\" popup-size=\"10,20,200,150\"/></template>");
    UView* view = firstOf();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isTypeOf("UTextDisplay"));
    auto* display = static_cast<UTextDisplay*>(view);
    EXPECT_TRUE(display->hasOwnTextColor());
    // As with other six-digit colours, the top byte comes out as FF: #00FF00 is 0xFF00FF00.
    EXPECT_EQ(display->getTextColor(), UColor(0xFF00FF00u));
    EXPECT_EQ(display->getAlignment(), UTextDisplay::kAlignRight);
    EXPECT_EQ(display->getTextOffset().x, 3);
    EXPECT_EQ(display->getTextOffset().y, 2);
    EXPECT_EQ(std::string(display->getUnit().text8()), "dB");
    // The value still holds its start value 0, so the full shown text is the number, a space and
    // the unit.
    String shown;
    display->getShownText(shown);
    EXPECT_EQ(std::string(shown.text8()), "0 dB") << "the unit follows the value's text";

    // The fixed indexes 1 and 2 below depend on this count.
    ASSERT_EQ(page->countSubViews(), 3);
    auto* edit = static_cast<UTextDisplay*>(page->getSubViewAt(1));
    EXPECT_EQ(edit->getTextOffset().x, 0);
    EXPECT_EQ(edit->getTextOffset().y, 0);
    EXPECT_TRUE(edit->getUnit().isEmpty());
    EXPECT_FALSE(edit->hasOwnTextColor()) << "a colour that does not resolve sets none";
    // The expected alignment is taken from a display constructed on the spot, not from a written
    // constant, so the test follows the class if its default changes.
    EXPECT_EQ(
        edit->getAlignment(),
        UTextDisplay(URect(FRect(0, 0, 120, 20)), UTextDisplay::kNoTitle, nullptr, nullptr).getAlignment())
        << "without \"just\" the class's own alignment";
    ASSERT_TRUE(page->getSubViewAt(2)->isTypeOf("UValueOptionMenu"));
    // The popup size is given as a width and a height: 10 + 200 = 210 and 20 + 150 = 170.
    EXPECT_EQ(static_cast<UValueOptionMenu*>(page->getSubViewAt(2))->getPopupSize().rect,
              FRect(10, 20, 210, 170))
        << "an option menu takes its popup's size";
}

// Two pages over the same controller. The first gives the extensible a divider with all its
// options and places an align beside it; the second leaves the divider out and names a value of
// the wrong type.
TEST_F(SkinTextBuild, anAlignKeepsItsGroupAndAnExtensibleItsSeparatorOptionsValueAndSkinManager) {
    // Unlike in the earlier extensible test, immediate notification is not turned on here, which
    // is why extend is called directly after the value is set.
    UValue* expand = controller->publish("expand", new UIntValue(0, 1));
    UValue* extent = controller->publish("extent", new UIntValue(0, 500));
    // A string value, even one whose text is a number, is there to be refused as separator value
    // by the second page.
    controller->publish("notAnInt", new UStringValue(u"40"));
    const std::string templates =
        "<template name=\"Base\" size=\"0,0,120,20\"><view name=\"title\" size=\"0,0,120,20\"/></template>"
        "<template name=\"More\" size=\"0,0,120,40\"><view name=\"brief\" size=\"0,0,120,40\"/></template>";
    load(templates +
         "<template name=\"Page\" size=\"0,0,200,100\"><extensible name=\"expand\" size=\"0,0,120,20\" "
         "style=\"bottom separator full-sep\" base=\"Base\" extension=\"More\" separator-size=\"6\" "
         "min-topleft=\"15\" min-bottomright=\"25\" separator-value=\"extent\"/>"
         "<align group=\"buttons\" style=\"right\" size=\"0,0,200,30\"/></template>");
    UView* made = firstOf();
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "UExtensibleView");
    auto* extensible = static_cast<UExtensibleView*>(made);
    EXPECT_EQ(extensible->getSeparatorValue(), extent);
    // A pointer comparison: the view holds the fixture's own manager, which it needs later because
    // the extension is built on opening and not with the page.
    EXPECT_EQ(extensible->getWizard(), wizard.get()) << "a private skin manager goes with the view";
    expand->setValue(1);
    extensible->extend();
    // The divider is asked for after the extension is open; the two limits below are those of
    // "min-topleft" and "min-bottomright".
    ASSERT_NE(extensible->getSeparator(), nullptr);
    EXPECT_EQ(extensible->getSeparator()->getMinFirst(), 15);
    EXPECT_EQ(extensible->getSeparator()->getMinSecond(), 25);
    // Within its 20 pixels the base keeps 10 and the full divider of 6 follows it.
    EXPECT_EQ(extensible->getExtensionView()->getFrameRect().rect.top, 16) << "a full divider of its size";
    // The value stood at its start before the build; opening the extension has written to it. The
    // expected 25 equals the "min-bottomright" of the text.
    EXPECT_EQ(extent->getValue(), 25) << "the separator value follows the extension, within its range";

    ASSERT_EQ(page->countSubViews(), 2);
    // The align has no children of its own and still takes its place on the page as the second
    // view.
    UView* align = page->getSubViewAt(1);
    ASSERT_STREQ(align->getClassName(), "UAlignView");
    EXPECT_TRUE(static_cast<UAlignView*>(align)->isInGroup("buttons"));
    EXPECT_FALSE(static_cast<UAlignView*>(align)->isInGroup("other"));

    // The templates and the controller stay the same and only the page differs. The views of the
    // first page are gone after this, so the pointer is fetched again before it is used.
    load(templates + "<template name=\"Page\" size=\"0,0,200,100\"><extensible name=\"expand\" "
                     "size=\"0,0,120,20\" style=\"bottom\" base=\"Base\" extension=\"More\" "
                     "separator-value=\"notAnInt\"/></template>");
    made = firstOf();
    ASSERT_NE(made, nullptr);
    // The name is known to the controller, so null here comes from the type of the value and not
    // from a failed lookup.
    EXPECT_EQ(static_cast<UExtensibleView*>(made)->getSeparatorValue(), nullptr) << "only an integer value";
    EXPECT_EQ(static_cast<UExtensibleView*>(made)->getSeparator(), nullptr) << "no divider without the style";
}

// The text attributes are given under skin names that differ from the getters: "margin" arrives as
// the text inset and "just" as the alignment.
TEST_F(SkinTextBuild, aBitmapTextSwitchTakesItsTitleInsetAlignmentAndOffset) {
    load("<template name=\"Page\" size=\"0,0,200,30\"><bitmaptextswitch name=\"rec\" title=\"Rec\" "
         "size=\"0,0,80,20\" style=\"onoff\" fontNames=\"none,other\" margin=\"5\" just=\"left\" "
         "offset=\"2,1\"/></template>");
    UView* view = firstOf();
    ASSERT_NE(view, nullptr);
    ASSERT_STREQ(view->getClassName(), "UBitmapTextSwitch");
    auto* made = static_cast<UBitmapTextSwitch*>(view);
    EXPECT_TRUE(made->getTitle() == u"Rec");
    EXPECT_EQ(made->getTextInset(), 5);
    // The low two bits are compared alone, and "left" is 1 there. Other alignment bits may be set
    // without failing the test.
    EXPECT_EQ(made->getAlignment() & 0x3, 1);
    EXPECT_EQ(made->getTextOffset().x, 2);
    // The low byte holds the "onoff" style as 1; higher style bits are left out of the comparison.
    EXPECT_EQ(made->getStyle() & 0xFF, 1u);
    // Font names that lead to no font leave a null entry, and the switch is built all the same.
    EXPECT_EQ(made->getFontSet().normal, nullptr) << "the skin has no such bitmap fonts";
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kBitmapTextSwitch));
}

// A skin size at the ends of the int32 range ("*" is the largest) once wrapped round into an
// inverted frame and overflowed the view's width; the builder's views now end at the bound and
// the clamp is logged.
TEST_F(SkinTextBuild, aViewOfExtremeSizeEndsAtTheCoordinateBoundAndIsLogged) {
    // The bound lies well inside the int32 range. The expression row needs it to be below
    // 10000000, since 5000000 + 5000000 is expected to be cut back to it.
    constexpr int32 kMax = UIViewElement::kMaxViewCoordinate;
    struct Case {
        const char8* attributes;
        FRect frame;
        bool logged;
    };
    // With "size" the last two numbers are a width and a height, with "rect" they are the right
    // and bottom edges. The ordinary last row shows the sum without a clamp, -5 + 300 = 295 and -6
    // + 40 = 34, and expects no log entry. Edges past the bound on the negative side stop at its
    // negative.
    const Case cases[] = {
        {"size=\"10,20,*,40\"", {10, 20, kMax, 60}, true},
        {"size=\"10,20,300,*\"", {10, 20, 310, kMax}, true},
        {"size=\"*,*,10,10\"", {kMax, kMax, kMax, kMax}, true},
        {"size=\"-2147483647,0,-2147483647,10\"", {-kMax, 0, -kMax, 10}, true},
        // Wider than an int32: the largest width, from the bounded left edge.
        {"rect=\"-2147483647,0,2147483647,10\"", {-kMax, 0, 0, 10}, true},
        {"size=\"0,0,5000000+5000000,10\"", {0, 0, kMax, 10}, true} /* an expression */,
        {"size=\"-5,-6,300,40\"", {-5, -6, 295, 34}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The capture is made for each case and before the build, so it sees the messages of that
        // build and none from an earlier row.
        DiagLogCapture log;
        load(std::string("<template name=\"Page\" size=\"0,0,200,30\"><view name=\"plain\" ") + c.attributes +
             "/></template>");
        UView* view = firstOf();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getFrameRect().rect, c.frame);
        // Compared in both directions: a clamped view must be named in the log, and an ordinary
        // one must not be.
        EXPECT_EQ(log.contains("view \"plain\""), c.logged);
    }
}

// "multipane" makes the tab container over its child views: the style words, the title as the
// view's name, the named value as the pane value. Without "respectValue" the first pane shows at
// once and the value follows it; with it no pane shows until the view is attached, and then the
// one the value names (a program's page switch keeps the page it was told).
TEST_F(SkinTextBuild, aMultiPaneTakesItsChildrenAsPanesAndItsValueAsThePaneValue) {
    // The fields follow one pane container through two moments, after the build and after it is
    // attached. An active pane of -1 means that no pane is shown yet.
    struct Case {
        const char8* style;
        int32 styleBits;
        int32 activeBuilt;
        int32 activeAttached;
        int32 valueAttached;
    };
    // The value is 1 before each build. In the first two rows the container shows pane 0 and sets
    // the value back to 0. With "respectValue" the 1 survives, and attaching then shows pane 1.
    const Case cases[] = {
        {"", 0, 0, 0, 0},
        {"tabsTop", UMultiPane::kTabsTop, 0, 0, 0},
        {"respectValue hideTabs hideFrame",
         UMultiPane::kRespectValue | UMultiPane::kHideTabs | UMultiPane::kHideFrame, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // A new value is published for each case, since the container may write to it and a reused
        // one would carry the result into the next row.
        UValue* value = controller->publish("page", new UIntValue(0, 1));
        // Set before the build, because without "respectValue" the first pane is chosen while the
        // page is being made.
        value->setValue(1);
        load(std::string(
                 "<template name=\"Page\" size=\"0,0,200,100\"><multipane name=\"page\" title=\"Pages\" "
                 "style=\"") +
             c.style +
             "\" size=\"0,0,200,100\"><view name=\"first\" size=\"0,0,200,100\"/>"
             "<view name=\"second\" size=\"0,0,200,100\"/></multipane></template>");
        UView* made = firstOf();
        ASSERT_NE(made, nullptr);
        ASSERT_STREQ(made->getClassName(), "UMultiPane");
        auto* panes = static_cast<UMultiPane*>(made);
        EXPECT_EQ(panes->getStyle(), c.styleBits);
        EXPECT_TRUE(panes->getName() == u"Pages");
        EXPECT_EQ(panes->getPaneValue(), value);
        // The container must hold exactly the two child views, in the order of the text, before
        // they are taken by index.
        ASSERT_EQ(panes->countPanes(), 2);
        EXPECT_TRUE(panes->getPane(0)->getName() == u"first");
        EXPECT_TRUE(panes->getPane(1)->getName() == u"second");
        EXPECT_EQ(panes->getActivePane(), c.activeBuilt);
        panes->attached(page.get()); // as opening the window does
        EXPECT_EQ(panes->getActivePane(), c.activeAttached);
        EXPECT_EQ(value->getValue(), c.valueAttached);
        // Both panes exist, but just the active one is a subview of the container. Code that walks
        // the subviews does not meet the hidden pane; countPanes and getPane do.
        ASSERT_EQ(panes->countSubViews(), 1);
        EXPECT_EQ(panes->getSubViewAt(0), panes->getPane(c.activeAttached));
    }
}
