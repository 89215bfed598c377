/*
 * Checks the object base classes: reference counts, interface queries, type names, change notices,
 * the smart pointers and the release of singletons. Most lifetime tests pair a count read from
 * getRefCount with a destruction counter raised by Tracked, so that both a leak and a double
 * deletion show. Objects on the stack keep their first reference to the end and must never be
 * released down to zero. The update handler is shared by the whole process, so a test that takes
 * it away puts it back.
 */
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/objects/updatehandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts its destructions; its destructor takes and gives back a reference the way code that
// notifies or logs from a destructor does.
class Tracked : public FObject {
public:
    explicit Tracked(std::atomic<int32>* destroyed) : destroyed(destroyed) {}
    ~Tracked() override {
        // With a plain counter this pair would go from 0 to 1 and back to 0, and the release would
        // delete the object again from inside its own destructor. The tests rely on FObject
        // preventing that.
        addRef();
        release();
        // Atomic because the last release, and with it this destructor, may run on any thread.
        destroyed->fetch_add(1);
    }

private:
    std::atomic<int32>* destroyed;
};

// A registered-style class two levels below CmObject, with its own class-name chain.
class TestShape : public CmObject {
public:
    FOBJECT_TYPE(TestShape, CmObject)
};

class TestCircle : public TestShape {
public:
    FOBJECT_TYPE(TestCircle, TestShape)
};

// An interface of its own that also answers the object id, as multi-interface classes do.
class ITestExtra : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x11111111, 0x22222222, 0x33333333, 0x44444444);
    virtual int32 extra() = 0;

protected:
    ~ITestExtra() = default;
};

// Has two bases that each lead to FUnknown, so its ITestExtra pointer and its CmObject pointer are
// different addresses for one object.
class TestMulti : public CmObject, public ITestExtra {
public:
    FOBJECT_TYPE(TestMulti, CmObject)

    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == ITestExtra::iid) {
            // The reference is taken for the caller, who has to release it, whichever interface
            // was asked for.
            addRef();
            *obj = static_cast<ITestExtra*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    // One override serves both bases, so references taken through either interface end up in the
    // same count.
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }
    int32 extra() override { return 42; }
};

} // namespace

TEST(FObject, countsReferencesAndDeletesAtZero) {
    std::atomic<int32> destroyed{0};
    auto* object = new Tracked(&destroyed);
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(object->addRef(), 2u);
    EXPECT_EQ(object->release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->release(), 0u);
    // The pair made inside the destructor did not delete the object a second time.
    EXPECT_EQ(destroyed, 1);
}

TEST(FObject, answersItsThreeIdsWithItselfAndNothingElse) {
    FObject object;
    const TUID* ids[] = {&FUnknown::iid, &IDependent::iid, &FObject::iid};
    for (const TUID* id : ids) {
        void* out = nullptr;
        EXPECT_EQ(object.queryInterface(*id, &out), kResultOk);
        EXPECT_EQ(out, static_cast<void*>(&object));
    }
    // Its first reference plus one for each of the three queries. They are not given back, which
    // does no harm to an object on the stack.
    EXPECT_EQ(object.getRefCount(), 4);
    // Non-null at first, to show that a refused query clears the pointer. It must not add a
    // reference either, so the count stays at 4.
    void* out = &object;
    EXPECT_EQ(object.queryInterface(ITestExtra::iid, &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object.getRefCount(), 4);
}

TEST(FObject, theObjectIdIsAFreshValidId) {
    EXPECT_TRUE(FUID(FObject::iid).isValid());
    EXPECT_NE(FObject::iid, FUnknown::iid);
    EXPECT_NE(FObject::iid, IDependent::iid);
}

TEST(FObject, typeTestsFollowTheAncestorChain) {
    struct Case {
        const char8* name;
        bool checkBases;
        bool expected;
    };
    const Case cases[] = {
        {"TestCircle", false, true}, {"TestShape", false, false}, {"TestShape", true, true},
        {"CmObject", true, true},    {"FObject", true, true},     {"CmObject", false, false},
        {nullptr, true, false},      {"Circle", true, false},     {"", true, false},
    };
    TestCircle circle;
    // Without checkBases only the object's own class name matches, so "TestShape" fails for a
    // circle; with it the whole chain up to FObject is searched. A null or empty name matches
    // nothing.
    for (const Case& c : cases)
        EXPECT_EQ(circle.isTypeOf(c.name, c.checkBases), c.expected)
            << (c.name ? c.name : "(null)") << " bases " << c.checkBases;
    EXPECT_STREQ(circle.getClassName(), "TestCircle");
    CmObject plain;
    EXPECT_TRUE(plain.isA("CmObject"));
    // isA asks for the exact class and does not look at the bases.
    EXPECT_FALSE(circle.isA("CmObject"));
    // Names compare by characters, not by pointer.
    const char8 copy[] = "TestShape";
    EXPECT_TRUE(circle.isTypeOf(copy, true));
}

TEST(FObject, notifiesItselfWhenNoHandlerIsInstalled) {
    struct Listener : FObject {
        std::vector<int32> delivered;
        void onChangeDelivered(int32 message) override { delivered.push_back(message); }
    };
    // Kept so that later tests find the handler as it was.
    IUpdateHandler* previous = FObject::getUpdateHandler();
    FObject::setUpdateHandler(nullptr);
    Listener listener;
    listener.notifyChanged(1);
    listener.notifyChangedLater(7);
    // Without a handler there is nowhere to register, so these two calls must pass quietly and add
    // nothing to the delivered messages.
    listener.addDependent(&listener);
    listener.removeDependent(&listener);
    FObject::setUpdateHandler(previous);
    // Both kinds of notice arrive directly and in order, the later one too, since there is no
    // handler to hold it back.
    EXPECT_EQ(listener.delivered, (std::vector<int32>{1, 7}));
}

// With the process-wide handler made, changes reach the registered dependents through it.
TEST(FObject, notifiesDependentsThroughTheUpdateHandler) {
    struct Dependent : FObject {
        FUnknown* changed = nullptr;
        int32 message = 0;
        void update(FUnknown* from, int32 m) override {
            changed = from;
            message = m;
        }
    };
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    // Making the handler also installs it in FObject; the rest of the test depends on that, hence
    // the ASSERT.
    ASSERT_NE(FObject::getUpdateHandler(), nullptr);
    FObject object;
    Dependent dependent;
    object.addDependent(&dependent);
    object.notifyChanged(1);
    EXPECT_EQ(dependent.changed, static_cast<FUnknown*>(&object));
    EXPECT_EQ(dependent.message, 1);
    object.removeDependent(&dependent);
    object.notifyChanged(3);
    // The message is still 1 because the dependent was removed before 3 was sent.
    EXPECT_EQ(dependent.message, 1);
}

TEST(CmObject, ordersAndHashesByAddress) {
    CmObject a, b;
    EXPECT_EQ(a.compare(&a), 0);
    EXPECT_EQ(a.compare(&b), -b.compare(&a));
    EXPECT_NE(a.compare(&b), 0);
    // Which of the two lies lower in memory is up to the compiler, so the test finds out before it
    // checks the sign.
    const CmObject& lower = reinterpret_cast<uintptr_t>(&a) < reinterpret_cast<uintptr_t>(&b) ? a : b;
    const CmObject& upper = &lower == &a ? b : a;
    // The object at the higher address gives 1, and by the symmetry checked above the lower one
    // gives -1.
    EXPECT_EQ(upper.compare(&lower), 1);
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&b));
    // Objects in one array lie 16 or more bytes apart, so neighbours land in different buckets.
    CmObject objects[4];
    for (int i = 0; i < 4; i++) EXPECT_LT(objects[i].hash(20), 20u);
    EXPECT_NE(objects[0].hash(1000003), objects[1].hash(1000003));
}

TEST(CmObject, cloneAndCreatorGiveOneReference) {
    CmObject object;
    CmObject* copy = object.clone();
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_STREQ(copy->getClassName(), "CmObject");
    copy->release();
    EXPECT_EQ(object.getMetaClass(), &CmObject::metaClass);
    EXPECT_STREQ(CmObject::metaClass.getClassName(), "CmObject");
    // The metaclass chain ends at CmObject, although the chain of names searched by isTypeOf goes
    // on to FObject.
    EXPECT_EQ(CmObject::metaClass.getParent(), nullptr);
}

TEST(CmObject, passesChangesOfObjectsToNotify) {
    struct Observer : CmObject {
        CmObject* sender = nullptr;
        int32 message = 0;
        void notify(CmObject* from, int32 m) override {
            sender = from;
            message = m;
        }
    };
    Observer observer;
    CmObject changed;
    observer.update(&changed, 5);
    EXPECT_EQ(observer.sender, &changed);
    EXPECT_EQ(observer.message, 5);
    FObject notCm;
    observer.update(&notCm, 6);
    // An FObject that is no CmObject cannot be passed to notify, so the change is dropped and the
    // message from the first call remains.
    EXPECT_EQ(observer.message, 5);
}

TEST(castToCmObject, findsTheObjectBehindAnyOfItsInterfaces) {
    TestMulti multi;
    ITestExtra* extra = &multi;
    EXPECT_EQ(castToCmObject(extra), &multi);
    EXPECT_EQ(castToCmObject(static_cast<FObject*>(&multi)), &multi);
    // The pointers returned are borrowed: whatever the cast takes to find the object, it gives
    // back.
    EXPECT_EQ(multi.getRefCount(), 1);
    EXPECT_EQ(castToCmObject(nullptr), nullptr);
}

TEST(castToCmObject, refusesPlainObjectsWithoutChangingTheirCount) {
    FObject plain;
    EXPECT_EQ(castToCmObject(&plain), nullptr);
    EXPECT_EQ(plain.getRefCount(), 1);
}

// An object of another module answers its own object id, never ours.
TEST(castToCmObject, doesNotRecogniseForeignObjects) {
    // Answers FUnknown only, and counts without ever deleting because it lives on the stack.
    struct Foreign : FUnknown {
        int32 count = 1;
        tresult queryInterface(const TUID& id, void** obj) override {
            *obj = nullptr;
            if (id == FUnknown::iid) {
                *obj = this;
                addRef();
                return kResultOk;
            }
            return kNoInterface;
        }
        uint32 addRef() override { return uint32(++count); }
        uint32 release() override { return uint32(--count); }
    };
    Foreign foreign;
    EXPECT_EQ(castToCmObject(&foreign), nullptr);
    // Any reference taken while asking has been returned, even though the cast failed.
    EXPECT_EQ(foreign.count, 1);
}

TEST(FObject, referenceCountsHoldUnderEightThreads) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100000;
    std::atomic<int32> destroyed{0};
    auto* object = new Tracked(&destroyed);
    // Holds the threads back until all have been started, so that their rounds really overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kRounds; i++) {
                object->addRef();
                // Takes a second reference, so the release below never drops the last one of this
                // round; held gives its own back when the round ends.
                SharedPtr<FObject> held(object);
                object->release();
            }
        });
    go = true;
    for (std::thread& thread : threads) thread.join();
    // Every round is balanced, so only the reference from new is left after 800000 of them. A lost
    // update would show as another number or as an early deletion.
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

// The last of many threads to let go deletes the object exactly once.
TEST(FObject, lastReleaseFromAnyThreadDeletesOnce) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; round++) {
        std::atomic<int32> destroyed{0};
        auto* object = new Tracked(&destroyed);
        // Starts at 1 because the object already has one reference: 7 more make 8, one for each
        // thread to release.
        for (int t = 1; t < kThreads; t++) object->addRef();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++) threads.emplace_back([object] { object->release(); });
        for (std::thread& thread : threads) thread.join();
        ASSERT_EQ(destroyed, 1) << "round " << round;
    }
}

TEST(atomicAdd, returnsTheNewValue) {
    int32 value = 5;
    EXPECT_EQ(atomicAdd(value, 3), 8);
    EXPECT_EQ(atomicAdd(value, -10), -2);
    EXPECT_EQ(value, -2);
}

TEST(SharedPtr, copiesAddAndDestructionReleases) {
    FObject* object = new FObject;
    {
        SharedPtr<FObject> first(object);
        EXPECT_EQ(object->getRefCount(), 2);
        SharedPtr<FObject> second = first;
        EXPECT_EQ(object->getRefCount(), 3);
        // A move hands the reference over without touching the count and leaves the source empty.
        SharedPtr<FObject> moved = std::move(second);
        EXPECT_EQ(object->getRefCount(), 3);
        EXPECT_EQ(second.get(), nullptr);
        // Both sides already hold the same object, so the reference added and the one released
        // cancel out.
        first = moved;
        EXPECT_EQ(object->getRefCount(), 3);
    }
    // Only first and moved still held a reference, which takes the count from 3 to 1.
    EXPECT_EQ(object->getRefCount(), 1);
    SharedPtr<FObject> adopted = SharedPtr<FObject>::adopt(object);
    EXPECT_EQ(object->getRefCount(), 1);
    // detach returns the pointer without releasing it, so the reference is the test's again and
    // the release below deletes the object.
    EXPECT_EQ(adopted.detach(), object);
    object->release();
}

TEST(OwningPtr, deletesItsObject) {
    struct Counted {
        explicit Counted(int* deletions) : deletions(deletions) {}
        virtual ~Counted() { ++*deletions; }
        int* deletions;
    };
    int deletions = 0;
    {
        OwningPtr<Counted> owner(new Counted(&deletions));
        // Assigning a new object deletes the one owned before, so one deletion is seen before the
        // block ends.
        owner = new Counted(&deletions);
        EXPECT_EQ(deletions, 1);
        OwningPtr<Counted> empty;
    }
    EXPECT_EQ(deletions, 2);
}

// Releasing the singletons ends the factory for the rest of the process, so this runs in a child.
TEST(SingletonRegistry, releasesOnceAndRefusesLateRegistrations) {
    // This style runs the test program anew for the child instead of continuing from a fork, which
    // matters as other tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries the verdict back to the parent. The first release brings destroyed to
    // 1 and clears the registered pointer. The late object is refused, so the second release
    // leaves it alone; the child then releases it by hand, destroyed becomes 2 and the code is 0.
    EXPECT_EXIT(
        {
            std::atomic<int32> destroyed{0};
            static FObject* first = nullptr;
            static FObject* late = nullptr;
            first = new Tracked(&destroyed);
            addSingleton(&first);
            ClassFactory::instance(true);
            releaseSingletons();
            bool ok = destroyed == 1 && first == nullptr && singletonsDestroyed() &&
                      ClassFactory::instance(true) == nullptr;
            late = new Tracked(&destroyed);
            addSingleton(&late);
            releaseSingletons();
            ok = ok && destroyed == 1 && late != nullptr;
            late->release();
            exit(ok && destroyed == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
