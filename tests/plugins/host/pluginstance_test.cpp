/*
 * Runs a plug-in holder through initialisation, cloning and release over an object that logs its
 * life-cycle calls, so that the log and the reference counts show what the holder did. The log
 * belongs to the test and outlives the object, which keeps a reference to it. The first test
 * follows two holders of one object to a single terminate; the second covers refusal, an object
 * without the plug-in base, and an empty holder.
 */
#include "sequencer/plugins/host/pluginstance.h"

#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A plug-in object that records its life-cycle calls.
class LifeCycleObject : public FObject, public IPluginBase {
public:
    explicit LifeCycleObject(std::vector<std::string>& calls, tresult answer = kResultOk)
        : calls(calls), answer(answer) {}
    // Hands out the plug-in base with a reference added, which the asker must release; other
    // interfaces are left to `FObject`.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluginBase::iid) {
            addRef();
            *obj = static_cast<IPluginBase*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // Both bases declare the counting calls; forwarding them to `FObject` keeps one count
    // whichever pointer is used.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult initialize(FUnknown* context) override {
        calls.push_back(context ? "initialize" : "initialize without context");
        return answer;
    }
    tresult terminate() override {
        calls.push_back("terminate");
        return kResultOk;
    }
    std::vector<std::string>& calls;
    tresult answer;
};

// The caller owns the returned reference and releases it.
FComponentDescription* gainDescription() {
    FUID cid(0x7E570500, 1, 2, 3);
    return new FComponentDescription("Audio Module Class", u"Test Gain", 1, nullptr, &cid);
}

} // namespace

TEST(PlugInstance, initialisesOnceAndTerminatesWhenTheLastHolderGoes) {
    std::vector<std::string> calls;
    auto* object = new LifeCycleObject(calls);
    FComponentDescription* description = gainDescription();
    auto* holder = new PlugInstance(static_cast<IPluginBase*>(object), description);
    EXPECT_TRUE(calls.empty()) << "construction calls nothing";
    EXPECT_TRUE(holder->initialize());
    EXPECT_TRUE(holder->initialize());
    EXPECT_EQ(calls, (std::vector<std::string>{"initialize"}));
    EXPECT_EQ(holder->getClassID(), description->getClassID());

    auto* copy = static_cast<PlugInstance*>(holder->clone());
    EXPECT_TRUE(copy->isInitialized());
    // One reference each for the test, the holder and its clone.
    EXPECT_EQ(object->getRefCount(), 3);
    // The original goes first: its clone still uses the plug-in.
    holder->release();
    EXPECT_EQ(calls, (std::vector<std::string>{"initialize"}));
    EXPECT_TRUE(copy->initialize());
    copy->release();
    EXPECT_EQ(calls, (std::vector<std::string>{"initialize", "terminate"}));
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
    description->release();
}

TEST(PlugInstance, aRefusedOrMissingInitialisationAndHoldersWithoutParts) {
    std::vector<std::string> calls;
    auto* refusing = new LifeCycleObject(calls, kResultFalse);
    FComponentDescription* description = gainDescription();
    {
        PlugInstance holder(static_cast<IPluginBase*>(refusing), description);
        EXPECT_FALSE(holder.initialize());
        EXPECT_FALSE(holder.initialize()) << "tried again";
        EXPECT_FALSE(holder.isInitialized());
    }
    // A refused initialise is followed by a terminate all the same when the holder goes.
    EXPECT_EQ(calls, (std::vector<std::string>{"initialize", "initialize", "terminate"}));
    refusing->release();

    auto* plain = new FObject;
    {
        PlugInstance holder(plain, description);
        EXPECT_TRUE(holder.initialize()) << "an object without the plug-in base counts as initialised";
    }
    EXPECT_EQ(plain->getRefCount(), 1);
    plain->release();

    PlugInstance empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.initialize());
    // Equal addresses show that two empty holders answer with one shared id and not with a member
    // of their own.
    EXPECT_EQ(&empty.getClassID(), &PlugInstance().getClassID());
    EXPECT_FALSE(empty.getClassID().isValid());
    String name(u"x");
    EXPECT_FALSE(empty.getNameString(name));
    EXPECT_TRUE(name.isEmpty());
    PlugInstance named(plain = new FObject, description);
    EXPECT_TRUE(named.getNameString(name));
    // `named` still holds the object until the test ends.
    plain->release();
    description->release();
}
