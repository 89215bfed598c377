// The switching layout views of the "layoutviews" fixture skin (template "LayoutSections") in a
// window under a window manager (openbox on $SEQ_WM_DISPLAY, which scripts/test starts), driven
// by a user's clicks: a visibility switch inside one of two pages reporting whether its page is
// on screen (a marker follows its value), a section opened and closed by a click on its title
// band (the strip below it moves down and back), and a view extended and retracted by a check
// box. Pictures in <build>/test-artefacts/ui/layout/. Skipped without that display.
#include "tests/support/windowpicture.h"
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/layout/uextensibleview.h"
#include "sequencer/ui/layout/uvisibiltyswitchcontrol.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"

#include <string>
#include <vector>

namespace {

bool isRedPixel(uint32 rgb) {
    return ((rgb >> 16) & 0xFF) > 0x90 && (rgb & 0xFF) < 0x60;
}

class LayoutSectionsOnX : public seamtest::SkinWindowTest {
protected:
    const char* displayName() const override { return seamtest::windowManagerDisplay(); }
    const char* skinFolder() const override { return "ui/layoutviews"; }
    const char8* templateName() const override { return "LayoutSections"; }
    void SetUp() override {
        // The program's start-up registers the control class; the test builds before any.
        UVisibiltySwitchControl::registerSkinClass();
        SkinWindowTest::SetUp();
    }

    // The first view of that class below the window's root, depth first.
    static UView* firstOfClass(UView* under, const char8* className) {
        for (UView* sub = under->getFirstSubView(); sub; sub = under->getNextSubView(sub)) {
            if (sub->isTypeOf(className)) return sub;
            if (UView* found = firstOfClass(sub, className)) return found;
        }
        return nullptr;
    }
    // The integer of the value a control of that name is bound to; -1 without one.
    int32 valueOf(const char8* name) const {
        auto* control = static_cast<UControl*>(view(name));
        return control && control->isTypeOf("UControl") ? control->getValue()->getValue() : -1;
    }
    // A point of a view (its own client coordinates) on the screen, from the view tree.
    static plat::Point onScreen(const UView* of, int32 x, int32 y) {
        const plat::Rect r = screenRect(of);
        return plat::Point{r.left + x, r.top + y};
    }
    // Whether the screen shows the scaled picture's red half at that point of the view.
    bool showsRedAt(const UView* of, int32 x, int32 y) { return isRedPixel(pixelAt(onScreen(of, x, y))); }
    // The window's picture as <artefacts>/layout/<name>.png once it has been drawn again.
    void picture(const char* name) {
        const int32 draws = window().draws;
        window().invalidate();
        EXPECT_TRUE(pump([&] { return window().draws > draws; }, 2000)) << name << ": not drawn again";
        std::string error;
        EXPECT_FALSE(
            saveWindowPicture(handle(), std::string(SEQ_UI_ARTEFACTS_DIR) + "/layout", name, &error).empty())
            << error;
    }
};

TEST_F(LayoutSectionsOnX, aVisibilitySwitchInsideAPageShowsWhetherItsPageIsOnScreen) {
    // The switch comes first by its name (inside the first page); the marker holds "markerOn".
    ASSERT_NE(view("markerOn"), nullptr);
    UView* marker = view("markerOn")->getParent();
    ASSERT_STREQ(marker->getClassName(), "UAlternateView");
    ASSERT_NE(view("firstPageTiles"), nullptr);
    EXPECT_TRUE(pump([&] { return valueOf("firstPageShown") == 1 && showsRedAt(marker, 30, 15); }))
        << "the first page is on screen: the marker shows";
    picture("switch-first-page");
    struct Step {
        const char* what;
        int32 page;
        int32 shown;
        bool red;
    };
    const Step steps[] = {
        {"the other page: the switch's page went, the marker goes", 1, 0, false},
        {"the first page again: the marker comes back", 0, 1, true},
    };
    for (const Step& step : steps) {
        // The check box comes first by the name it shares with the pages' alternative.
        ASSERT_TRUE(clickAt(centreOf(view("page")))) << step.what;
        EXPECT_TRUE(pump([&] {
            return valueOf("page") == step.page && valueOf("firstPageShown") == step.shown &&
                   showsRedAt(marker, 30, 15) == step.red;
        })) << step.what;
        picture(step.page ? "switch-other-page" : "switch-first-page-again");
    }
}

TEST_F(LayoutSectionsOnX, aClickOnTheTitleBandOpensTheSectionAndTheStripBelowMovesDown) {
    auto* section = static_cast<UExpandView*>(firstOfClass(&root(), "UExpandView"));
    ASSERT_NE(section, nullptr);
    UView* below = view("belowSection");
    ASSERT_NE(below, nullptr);
    ASSERT_FALSE(section->isExpanded());
    const int32 closedTop = screenRect(below).top;
    EXPECT_EQ(closedTop, screenRect(section).top + 20) << "the strip lies under the title band";
    picture("section-closed");
    struct Step {
        const char* what;
        bool open;
        int32 belowShift;
    };
    const Step steps[] = {
        {"opened: the content shows under the band and the strip moves down", true, 60},
        {"closed again: the strip comes back up", false, 0},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(clickAt(onScreen(section, 30, 10))) << step.what;
        EXPECT_TRUE(pump([&] {
            return section->isExpanded() == step.open && screenRect(below).top == closedTop + step.belowShift;
        })) << step.what;
        if (step.open) {
            UView* content = section->getContentView();
            ASSERT_NE(content, nullptr) << step.what;
            EXPECT_TRUE(pump([&] { return showsRedAt(content, 20, 30); })) << "the content is drawn";
        }
        picture(step.open ? "section-open" : "section-closed-again");
    }
}

TEST_F(LayoutSectionsOnX, theCheckBoxExtendsTheViewBelowItsBaseAndRetractsIt) {
    auto* extensible = static_cast<UExtensibleView*>(firstOfClass(&root(), "UExtensibleView"));
    ASSERT_NE(extensible, nullptr);
    ASSERT_FALSE(extensible->isExtended());
    const plat::Rect retracted = screenRect(extensible);
    EXPECT_EQ(retracted.height(), 40);
    picture("extension-retracted");
    struct Step {
        const char* what;
        bool extended;
        int32 height;
    };
    const Step steps[] = {
        {"extended: the view grows by the extension below its base", true, 80},
        {"retracted: back to the base alone", false, 40},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(clickAt(centreOf(view("more")))) << step.what;
        EXPECT_TRUE(pump([&] {
            return extensible->isExtended() == step.extended &&
                   screenRect(extensible).height() == step.height;
        })) << step.what;
        if (step.extended) {
            UView* extension = extensible->getExtensionView();
            ASSERT_NE(extension, nullptr) << step.what;
            EXPECT_EQ(screenRect(extension).top, retracted.top + 40) << "below the base";
            EXPECT_TRUE(pump([&] { return showsRedAt(extension, 20, 20); })) << "the extension is drawn";
        }
        picture(step.extended ? "extension-extended" : "extension-retracted-again");
    }
}

} // namespace
