// The colour transform controller of the appearance preferences: its three values follow the
// bound transform, edits reach the transform, attributes and settings carry the deltas, and the
// snapshot protocol tells a change and goes back to it.
#include "sequencer/ui/graphics/ucolortransformcontroller.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/graphics/ucolorgrouphandler.h"
#include "sequencer/ui/graphics/ucolortransform.h"
#include "sequencer/ui/values/uintvalue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The group whose settings are stored under names starting with "ColorTransformChassis".
constexpr int32 kChassis = 0x10000;

// Gives each test a controller bound to a transform with known deltas, and keeps the stored
// settings of the group from passing from one test to the next.
class ColorTransformControllerTest : public ::testing::Test {
protected:
    void SetUp() override { clearSettings(); }
    void TearDown() override {
        controller->release();
        transform->release();
        clearSettings();
    }
    // Removes the three stored deltas, for example "ColorTransformChassis(dH)". The settings
    // outlive a single test, so this runs before and after each one.
    static void clearSettings() {
        FDefaults* settings = UColorGroupHandler::getSettings();
        ASSERT_NE(settings, nullptr);
        for (const char* suffix : {"(dH)", "(dS)", "(dL)"})
            settings->remove((std::string("ColorTransformChassis") + suffix).c_str());
    }
    // Null for an unknown name; edit() uses the result unchecked, so it takes only the three delta
    // names.
    UValue* value(const char* name) { return controller->findValue(name); }
    // The user moves a slider: the value is set and reports the edit to its controller.
    void edit(const char* name, int32 to) {
        value(name)->setValue(to);
        value(name)->valueEdited();
    }

    // The members are built with the fixture, before SetUp clears the settings. The three deltas
    // differ from each other and from the default 0, so a mixed-up or reset value shows.
    UColorTransform* transform = new UColorTransform(kChassis, 10, -20, 30);
    UColorTransformController* controller = new UColorTransformController(transform);
};

TEST_F(ColorTransformControllerTest, valuesSpanDefaultPlusMinusRange) {
    const struct {
        const char* name;
        int32 min, max, value;
    } cases[] = {{"deltaH", -180, 180, 10}, {"deltaS", -100, 100, -20}, {"deltaL", -100, 100, 30}};
    // The default is 0 for all three although the transform already holds 10, -20 and 30: it does
    // not follow the bound values.
    for (const auto& c : cases) {
        UValue* v = value(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->getMin(), c.min) << c.name;
        EXPECT_EQ(v->getMax(), c.max) << c.name;
        EXPECT_EQ(v->getValue(), c.value) << c.name;
        int32 defaultValue = -1;
        EXPECT_TRUE(v->getDefault(defaultValue)) << c.name;
        EXPECT_EQ(defaultValue, 0) << c.name;
        EXPECT_TRUE(v->plugIsEnabled()) << c.name;
    }
    // Names must match whole and in case; the short attribute name "dH" does not find a value
    // either.
    for (const char* other : {"deltah", "dH", "", "deltaHue"}) EXPECT_EQ(value(other), nullptr) << other;
    EXPECT_EQ(controller->findValue(nullptr), nullptr);
}

TEST_F(ColorTransformControllerTest, withoutTransformTheValuesAreZeroAndDisabled) {
    auto* unbound = new UColorTransformController(nullptr);
    // The values exist even without a transform, so a caller finds them by name as usual and only
    // sees them disabled.
    for (const char* name : {"deltaH", "deltaS", "deltaL"}) {
        UValue* v = unbound->findValue(name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->getValue(), 0) << name;
        EXPECT_FALSE(v->plugIsEnabled()) << name;
    }
    // Edits and deltas have nowhere to go.
    unbound->findValue("deltaH")->setValue(1);
    unbound->findValue("deltaH")->valueEdited();
    unbound->setDeltas(1, 2, 3);
    EXPECT_FALSE(unbound->isModified());
    unbound->release();
}

TEST_F(ColorTransformControllerTest, editsReachTheTransform) {
    edit("deltaH", -45);
    edit("deltaL", 5);
    EXPECT_EQ(transform->getDeltaHue(), -45);
    // The saturation was not edited and keeps its -20, so an edit of one value must not write
    // other numbers over the rest.
    EXPECT_EQ(transform->getDeltaSat(), -20);
    EXPECT_EQ(transform->getDeltaLum(), 5);
    EXPECT_TRUE(controller->isModified());
}

TEST_F(ColorTransformControllerTest, attributesCarryTheDeltasOnlyAsAWholeSet) {
    edit("deltaS", 7);
    FAttributes stored;
    ASSERT_TRUE(controller->storeAttributes(stored));
    int64 number = 0;
    ASSERT_TRUE(stored.getInt("dH", number));
    EXPECT_EQ(number, 10);
    ASSERT_TRUE(stored.getInt("dS", number));
    EXPECT_EQ(number, 7);
    ASSERT_TRUE(stored.getInt("dL", number));
    EXPECT_EQ(number, 30);

    // The set lacks "dL". The call still answers true, but nothing is taken: the hue stays 10 and
    // does not become 1.
    FAttributes partial;
    partial.setInt("dH", 1);
    partial.setInt("dS", 2);
    EXPECT_TRUE(controller->restoreAttributes(partial));
    EXPECT_EQ(transform->getDeltaHue(), 10);

    FAttributes whole;
    whole.setInt("dH", 1);
    whole.setInt("dS", 2);
    whole.setInt("dL", 3);
    EXPECT_TRUE(controller->restoreAttributes(whole));
    EXPECT_EQ(transform->getDeltaHue(), 1);
    EXPECT_EQ(transform->getDeltaSat(), 2);
    EXPECT_EQ(transform->getDeltaLum(), 3);
    // setDeltas remembers what it set.
    EXPECT_FALSE(controller->isModified());
}

TEST_F(ColorTransformControllerTest, snapshotAndRevertProtocol) {
    // The snapshot holds hue 10 as the state to return to, so the edit to 90 counts as a change.
    controller->snapshot();
    EXPECT_FALSE(controller->isModified());
    edit("deltaH", 90);
    EXPECT_TRUE(controller->isModified());

    // An edit in progress is kept.
    controller->setPending();
    // While pending is set this call changes nothing, so the hue stays 90 and does not return to
    // 10.
    controller->revertIfUnchanged();
    EXPECT_EQ(transform->getDeltaHue(), 90);

    // A new snapshot takes the edit as the state to return to.
    controller->snapshot();
    EXPECT_FALSE(controller->isPending());
    EXPECT_FALSE(controller->isModified());

    // Pending was cleared by the second snapshot, so this time the revert takes effect: -90 goes
    // back to the 90 of that snapshot, in the transform and in the value shown.
    edit("deltaH", -90);
    controller->revertIfUnchanged();
    EXPECT_EQ(transform->getDeltaHue(), 90);
    EXPECT_EQ(value("deltaH")->getValue(), 90);
    EXPECT_FALSE(controller->isModified());
}

TEST_F(ColorTransformControllerTest, resetAndSettings) {
    FDefaults* settings = UColorGroupHandler::getSettings();
    controller->saveSettings();
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dH)"), 10);
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dL)"), 30);

    // The edit to 50 is not saved, so loading brings back the stored 10.
    edit("deltaH", 50);
    controller->loadSettings();
    EXPECT_EQ(transform->getDeltaHue(), 10);

    // Reset goes to the defaults; the stored values stay, as initSettings only adds.
    controller->reset();
    EXPECT_EQ(transform->getDeltaHue(), 0);
    EXPECT_EQ(transform->getDeltaSat(), 0);
    EXPECT_EQ(value("deltaS")->getValue(), 0);
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dH)"), 10);
    // With one key gone, reset has something to add: the missing "(dS)" comes back with the
    // default 0, while "(dH)" above kept its saved 10.
    settings->remove("ColorTransformChassis(dS)");
    controller->reset();
    EXPECT_TRUE(settings->contains("ColorTransformChassis(dS)"));
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dS)"), 0);
}

TEST_F(ColorTransformControllerTest, rebindingFollowsTheNewTransform) {
    // Both transforms belong to the same group; the deltas 1, 2, 3 tell them apart. After the
    // switch the values show the new transform, and edits must leave the old one at 30.
    auto* other = new UColorTransform(kChassis, 1, 2, 3);
    controller->setTransform(other);
    EXPECT_EQ(controller->getTransform(), other);
    EXPECT_EQ(value("deltaL")->getValue(), 3);
    edit("deltaL", 4);
    EXPECT_EQ(other->getDeltaLum(), 4);
    EXPECT_EQ(transform->getDeltaLum(), 30);
    // Unbinds before the test gives up its reference, so the controller, released later in
    // TearDown, no longer points to this transform.
    controller->setTransform(nullptr);
    other->release();
}

} // namespace
