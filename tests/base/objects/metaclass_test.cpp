#include "sequencer/base/objects/metaclass.h"

#include "sequencer/base/objects/ipersistentcomponent.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/istring.h"

#include "tests/support/textreceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class TestVehicle : public CmObject {
public:
    CMOBJECT_CLASS(TestVehicle, CmObject)
};

class TestCar : public TestVehicle {
public:
    CMOBJECT_CLASS(TestCar, TestVehicle)
    CmObject* clone() const override { return new TestCar; }
};

class TestRacer : public TestCar {
public:
    CMOBJECT_CLASS(TestRacer, TestCar)
    CmObject* clone() const override { return new TestRacer; }
};

CMOBJECT_REGISTER_ABSTRACT(TestVehicle, CmObject, 0)
CMOBJECT_REGISTER(TestCar, TestVehicle, 2)
CMOBJECT_REGISTER(TestRacer, TestCar, 0)

// Objects stored under "TestAutomobile" are made as TestCar, and TestCar is stored under it.
const MetaClass testCarAlias(&TestCar::metaClass, "TestAutomobile");

// A service known only by its class id: its creator hands out an interface, not a named class.
constexpr TUID kTestServiceId = makeTUID(0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13);
FUnknown* createTestService() {
    return static_cast<FObject*>(new TestCar);
}
const MetaClass testServiceRecord(nullptr, &createTestService, &kTestServiceId, nullptr);

// A component of another kind: no FObject, only its persistence interface.
class TestComponent : public IPersistentComponent {
public:
    explicit TestComponent(const TUID& id) : id(id) {}
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPersistentComponent::iid) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult getClassId(TUID& out) override {
        out = id;
        return kResultOk;
    }
    tresult getState(IAttributeStore*) override { return kResultOk; }
    tresult setState(IAttributeStore*) override { return kResultOk; }

private:
    TUID id;
};

ClassFactory& factory() {
    return *ClassFactory::instance(true);
}

SharedPtr<FObject> create(const char8* text) {
    // Every creator here returns its object as the FObject it is; a delegating wrapper hands even
    // the object-id query to its component, so castToCmObject cannot be used on it.
    FUnknown* made = factory().createInstance(text);
    return SharedPtr<FObject>::adopt(static_cast<FObject*>(made));
}

FUnknown* makeFirst() {
    return static_cast<FObject*>(new TestCar);
}
FUnknown* makeSecond() {
    return static_cast<FObject*>(new TestRacer);
}

} // namespace

TEST(ClassFactory, createsRegisteredClassesByName) {
    struct Case {
        const char8* name;
        const char8* className; // null: nothing is made
    };
    const Case cases[] = {
        {"TestCar", "TestCar"},
        {"TestRacer", "TestRacer"},
        {"TestAutomobile", "TestCar"},
        {"CmObject", "CmObject"},
        {"CmUID", "CmUID"},
        {"CmDelegatingUnknown", "CmDelegatingUnknown"},
        {"TestVehicle", nullptr}, // abstract: found, never made
        {"TestBicycle", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SharedPtr<FObject> object = create(c.name);
        const char8* label = c.name ? c.name : "(null)";
        if (!c.className) {
            EXPECT_EQ(object.get(), nullptr) << label;
            continue;
        }
        ASSERT_NE(object.get(), nullptr) << label;
        EXPECT_STREQ(object->getClassName(), c.className) << label;
        EXPECT_EQ(object->getRefCount(), 1) << label;
    }
    EXPECT_NE(factory().findByName("TestVehicle"), nullptr);
}

TEST(ClassFactory, findsAClassReachableOnlyThroughItsRegistration) {
    const MetaClass* record = factory().findByName("TestRegisteredOnly");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getVersion(), 3);
    SharedPtr<FObject> object = create("TestRegisteredOnly");
    ASSERT_NE(object.get(), nullptr);
    EXPECT_TRUE(object->isTypeOf("CmObject", true));
}

TEST(ClassFactory, createsByIdAndByTheIdsText) {
    FUnknown* byId = factory().createInstance(kTestServiceId);
    ASSERT_NE(byId, nullptr);
    byId->release();
    SharedPtr<FObject> byText = create("6A534E7EFB5C424C8FA860356CAA9C13");
    ASSERT_NE(byText.get(), nullptr);
    EXPECT_STREQ(byText->getClassName(), "TestCar");
    // A record with an id and no name is found by id only.
    const MetaClass* record = factory().findByClassId(kTestServiceId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getClassName(), nullptr);
    EXPECT_EQ(factory().createInstance(makeTUID(1, 2, 3, 4)), nullptr);
    EXPECT_EQ(factory().findByClassId(TUID{}), nullptr);
    EXPECT_EQ(create("00000000000000000000000000000000").get(), nullptr);
}

TEST(ClassFactory, storesAliasedClassesUnderTheAlias) {
    SharedPtr<FObject> car = create("TestCar");
    SharedPtr<FObject> racer = create("TestRacer");
    struct Case {
        FUnknown* object;
        bool persistent;
        const char8* expected;
    };
    const Case cases[] = {
        {car.get(), true, "TestAutomobile"},
        {car.get(), false, "TestCar"},
        {racer.get(), true, "TestRacer"},
        {racer.get(), false, "TestRacer"},
    };
    for (const Case& c : cases) {
        TextReceiver sink("(untouched)");
        EXPECT_TRUE(factory().getClassName(c.object, sink, c.persistent));
        EXPECT_EQ(sink.text, c.expected);
    }
    EXPECT_STREQ(TestCar::metaClass.getPersistentName(), "TestAutomobile");
    EXPECT_STREQ(TestCar::metaClass.getClassName(), "TestCar");
}

TEST(ClassFactory, namesComponentsByTheirClassId) {
    TestComponent known(kTestServiceId);
    TestComponent unknown(makeTUID(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10));
    struct Case {
        FUnknown* object;
        bool persistent;
        bool ok;
        const char8* expected;
    };
    const Case cases[] = {
        {&known, true, true, "6A534E7EFB5C424C8FA860356CAA9C13"},
        {&unknown, false, true, "0102030405060708090A0B0C0D0E0F10"},
        {&unknown, true, false, "(untouched)"},
    };
    for (const Case& c : cases) {
        TextReceiver sink("(untouched)");
        EXPECT_EQ(factory().getClassName(c.object, sink, c.persistent), c.ok);
        EXPECT_EQ(sink.text, c.expected);
    }
    // A plain object that is no registered class and no component has no stored name.
    FObject plain;
    TextReceiver sink("(untouched)");
    EXPECT_FALSE(factory().getClassName(&plain, sink, true));
    EXPECT_TRUE(factory().getClassName(&plain, sink, false));
    EXPECT_EQ(sink.text, "FObject");
}

TEST(ClassFactory, theFirstOfTwoEqualNamesWinsUntilItLeaves) {
    MetaClass first("TestTwin", &makeFirst, nullptr, &CmObject::metaClass);
    MetaClass second("TestTwin", &makeSecond, nullptr, &CmObject::metaClass);
    EXPECT_EQ(factory().findByName("TestTwin"), &first);
    factory().unregisterClass(&second);
    EXPECT_EQ(factory().findByName("TestTwin"), &first);
    factory().registerClass(&second);
    factory().unregisterClass(&first);
    EXPECT_EQ(factory().findByName("TestTwin"), &second);
    factory().unregisterClass(&second);
    EXPECT_EQ(factory().findByName("TestTwin"), nullptr);
}

TEST(ClassFactory, aRecordWithoutCreatorAndParentIsInNoTable) {
    constexpr TUID id = makeTUID(0xABCDEF01, 0x11112222, 0x33334444, 0x55556666);
    MetaClass lonely("TestLonely", nullptr, &id, nullptr);
    EXPECT_EQ(factory().findByName("TestLonely"), nullptr);
    EXPECT_EQ(factory().findByClassId(id), nullptr);
}

TEST(ClassFactory, anEmptyNameCountsAsNoName) {
    constexpr TUID id = makeTUID(0x0BADCAFE, 0x11223344, 0x55667788, 0x99AABBCC);
    MetaClass unnamed("", &makeFirst, &id, nullptr);
    EXPECT_EQ(factory().findByName(""), nullptr);
    EXPECT_EQ(factory().createInstance(""), nullptr);
    EXPECT_EQ(factory().findByClassId(id), &unnamed);
    factory().unregisterClass(&unnamed);
    EXPECT_EQ(factory().findByClassId(id), nullptr);
}

TEST(ClassFactory, createsTheObjectListByItsId) {
    EXPECT_EQ(createObjectList(), nullptr);
    constexpr TUID listId = makeTUID(0x8E8562D8, 0x67F54576, 0x817561CF, 0xC2B134E3);
    MetaClass list(nullptr, &makeFirst, &listId, nullptr);
    FUnknown* made = createObjectList();
    ASSERT_NE(made, nullptr);
    made->release();
    factory().unregisterClass(&list);
}

TEST(ClassFactory, isAnFObjectSingleton) {
    EXPECT_EQ(ClassFactory::instance(false), &factory());
    EXPECT_TRUE(factory().isTypeOf("ClassFactory", false));
    EXPECT_TRUE(factory().isTypeOf("FObject", true));
    EXPECT_FALSE(factory().isTypeOf("CmObject", true));
}

TEST(MetaClass, typeTestWalksTheParentRecords) {
    struct Case {
        const char8* name;
        bool expected;
    };
    const Case cases[] = {
        {"TestRacer", true}, {"TestCar", true}, {"TestVehicle", true},     {"CmObject", true},
        {"FObject", false},  {nullptr, false},  {"TestAutomobile", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestRacer::metaClass.isTypeOf(c.name), c.expected) << (c.name ? c.name : "(null)");
}

TEST(MetaClass, classesKnowTheirRecord) {
    TestRacer racer;
    EXPECT_EQ(racer.getMetaClass(), &TestRacer::metaClass);
    EXPECT_EQ(TestRacer::metaClass.getParent(), &TestCar::metaClass);
    EXPECT_EQ(TestCar::metaClass.getVersion(), 2);
    EXPECT_EQ(factory().findByName("TestRacer"), &TestRacer::metaClass);
}

TEST(ClassFactory, spreadsNamesAndIdsOverTheirBuckets) {
    struct NameCase {
        const char8* name;
        uint32 bucket;
    };
    const NameCase names[] = {
        {"CmObject", 18},   {"FAttributes", 45},
        {"Attributes", 25}, {"\x80", 18}, // a byte of 0x80 or above counts as a negative value
        {"A\xE9", 37},      {"", 0},
        {nullptr, 0},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(ClassFactory::hashName(c.name, 50), c.bucket) << (c.name ? c.name : "(null)");
    FUID id(kTestServiceId);
    EXPECT_EQ(id.getLong1(), 0x6A534E7Eu);
    EXPECT_EQ(id.getLong2(), 0xFB5C424Cu);
    EXPECT_EQ(id.getLong3(), 0x8FA86035u);
    EXPECT_EQ(id.getLong4(), 0x6CAA9C13u);
    EXPECT_EQ(ClassFactory::hashClassId(id, 20), 14u);
}

// Once start-up is over the tables only change on purpose, so any thread may create objects.
TEST(ClassFactory, createsFromManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    std::vector<int> made(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < 2000; i++) {
                const char8* name = i % 2 ? "TestRacer" : "TestAutomobile";
                if (FUnknown* object = ClassFactory::instance(true)->createInstance(name)) {
                    made[size_t(t)]++;
                    object->release();
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int count : made) EXPECT_EQ(count, 2000);
}
