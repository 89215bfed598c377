// The five small operators as the class registry makes them by name (what restoring and the
// channel logic rely on): the registered class, its operator base and its default layout.
#include "sequencer/audio/graph/operators/pluxopbypass.h"
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/operators/pluxopgainvu.h"
#include "sequencer/audio/graph/operators/pluxopmerger.h"
#include "sequencer/audio/graph/operators/pluxopsplitter.h"
#include "sequencer/base/objects/metaclass.h"

#include <gtest/gtest.h>

TEST(PluxSmallOperatorsTest, registeredCreatorsMakeTheDefaultOperators) {
    struct Case {
        const char* name;
        int32 inputs;
        int32 outputs;
    };
    // Bypass, delay and gain start without channels and need an arrangement before they can carry
    // signal. Merger and splitter start with a usable layout.
    const Case cases[] = {
        {"PluxOpBypass", 0, 0}, {"PluxOpDelay", 0, 0},    {"PluxOpGainVu", 0, 0},
        {"PluxOpMerger", 2, 1}, {"PluxOpSplitter", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        ASSERT_NE(made, nullptr);
        // The cast gives another view of the same object and adds no reference to release, so the
        // single release through made ends its life.
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getClassName(), c.name);
        // Asserted rather than expected, because the static cast below is valid only for an
        // operator.
        ASSERT_TRUE(object->isTypeOf("PluxOperator"));
        auto* op = static_cast<PluxOperator*>(object);
        EXPECT_EQ(op->getInputChannelCount(), c.inputs);
        EXPECT_EQ(op->getOutputChannelCount(), c.outputs);
        // Compares the address of the parent metaclass, which requires PluxOperator to be the
        // direct base; isTypeOf above would also accept a more distant one.
        EXPECT_EQ(op->getMetaClass()->getParent(), &PluxOperator::metaClass);
        made->release();
    }
    // The layout loop cannot see the state particular to a class, so three of the operators are
    // made again to check their starting values.
    auto* delay =
        static_cast<PluxOpDelay*>(castToCmObject(ClassFactory::instance()->createInstance("PluxOpDelay")));
    EXPECT_EQ(delay->getDelay(), 0);
    delay->release();
    auto* gain =
        static_cast<PluxOpGainVu*>(castToCmObject(ClassFactory::instance()->createInstance("PluxOpGainVu")));
    EXPECT_EQ(gain->getGain(), 1.0f);
    EXPECT_FALSE(gain->isMeterOn());
    gain->release();
    auto* bypass =
        static_cast<PluxOpBypass*>(castToCmObject(ClassFactory::instance()->createInstance("PluxOpBypass")));
    // A new bypass has neither an operator to bypass nor a delay, so callers must expect null from
    // both getters.
    EXPECT_EQ(bypass->getBypassed(), nullptr);
    EXPECT_EQ(bypass->getDelay(), nullptr);
    bypass->release();
}
