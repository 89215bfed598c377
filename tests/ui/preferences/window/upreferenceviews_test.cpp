// The controls the value preferences build on the window side: one of each kind, bound to the
// preference's edit copy, with the unit behind the value where the kind shows one.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/dialogs/upathselectorview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/ipreferenceviews.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/scopeddefaultscheme.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string unitOf(UView* view) {
    auto* display = dynamic_cast<UTextDisplay*>(view);
    return display && display->getUnit().text16() ? std::u16string(display->getUnit().text16())
                                                  : std::u16string();
}

TEST(PreferenceViews, eachKindBuildsItsControlOnTheEditCopy) {
    ASSERT_NE(IPreferenceViews::instance(), nullptr) << "the window side installs itself";
    ScopedDefaultScheme scheme;
    struct Case {
        int32 kind;
        const char8* viewClass; // null: no view
        bool control;           // a control bound to the edit copy itself
        std::u16string unit;
    };
    const Case cases[] = {
        {GPreferenceValue::kCheckBox, "UCustomCheckBox", true, u""},
        {GPreferenceValue::kTextEdit, "UTextEdit", true, u"ms"},
        {GPreferenceValue::kOptionMenu, "UOptionMenu", true, u""},
        {GPreferenceValue::kValueBox, "UValueBox", true, u"ms"},
        {GPreferenceValue::kSliderRow, "UView", false, u""},
        {GPreferenceValue::kFramedSlider, "UView", false, u""},
        {GPreferenceValue::kButton, "UTextButton", true, u""},
        {GPreferenceValue::kPassword, "UPasswordDisplay", true, u"ms"},
        {42, nullptr, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GPreferenceValue preference(c.kind, u"Entry");
        preference.setUnit(u"ms");
        UView* view = preference.createView(URect(FRect(10, 5, 400, 25)));
        ASSERT_NE(preference.getEditValue(), nullptr);
        if (!c.viewClass) {
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_NE(view, nullptr);
        EXPECT_STREQ(view->getClassName(), c.viewClass);
        if (c.control) {
            auto* control = dynamic_cast<UControl*>(view);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->getValue(), preference.getEditValue()) << "edits the copy, not the program";
        }
        EXPECT_EQ(unitOf(view), c.unit);
        if (c.kind == GPreferenceValue::kButton) {
            EXPECT_EQ(view->getAttach(), uint32(UView::kAttachLeft));
        }
        view->release();
        preference.closeView();
    }
}

// The labelled kinds with a value part two units wide (an option menu's arrow inside it), and
// the whole title beside it.
TEST(PreferenceViews, theValuePartIsAsWideAsItsKindSaysWithTheTitleBesideIt) {
    ScopedDefaultScheme scheme;
    const int32 unit = GPreferenceValue::getWidthUnit();
    struct Case {
        int32 kind;
        int32 beside; // drawn right of the text area within the value part
    };
    const Case cases[] = {
        {GPreferenceValue::kTextEdit, 0},
        {GPreferenceValue::kOptionMenu, UOptionMenu::kArrowWidth},
        {GPreferenceValue::kPassword, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GPreferenceValue preference(c.kind, u"Language");
        UView* view = preference.createView(URect(FRect(10, 5, 400, 25)));
        auto* display = dynamic_cast<UTextDisplay*>(view);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->getClientWidth() + c.beside, 2 * unit);
        const int32 titleLeft = display->getClientRect().rect.right + c.beside;
        EXPECT_GE(display->getFrameRect().rect.getWidth(), titleLeft + display->getCaptionWidth())
            << "the title fits beside the value part";
        view->release();
        preference.closeView();
    }
}

TEST(PreferenceViews, slidersSitInARowOrAFrameOnTheEditCopy) {
    ScopedDefaultScheme scheme;
    GPreferenceValue row(GPreferenceValue::kSliderRow, u"Volume");
    UView* made = row.createView(URect(FRect(0, 0, 400, 20)));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->countSubViews(), 4) << "min, slider, max, title";
    auto* slider = dynamic_cast<USlider*>(made->getSubViewAt(1));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getValue(), row.getEditValue());
    const FRect& sliderFrame = slider->getFrameRect().rect;
    EXPECT_EQ(sliderFrame.left, 20);
    EXPECT_EQ(sliderFrame.right, 20 + 2 * GPreferenceValue::getWidthUnit() - 46);
    made->release();

    GPreferenceValue narrow(GPreferenceValue::kSliderRow, u"Volume");
    made = narrow.createView(URect(FRect(0, 0, 2 * GPreferenceValue::getWidthUnit(), 20)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->countSubViews(), 3) << "no room for the title";
    made->release();

    GPreferenceValue framed(GPreferenceValue::kFramedSlider, u"Level");
    made = framed.createView(URect(FRect(0, 0, 400, 20)));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->countSubViews(), 1);
    auto* frame = dynamic_cast<UFrame*>(made->getSubViewAt(0));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->countSubViews(), 2) << "a slider over the value's display";
    EXPECT_EQ(static_cast<UControl*>(frame->getSubViewAt(0))->getValue(), framed.getEditValue());
    EXPECT_EQ(static_cast<UControl*>(frame->getSubViewAt(1))->getValue(), framed.getEditValue());
    made->release();
}

} // namespace

namespace {

std::string fullPathOf(const FNPath& path) {
    String text;
    path.getFullPath(text);
    return text.text8() ? std::string(text.text8()) : std::string();
}

TEST(PreferenceViews, thePathPreferenceEditsThroughItsSelectorAndDefaultsAtOnce) {
    ScopedDefaultScheme scheme;
    auto* folder = new FNPath(u"\\data\\Takes", FPath::kFolder);
    GPathPreference preference(u"Record Folder", folder);
    UView* made = preference.createView(URect(FRect(0, 0, 400, 20)));
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isTypeOf("UPathSelectorView"));
    auto* selector = static_cast<UPathSelectorView*>(made);
    EXPECT_EQ(preference.getSelector(), made);
    EXPECT_EQ(made->getFrameRect().rect.getHeight(), 2 * scheme.get().getMetric(UScheme::kButtonHeight));
    FNPath shown;
    ASSERT_TRUE(selector->getPath(shown));
    EXPECT_EQ(fullPathOf(shown), "\\data\\Takes");

    const FNPath chosen(u"\\mnt\\Show", FPath::kFolder);
    selector->setPath(&chosen);
    EXPECT_EQ(fullPathOf(*folder), "\\data\\Takes") << "nothing changes before Apply";
    FAttributes preset;
    ASSERT_TRUE(preference.storeAttributes(preset));
    preference.apply();
    EXPECT_EQ(fullPathOf(*folder), "\\mnt\\Show");

    preference.resetToDefault();
    EXPECT_EQ(fullPathOf(*folder), "\\data\\Takes") << "Defaults changes the program's path at once";
    ASSERT_TRUE(selector->getPath(shown));
    EXPECT_EQ(fullPathOf(shown), "\\data\\Takes");

    ASSERT_TRUE(preference.restoreAttributes(preset));
    ASSERT_TRUE(selector->getPath(shown));
    EXPECT_EQ(fullPathOf(shown), "\\mnt\\Show") << "a preset goes into the selector";
    EXPECT_EQ(fullPathOf(*folder), "\\data\\Takes");

    preference.closeView();
    EXPECT_EQ(preference.getSelector(), nullptr);
    made->release();
    folder->release();
}

} // namespace
