/*
 * Checks a container that binds values to commands named by category and name. It covers stepping
 * a bound value, finding a binding by its command or a command by its value, the references held
 * on bound values, and the tooltip text. When a value is already controlled by a command, the
 * binding takes that command's names instead of the ones passed in, and stepping leaves the value
 * alone. The tests that need a real command use one that the fixture registers in the process-wide
 * manager.
 */
#include "sequencer/ui/values/controllers/ucommandcontainer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/text.h"
#include "tests/support/ui/valuetest.h"

#include <climits>

namespace {

// Commands of their own category in the process-wide manager, gone again after each test.
class UCommandContainerTest : public ValueTest {
protected:
    // The base fixture is set up first and torn down last, so the command exists only while the
    // base environment does. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ValueTest::SetUp();
        command = GCommandManager::instance()->registerCommand("Strip Test", "Mute");
        ASSERT_NE(command, nullptr);
    }
    void TearDown() override {
        // The manager outlives the test, so without this the category would still be there for
        // later tests in the same process.
        GCommandManager::instance()->removeCategory("Strip Test");
        ValueTest::TearDown();
    }

    GCommand* command = nullptr;
    EditRecorder recorder;
};

} // namespace

TEST_F(UCommandContainerTest, stepValueCyclesThroughTheRangeAsAnEdit) {
    // A step adds one, and at the maximum it goes to the minimum, not to zero: the range -2 to 2
    // goes from 2 to -2. In the full int range the wrap must be decided before adding, because
    // INT_MAX + 1 would overflow.
    struct Case {
        int32 min, max, start, expected;
    } cases[] = {
        {0, 3, 3, 0}, {0, 3, 1, 2},   {0, 1, 0, 1},
        {0, 1, 1, 0}, {-2, 2, 2, -2}, {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        UCommandContainer container;
        auto* value = new UIntValue(c.min, c.max);
        value->setValue(c.start);
        value->setController(&recorder, 5, false);
        container.addBinding(value, "Strip", "Step", 0);
        value->release();
        // Drops whatever the preparation may have recorded, so that only the step's own edit is
        // compared.
        recorder.journal.clear();
        EXPECT_EQ(container.stepValue("Strip", "Step"), 1);
        EXPECT_EQ(value->getValue(), c.expected) << c.start;
        // The 5 is the tag given to setController above, and exactly one edit is expected, also
        // when the value wraps.
        EXPECT_EQ(recorder.journal, std::vector<std::string>{"edit 5"}) << "the controller is told";
    }
}

TEST_F(UCommandContainerTest, bindingOfACommandsValueCarriesTheCommandAndIsNotStepped) {
    UCommandContainer container;
    auto* value = new UIntValue(0, 3);
    // The controller has to be set before the binding is added, because the binding takes its
    // names from it at that point. "Passed" and "In" are therefore not found afterwards.
    value->setController(command, 0, false);
    container.addBinding(value, "Passed", "In", 0x10);
    int32 flags = -1;
    EXPECT_EQ(container.findBinding("Passed", "In", &flags), nullptr);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(container.findBinding("Strip Test", "Mute", &flags), value);
    // The given 0x10 is kept and bit 0 is added for a value of a command, which makes 0x11.
    EXPECT_EQ(flags, 0x11);
    // A result of 0 means that nothing was stepped, and the value stays at 0.
    EXPECT_EQ(container.stepValue("Strip Test", "Mute"), 0);
    EXPECT_EQ(value->getValue(), 0);
    String category, name;
    EXPECT_TRUE(container.findCommandOf(value, category, name));
    EXPECT_EQ(text8(category), "Strip Test");
    EXPECT_EQ(text8(name), "Mute");
    value->release();

    // The flags given are kept as they are: bit 0 given for a value of no command keeps it from
    // being stepped too.
    auto* plain = new UIntValue(0, 3);
    container.addBinding(plain, "Strip", "Held", UCommandBinding::kValueOfCommand);
    EXPECT_EQ(container.findBinding("Strip", "Held", &flags), plain);
    EXPECT_EQ(flags, int32(UCommandBinding::kValueOfCommand));
    EXPECT_EQ(container.stepValue("Strip", "Held"), 0);
    EXPECT_EQ(plain->getValue(), 0);
    plain->release();
}

TEST_F(UCommandContainerTest, findBindingComparesCategoryAndNameWithCase) {
    UCommandContainer container;
    auto* first = new UIntValue;
    auto* second = new UIntValue;
    container.addBinding(first, "Strip", "Solo", 0);
    // A second binding of the same command is accepted, and the count below is 2, but lookups
    // return the one added first.
    container.addBinding(second, "Strip", "Solo", 0);
    struct Case {
        const char8* category;
        const char8* name;
        UValue* expected;
    } cases[] = {
        {"Strip", "Solo", first},    {"strip", "Solo", nullptr}, {"Strip", "solo", nullptr},
        {"Strip", nullptr, nullptr}, {nullptr, "Solo", nullptr}, {"", "", nullptr},
    };
    for (const Case& c : cases) {
        // Starts at -1 to show that the flags are written in every case: a miss sets 0, and the
        // binding that is found was added with 0.
        int32 flags = -1;
        EXPECT_EQ(container.findBinding(c.category, c.name, &flags), c.expected)
            << (c.category ? c.category : "(null)") << "/" << (c.name ? c.name : "(null)");
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(container.stepValue(c.category, c.name), c.expected ? 1 : 0);
    }
    UIntValue unbound;
    String category = "kept", name;
    EXPECT_FALSE(container.findCommandOf(&unbound, category, name));
    // When no binding is found, the output strings keep what they held before.
    EXPECT_EQ(text8(category), "kept");
    EXPECT_EQ(container.addBinding(nullptr, "Strip", "None", 0), nullptr);
    EXPECT_EQ(container.countBindings(), 2);
    first->release();
    second->release();
}

TEST_F(UCommandContainerTest, bindingsHoldTheirValuesUntilTheContainerGoes) {
    auto* value = new UIntValue;
    {
        UCommandContainer container;
        container.addBinding(value, "Strip", "Solo", 0);
        EXPECT_EQ(value->getRefCount(), 2);
        CmObject* copy = container.clone();
        // The copied binding refers to the same value and holds its own reference: one for the
        // test and one for each container make 3.
        EXPECT_EQ(value->getRefCount(), 3);
        ICommandContainer* face = static_cast<UCommandContainer*>(copy);
        EXPECT_EQ(face->findBinding("Strip", "Solo", nullptr), value);
        EXPECT_EQ(face->getContainer(), static_cast<UCommandContainer*>(copy));
        copy->release();
        EXPECT_EQ(value->getRefCount(), 2);
    }
    EXPECT_EQ(value->getRefCount(), 1);
    value->release();

    FUnknown* made = ClassFactory::instance()->createInstance("UCommandContainer");
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("UCommandContainer", false));
    EXPECT_TRUE(object->isTypeOf("FObject"));
    object->release();
}

// A tooltip is given only for a bound value whose command is registered. It is the passed text,
// four spaces and the key part, which reads "!" here because the command has no key. An empty text
// still gives the spaces and the mark.
TEST_F(UCommandContainerTest, tooltipNamesTheKeyOrItsAbsence) {
    UCommandContainer container;
    auto* bound = new UIntValue;
    auto* unregistered = new UIntValue;
    auto* unbound = new UIntValue;
    container.addBinding(bound, "Strip Test", "Mute", 0);
    // The category is registered but this name is not, so the binding exists without a command
    // behind it and no tooltip is given.
    container.addBinding(unregistered, "Strip Test", "Nowhere", 0);
    struct Case {
        UValue* value;
        const char* tooltip;
        bool answered;
        const char* expected;
    } cases[] = {
        {bound, "Mute", true, "Mute    !"},
        {bound, "", true, "    !"},
        {unregistered, "Gone", false, "unchanged"},
        {unbound, "Plain", false, "unchanged"},
    };
    for (const Case& c : cases) {
        // Filled in advance so that a refused request can be seen to leave the output as it was.
        String out = "unchanged";
        EXPECT_EQ(container.getTooltip(c.value, ConstString(c.tooltip), out), c.answered) << c.tooltip;
        EXPECT_EQ(text8(out), c.expected);
    }
    for (UIntValue* value : {bound, unregistered, unbound}) value->release();
}
