/*
 * Checks that a colour given by name follows the current skin description and returns to its
 * fallback when the skin has no such name. Each test runs with a fresh wizard; reload puts a new
 * description into it and notifies the listeners, and the test then reads the same colour object
 * again. The colour objects are not touched between reloads, so a changed value can only have come
 * through the wizard.
 */
#include "sequencer/ui/window/windows/uschemecolor.h"

#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A skin loader of the test's own, with the description a "reload" installs.
class SchemeColorSkin : public ::testing::Test {
protected:
    void SetUp() override { UIWizard::setInstance(new UIWizard); }
    void TearDown() override { UIWizard::destroyInstance(); }
    // Installs a description that defines name as colour (none: defines nothing) and tells the
    // listeners, as a skin load does.
    void reload(const char8* name, const UColor& colour) {
        // The description is installed before the listeners are told, since they look their names
        // up in the current one. The local reference is dropped once the wizard has the
        // description.
        auto* description = new UIDescription;
        if (name) description->setColor(name, colour);
        UIWizard::current()->setDescription(description);
        description->release();
        UIWizard::current()->notifySkinListeners();
    }
};

TEST_F(SchemeColorSkin, aColourFollowsTheSkinAcrossReloadsAndFallsBackWithoutIt) {
    const UColor skinned(0x1234, 0x5678, 0x9ABC, 0xFFFF);
    const UColor fallback(uint32(0xFF102030));
    USchemeColor colour("trackListItemNormal", fallback);
    EXPECT_TRUE(colour.isTypeOf("UColor"));
    EXPECT_EQ(colour.getARGB(), 0xFF102030u) << "no skin entry and no colour text: the fallback";

    // The steps share one colour object and switch between found and missing, so a value left over
    // from the step before would show as a failure.
    const struct {
        const char* behaviour;
        const char8* defined;
        uint32 expected;
    } steps[] = {
        {"a reload that adds the name", "trackListItemNormal", skinned.getARGB()},
        {"a reload with another name only", "dialogback", 0xFF102030u},
        {"the name again", "trackListItemNormal", skinned.getARGB()},
        {"a reload without it", nullptr, 0xFF102030u},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.behaviour);
        reload(step.defined, skinned);
        EXPECT_EQ(colour.getARGB(), step.expected);
    }
    reload("trackListItemNormal", skinned);
    // getARGB has eight bits for each channel, so it could not tell 0x1234 from a neighbouring
    // value; the comparison of the objects can.
    EXPECT_TRUE(colour == skinned) << "all four channels of the skin's colour";
}

TEST_F(SchemeColorSkin, aNameThatIsAColourTextNeedsNoSkinEntryAndAPaletteIndexIsAFallback) {
    // The text gives no alpha and the result is opaque: FF8000 becomes 0xFFFF8000. The fallback 0
    // is not used.
    USchemeColor text("#FF8000", 0);
    EXPECT_EQ(text.getARGB(), 0xFFFF8000u);
    USchemeColor palette("inspectorNotepadBack", 3);
    EXPECT_EQ(palette.getARGB(), UColor::getStandardColor(3));
    // The copy is made before the reload, so it has to hear of the new skin by itself.
    USchemeColor* copy = static_cast<USchemeColor*>(palette.clone());
    reload("inspectorNotepadBack", UColor(uint32(0xFF445566)));
    EXPECT_EQ(copy->getARGB(), 0xFF445566u) << "a copy follows the skin as well";
    copy->release();
}

} // namespace
