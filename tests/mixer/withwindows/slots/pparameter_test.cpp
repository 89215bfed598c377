// The parameter handle: its answers with and without a value, equality by name and tag, the
// controller it becomes, the change it tells, and a value or handle that goes first.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/editors/mixer/pparameter.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/slots/slottesting.h"

namespace {

using ParameterTest = SlotTest;

// The caller owns the value and releases it; a handle made on it does not keep it alive.
UIntValue* makeValue(int32 tag) {
    auto* value = new UIntValue(0, 10);
    value->setTag(tag);
    value->setValue(3);
    return value;
}

TEST_F(ParameterTest, answersThroughItsValueAndMinusOneWithout) {
    PParameter empty;
    EXPECT_EQ(empty.getTag(), -1);
    EXPECT_EQ(empty.getIntValue(), -1);
    empty.setIntValue(5); // nothing to set

    // The test holds its own reference to the value, so it can still ask for the controller after
    // the handle has gone.
    UIntValue* value = makeValue(1025);
    auto* parameter = new PParameter(u"volume", value);
    EXPECT_EQ(value->getController(), static_cast<CmObject*>(parameter)) << "under the value's tag";
    EXPECT_EQ(value->getTag(), 1025);
    EXPECT_EQ(parameter->getTag(), 1025);
    EXPECT_EQ(parameter->getIntValue(), 3);
    {
        // The inner block ends the log before the parameter it listens to is released.
        MessageLog log(parameter);
        parameter->setIntValue(7);
        EXPECT_EQ(value->getValue(), 7);
        EXPECT_EQ(log.count(1), 1) << "the handle's dependents hear the change";
    }
    parameter->release();
    EXPECT_EQ(value->getController(), nullptr) << "a handle that goes stops being the controller";
    value->release();
}

TEST_F(ParameterTest, equalityNeedsAValueTheSameNameAndTheSameTag) {
    UIntValue* volume = makeValue(1025);
    // A second value object with the same tag, so that a match between a and b can only come from
    // name and tag, not from a shared value.
    UIntValue* sameTag = makeValue(1025);
    UIntValue* pan = makeValue(1026);
    PParameter a(u"volume", volume);
    PParameter b(u"volume", sameTag);
    PParameter otherCase(u"Volume", sameTag);
    PParameter otherTag(u"volume", pan);
    PParameter none;
    struct Case {
        const char* what;
        const PParameter* left;
        const CmObject* right;
        bool equal;
    };
    // A handle without a value is not equal even to itself, so isEqual cannot serve as an identity
    // test. The last row passes the very value that a holds, which is still no parameter.
    const Case cases[] = {
        {"same name and tag", &a, &b, true},
        {"itself", &a, &a, true},
        {"letter case counts", &a, &otherCase, false},
        {"another tag", &a, &otherTag, false},
        {"null", &a, nullptr, false},
        {"no value, itself", &none, &none, false},
        {"against one without a value", &a, &none, false},
        {"not a parameter", &a, volume, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.left->isEqual(c.right), c.equal) << c.what;
    // The handles are locals and are destroyed after this line, so they also have to cope with
    // values that went before them.
    for (UIntValue* value : {volume, sameTag, pan}) value->release();
}

TEST_F(ParameterTest, aValueThatGoesFirstIsForgotten) {
    UIntValue* value = makeValue(4000);
    PParameter parameter(u"selected", value);
    value->release();
    // The handle is asked only after pending messages are delivered; nothing here shows what it
    // answers between the release and this call.
    deliver();
    EXPECT_EQ(parameter.getValue(), nullptr);
    EXPECT_EQ(parameter.getTag(), -1);
    parameter.setIntValue(1); // nothing to reach
}

TEST_F(ParameterTest, isMadeByItsClassName) {
    // The factory finds the class by its name string, and the test owns the object it gets back.
    FUnknown* made = ClassFactory::instance()->createInstance("PParameter");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(castToCmObject(made)->isTypeOf("PParameter", true));
    made->release();
}

} // namespace
