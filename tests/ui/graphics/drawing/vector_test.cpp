/*
 * Checks one Vector through its setters, its interface and its class chain. Each test gets a new
 * object with a recorder attached as its dependent, so change messages land in a list the test can
 * compare. TearDown expects the last reference to go, so a test must release each reference it
 * takes.
 */
#include "sequencer/ui/graphics/drawing/vector.h"

#include "sequencer/base/objects/updatehandler.h"
#include "tests/support/changerecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class VectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        vector->addDependent(&counter);
    }
    void TearDown() override {
        // Detached first, because the release below is expected to drop the last reference.
        vector->removeDependent(&counter);
        EXPECT_EQ(vector->release(), 0u);
    }

    Vector* vector = new Vector(2, 0.5, 0.25);
    ChangeRecorder counter;
};

TEST_F(VectorTest, everySetterNotifiesOnceWithMessageOneEvenWithoutAChange) {
    struct Case {
        const char* name;
        std::function<void(IVectorValue&)> set;
        std::function<double(IVectorValue&)> get;
        double value;
    };
    const Case cases[] = {
        {"dimension", [](IVectorValue& v) { v.setDimension(3); },
         [](IVectorValue& v) { return double(v.getDimension()); }, 3},
        {"x", [](IVectorValue& v) { v.setX(7.5); }, [](IVectorValue& v) { return v.getX(); }, 7.5},
        {"y", [](IVectorValue& v) { v.setY(-2); }, [](IVectorValue& v) { return v.getY(); }, -2},
        {"z", [](IVectorValue& v) { v.setZ(1e9); }, [](IVectorValue& v) { return v.getZ(); }, 1e9},
        {"w", [](IVectorValue& v) { v.setW(0.125); }, [](IVectorValue& v) { return v.getW(); }, 0.125},
    };
    IVectorValue& value = *vector;
    for (const Case& c : cases) {
        for (int32 round = 0; round < 2; round++) { // the second round sets the same value again
            // Emptied each round, so the comparison with {1} covers a single setter call;
            // otherwise round 1 would see {1, 1}.
            counter.messages.clear();
            c.set(value);
            EXPECT_EQ(counter.messages, std::vector<int32>{1}) << c.name << " round " << round;
            EXPECT_EQ(c.get(value), c.value) << c.name;
        }
    }
}

TEST_F(VectorTest, componentsBeyondTheDimensionAreKept) {
    // Dimension 1 leaves y, z and w outside the vector, yet y must keep its constructor value and
    // z and w must take new ones.
    vector->setDimension(1);
    vector->setZ(3);
    vector->setW(4);
    EXPECT_EQ(vector->getDimension(), 1);
    EXPECT_EQ(vector->getX(), 0.5);
    EXPECT_EQ(vector->getY(), 0.25);
    EXPECT_EQ(vector->getZ(), 3);
    EXPECT_EQ(vector->getW(), 4);
}

TEST_F(VectorTest, answersItsInterfaceAndItsClassChain) {
    IVectorValue* asValue = nullptr;
    ASSERT_EQ(vector->queryInterface(IVectorValue::iid, reinterpret_cast<void**>(&asValue)), kResultOk);
    // The pointer went through void**, which adjusts nothing, so queryInterface itself must store
    // the IVectorValue address.
    EXPECT_EQ(asValue, static_cast<IVectorValue*>(vector));
    EXPECT_EQ(asValue->getX(), 0.5);
    // The query added a second reference; this gives it back and leaves the fixture's own.
    EXPECT_EQ(asValue->release(), 1u);

    EXPECT_STREQ(vector->getClassName(), "Vector");
    EXPECT_TRUE(vector->isTypeOf("Vector", false));
    EXPECT_TRUE(vector->isTypeOf("FObject"));
    EXPECT_FALSE(vector->isTypeOf("CmObject"));

    FObject plain;
    void* none = &plain;
    EXPECT_EQ(plain.queryInterface(IVectorValue::iid, &none), kNoInterface);
}

} // namespace
