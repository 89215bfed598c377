// The skin's "knob" element built from skin text: a plain knob without bitmaps (also when the
// background does not resolve), its style word and bound value, and the knob mode its
// "knobmode" sets for all knobs.
#include "sequencer/ui/controls/knobs/uknobskin.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/controls/knobs/uknob.h"
#include "sequencer/ui/controls/knobs/uringknob.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds one knob element at a time through a UIWizard and hands the view to the test. A skin's
// "knobmode" changes GApplication::knobMode for the whole program, so the fixture restores it
// after each test.
class SkinKnobBuild : public ::testing::Test {
protected:
    void SetUp() override { savedMode = GApplication::knobMode; }
    void TearDown() override { GApplication::knobMode = savedMode; }

    // Writes a skin whose page holds a single 40 x 40 element called "pan", builds that page and
    // returns its first subview. The view belongs to `page`, so the pointer is good only until the
    // next call or the end of the test. Values to be bound have to be published before the call.
    // The result is null when no page or no element was made, so callers assert on it first.
    UView* buildKnob(const std::string& attributes, const char* tag = "knob") {
        // The old page is let go before the wizard that made it is replaced.
        page = static_cast<UView*>(nullptr);
        wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
        wizard->addDescription(("<skin><templates><template name=\"Page\" size=\"0,0,200,100\"><" +
                                std::string(tag) + " name=\"pan\" size=\"0,0,40,40\" " + attributes +
                                "/></template></templates></skin>")
                                   .c_str());
        page = SharedPtr<UView>::adopt(wizard->createView("Page", nullptr, controller->getController()));
        if (!page || page->countSubViews() == 0) return nullptr;
        return page->getSubViewAt(0);
    }

    // Members are destroyed in reverse order, so `page` lets go of its view before the controller
    // and the wizard it was built with.
    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    SharedPtr<SkinTestController> controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    SharedPtr<UView> page;
    int16 savedMode = 0;
};

TEST_F(SkinKnobBuild, theElementMakesAKnobWithItsStyleValueAndMode) {
    struct Case {
        const char* attributes;
        const char* className;
        uint32 style;
        int16 mode;
    };
    const Case cases[] = {
        {"style=\"alphaDial invert\" knobmode=\"circular\"", "UKnob", UKnob::kAlphaDial | UKnob::kInvert,
         UKnob::kModeCircular},
        {"style=\"nodraw\" knobmode=\"relativ-circular\"", "UKnob", UKnob::kNoDraw, UKnob::kModeRelative},
        {"background=\"noSuchBackground\" handle=\"noSuchHandle\"", "UKnob", 0, UKnob::kModeLinear},
        {"bitmap=\"noSuchStrip\" style=\"shaped\"", "UKnob", UKnob::kShaped, UKnob::kModeLinear},
    };
    UValue* pan = controller->publish("pan", new UIntValue(0, 100));
    for (const Case& c : cases) {
        // Each case starts from linear, since a mode set by the case before would otherwise
        // remain. The last two cases name no mode and must leave it alone.
        GApplication::knobMode = UKnob::kModeLinear;
        UView* made = buildKnob(c.attributes);
        ASSERT_NE(made, nullptr) << c.attributes;
        EXPECT_STREQ(made->getClassName(), c.className) << c.attributes;
        // The cast below is not checked at run time, so the type is confirmed first.
        ASSERT_TRUE(made->isTypeOf("UKnob", true));
        auto* knob = static_cast<UKnob*>(made);
        EXPECT_EQ(knob->getStyle(), c.style) << c.attributes;
        EXPECT_EQ(knob->getValue(), pan) << c.attributes << ": bound by its name";
        // Half of the 40 px that the element is wide.
        EXPECT_EQ(knob->getRadius(), 20) << c.attributes;
        EXPECT_EQ(GApplication::knobMode, c.mode) << c.attributes;
    }
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kKnob));
}

TEST_F(SkinKnobBuild, theRingKnobElementBindsItsValuesColoursAndInnerDisc) {
    UValue* pan = controller->publish("pan", new UIntValue(0, 100));
    UValue* low = controller->publish("low", new UIntValue(0, 100));
    UValue* high = controller->publish("high", new UIntValue(0, 100));
    UValue* width = controller->publish("width", new UIntValue(0, 100));
    UView* made = buildKnob("nameleft=\"low\" nameright=\"high\" namealt=\"width\" innersize=\"20\" "
                            "style=\"centered invert\" backcolor=\"#102030\" ringcolor=\"#FF0000\"",
                            "ringknob");
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "URingKnob");
    auto* ring = static_cast<URingKnob*>(made);
    EXPECT_EQ(ring->getValue(), pan);
    EXPECT_EQ(ring->getLeftValue(), low);
    EXPECT_EQ(ring->getRightValue(), high);
    EXPECT_EQ(ring->getAlternativeValue(), width);
    EXPECT_FALSE(ring->isSingleRing());
    // The ring knob's own flags and those of the plain knob share one style word; the casts bring
    // both to its type.
    EXPECT_EQ(ring->getStyle(), uint32(URingKnob::kCentered) | uint32(UKnob::kInvert));
    // An inner size of 20 px in a 40 px element is 50 percent, and 50 percent of the radius 20 is
    // 10.
    EXPECT_EQ(ring->getInnerPercent(), 50);
    EXPECT_EQ(ring->getInnerRadius(), 10);
    // Six hex digits make an opaque colour: FF is put in front as alpha.
    EXPECT_EQ(ring->getBackColor(), UColor(uint32(0xFF102030)));
    EXPECT_EQ(ring->getRingColor(), UColor(uint32(0xFFFF0000)));

    // A "ringcolor" that is no colour names a colour value; one that is neither keeps the default.
    auto* tint = new UColorValue(UColor(uint32(0xFF00FF00)));
    // The value has to be published before the build, or its name would not be found.
    controller->publish("tint", tint);
    // This build drops the first page, so `ring` must not be used from here on.
    made = buildKnob("ringcolor=\"tint\"", "ringknob");
    ASSERT_NE(made, nullptr);
    // "low" and "high" are still published, but this element names neither of them, so it has one
    // ring.
    EXPECT_TRUE(static_cast<URingKnob*>(made)->isSingleRing());
    UColor tintColour;
    // The expected colour is read back from the value, so the knob is compared with what the value
    // itself reports.
    tint->getColor(tintColour);
    EXPECT_EQ(static_cast<URingKnob*>(made)->getRingColor(), tintColour);
    made = buildKnob("ringcolor=\"noSuchThing\"", "ringknob");
    ASSERT_NE(made, nullptr);
    // A name that finds nothing does not stop the build; the knob is made with its default ring
    // colour.
    EXPECT_EQ(static_cast<URingKnob*>(made)->getRingColor(), UColor(URingKnob::kRingColorIndex));
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kRingKnob));
}

TEST_F(SkinKnobBuild, aRingKnobGoesByItsTitleElseByItsElementName) {
    struct Case {
        const char* attributes;
        const char* name;
    };
    // buildKnob gives the element the name "pan" in both cases, so in the first one the title has
    // to win over a name that is also there.
    const Case cases[] = {
        {"title=\"Pan Width\"", "Pan Width"},
        {"", "pan"},
    };
    controller->publish("pan", new UIntValue(0, 100));
    for (const Case& c : cases) {
        UView* made = buildKnob(c.attributes, "ringknob");
        ASSERT_NE(made, nullptr) << c.attributes;
        EXPECT_EQ(made->getName(), c.name) << c.attributes;
    }
}

} // namespace
