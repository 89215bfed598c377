// The colour transform controller of the appearance preferences: its three values follow the
// bound transform, edits reach the transform, attributes and settings carry the deltas, and the
// snapshot protocol tells a change and goes back to it.
#include "sequencer/ui/graphics/colors/ucolortransformcontroller.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/graphics/colors/ucolorgrouphandler.h"
#include "sequencer/ui/graphics/colors/ucolortransform.h"
#include "sequencer/ui/values/uintvalue.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Group given to the real transforms and to FixedTransform; the settings of this group are stored
// under names that begin with "ColorTransformChassis".
constexpr int32 kTransformControllerChassis = 0x10000;

// A new transform and a controller bound to it for each test. The three deltas differ from each
// other and from the default 0, so a swapped channel or a value that fell back to its default
// shows up.
class ColorTransformControllerTest : public ::testing::Test {
protected:
    // The member initialisers have already built the controller when SetUp runs, so this clear
    // comes too late for its constructor. The clear in TearDown is what keeps one test's settings
    // from the next test's controller.
    void SetUp() override { clearSettings(); }
    void TearDown() override {
        // The controller goes first, while the transform it is bound to still exists through the
        // fixture's own reference.
        controller->release();
        transform->release();
        clearSettings();
    }
    static void clearSettings() {
        FDefaults* settings = UColorGroupHandler::getSettings();
        // A failing ASSERT returns from this function only, not from the test; that is enough to
        // keep the loop below from using a null pointer.
        ASSERT_NE(settings, nullptr);
        for (const char* suffix : {"(dH)", "(dS)", "(dL)"})
            settings->remove((std::string("ColorTransformChassis") + suffix).c_str());
    }
    // Gives null for an unknown name. edit() uses the result unchecked, so it may be called only
    // with "deltaH", "deltaS" or "deltaL".
    UValue* value(const char* name) { return controller->findValue(name); }
    // The user moves a slider: the value is set and reports the edit to its controller.
    void edit(const char* name, int32 to) {
        value(name)->setValue(to);
        value(name)->valueEdited();
    }

    // The transform must be declared before the controller: members are initialised in this order,
    // and the controller's initialiser reads this pointer.
    UColorTransform* transform = new UColorTransform(kTransformControllerChassis, 10, -20, 30);
    UColorTransformController* controller = new UColorTransformController(transform);
};

// The window is the default 0 plus and minus the range, 180 for hue and 100 for the other two,
// while the value itself is the transform's current delta and not the default.
TEST_F(ColorTransformControllerTest, valuesSpanDefaultPlusMinusRange) {
    const struct {
        const char* name;
        int32 min, max, value;
    } cases[] = {{"deltaH", -180, 180, 10}, {"deltaS", -100, 100, -20}, {"deltaL", -100, 100, 30}};
    for (const auto& c : cases) {
        UValue* v = value(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->getMin(), c.min) << c.name;
        EXPECT_EQ(v->getMax(), c.max) << c.name;
        EXPECT_EQ(v->getValue(), c.value) << c.name;
        // Starts at -1 so that the 0 expected below can only come from getDefault() writing it.
        int32 defaultValue = -1;
        EXPECT_TRUE(v->getDefault(defaultValue)) << c.name;
        EXPECT_EQ(defaultValue, 0) << c.name;
        EXPECT_TRUE(v->plugIsEnabled()) << c.name;
    }
    // Names are matched whole and by case: another case, the short attribute name, the empty name
    // and a longer name each find nothing, and neither does null.
    for (const char* other : {"deltah", "dH", "", "deltaHue"}) EXPECT_EQ(value(other), nullptr) << other;
    EXPECT_EQ(controller->findValue(nullptr), nullptr);
}

TEST_F(ColorTransformControllerTest, withoutTransformTheValuesAreZeroAndDisabled) {
    // A controller without a transform still has its three values, so a lookup by name works
    // before anything is bound; they only read 0 and are disabled.
    auto* unbound = new UColorTransformController(nullptr);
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

// Saturation is not edited and must keep its -20: an edit of one value may not write anything else
// into the other channels.
TEST_F(ColorTransformControllerTest, editsReachTheTransform) {
    edit("deltaH", -45);
    edit("deltaL", 5);
    EXPECT_EQ(transform->getDeltaHue(), -45);
    EXPECT_EQ(transform->getDeltaSat(), -20);
    EXPECT_EQ(transform->getDeltaLum(), 5);
    EXPECT_TRUE(controller->isModified());
}

TEST_F(ColorTransformControllerTest, attributesCarryTheDeltasOnlyAsAWholeSet) {
    // Moves saturation away from its initial -20, so the stored 7 shows that the attributes are
    // taken from the live deltas.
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

    // "dL" is missing here. The restore still returns true but applies nothing, so hue stays 10
    // and does not become 1; the result therefore does not tell whether the deltas were taken
    // over.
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

// Hue goes through the whole cycle: 10 at the first snapshot, 90 by an edit, kept while pending,
// 90 again as the new snapshot, then -90 by an edit and back to 90.
TEST_F(ColorTransformControllerTest, snapshotAndRevertProtocol) {
    controller->snapshot();
    EXPECT_FALSE(controller->isModified());
    edit("deltaH", 90);
    EXPECT_TRUE(controller->isModified());

    // An edit in progress is kept.
    controller->setPending();
    controller->revertIfUnchanged();
    EXPECT_EQ(transform->getDeltaHue(), 90);

    // A new snapshot takes the edit as the state to return to.
    controller->snapshot();
    // The snapshot also ends the pending state. If the flag stayed set, the revert further down
    // would keep -90.
    EXPECT_FALSE(controller->isPending());
    EXPECT_FALSE(controller->isModified());

    edit("deltaH", -90);
    // The pending flag decides here, not whether something changed: the controller is modified but
    // not pending, so it goes back to the last snapshot, 90, and not to the 10 of the first one.
    controller->revertIfUnchanged();
    EXPECT_EQ(transform->getDeltaHue(), 90);
    // The value has to follow the transform back, or the slider would still show -90.
    EXPECT_EQ(value("deltaH")->getValue(), 90);
    EXPECT_FALSE(controller->isModified());
}

TEST_F(ColorTransformControllerTest, resetAndSettings) {
    FDefaults* settings = UColorGroupHandler::getSettings();
    controller->saveSettings();
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dH)"), 10);
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dL)"), 30);

    edit("deltaH", 50);
    // Loading overwrites the unsaved edit: hue goes from 50 back to the stored 10.
    controller->loadSettings();
    EXPECT_EQ(transform->getDeltaHue(), 10);

    // Reset goes to the defaults; the stored values stay, as initSettings only adds.
    controller->reset();
    EXPECT_EQ(transform->getDeltaHue(), 0);
    EXPECT_EQ(transform->getDeltaSat(), 0);
    EXPECT_EQ(value("deltaS")->getValue(), 0);
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dH)"), 10);
    // With this key gone the next reset has to write it again. The value saved earlier was -20, so
    // the 0 read below is the default that reset() added.
    settings->remove("ColorTransformChassis(dS)");
    controller->reset();
    EXPECT_TRUE(settings->contains("ColorTransformChassis(dS)"));
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dS)"), 0);
}

TEST_F(ColorTransformControllerTest, rebindingFollowsTheNewTransform) {
    auto* other = new UColorTransform(kTransformControllerChassis, 1, 2, 3);
    controller->setTransform(other);
    EXPECT_EQ(controller->getTransform(), other);
    // The value shows the new transform's 3 as soon as it is bound, without an edit or a reload.
    EXPECT_EQ(value("deltaL")->getValue(), 3);
    edit("deltaL", 4);
    EXPECT_EQ(other->getDeltaLum(), 4);
    // The former transform keeps its 30, so the edit went only to the one bound now.
    EXPECT_EQ(transform->getDeltaLum(), 30);
    // Unbinds before the test gives up its reference, so the controller is no longer bound to this
    // transform when TearDown releases it.
    controller->setTransform(nullptr);
    other->release();
}

// A transform of any ranges and defaults, as a skin may give them.
class FixedTransform : public IColorTransform {
public:
    // Both arrays are in the order hue, saturation, luminance, and the deltas start at the
    // defaults. The parameters hide the members of the same name, hence the this-> in the loop.
    FixedTransform(const int32 (&defaults)[3], const int32 (&ranges)[3]) {
        for (int32 i = 0; i < 3; ++i) {
            this->defaults[i] = defaults[i];
            this->ranges[i] = ranges[i];
            deltas[i] = defaults[i];
        }
    }
    // No interface is offered, not even its own; the out pointer is set to null before the error
    // is returned.
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    // Only counts and never deletes, because the test creates this object on the stack.
    uint32 release() override { return --references; }
    int32 getGroup() override { return kTransformControllerChassis; }
    void setDeltaHue(int32 value) override { deltas[0] = value; }
    void setDeltaSat(int32 value) override { deltas[1] = value; }
    void setDeltaLum(int32 value) override { deltas[2] = value; }
    int32 getDeltaHue() override { return deltas[0]; }
    int32 getDeltaSat() override { return deltas[1]; }
    int32 getDeltaLum() override { return deltas[2]; }
    int32 getRangeHue() override { return ranges[0]; }
    int32 getRangeSat() override { return ranges[1]; }
    int32 getRangeLum() override { return ranges[2]; }
    int32 getDefaultDeltaHue() override { return defaults[0]; }
    int32 getDefaultDeltaSat() override { return defaults[1]; }
    int32 getDefaultDeltaLum() override { return defaults[2]; }
    // Measured against zero and not against the defaults: a fresh transform with the defaults 10,
    // -10 and 5 already counts as active.
    bool isActive() override { return deltas[0] || deltas[1] || deltas[2]; }

    // The 1 stands for the test's own reference; the count must be back at 1 once the controller
    // is gone.
    uint32 references = 1;
    int32 defaults[3];
    int32 ranges[3];
    int32 deltas[3];
};

TEST(ColorTransformControllerWindow, valuesSpanTheWindowEvenForExtremeSkinRanges) {
    constexpr int32 kMax = std::numeric_limits<int32>::max();
    constexpr int32 kMin = std::numeric_limits<int32>::min();
    // A negative range leaves only the default; ends past int32 stop at its limits.
    FixedTransform fixed({10, -10, 5}, {kMax, kMax, -3});
    auto* controller = new UColorTransformController(&fixed);
    // Hue: 10 - 2147483647 still fits, but 10 + 2147483647 does not and stops at the maximum.
    // Saturation is the mirror case: -10 - 2147483647 falls below the minimum and stops there,
    // while the upper end is 2147483637. Luminance has the range -3, so both ends are 5.
    const struct {
        const char* name;
        int32 min, max;
    } cases[] = {{"deltaH", 10 - kMax, kMax}, {"deltaS", kMin, kMax - 10}, {"deltaL", 5, 5}};
    for (const auto& c : cases) {
        UValue* v = controller->findValue(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->getMin(), c.min) << c.name;
        EXPECT_EQ(v->getMax(), c.max) << c.name;
    }
    EXPECT_EQ(controller->findValue("deltaL")->getValue(), 5);
    controller->release();
    // Whatever references the controller took on the transform while bound, it has given back on
    // its own release.
    EXPECT_EQ(fixed.references, 1u);
}

} // namespace
