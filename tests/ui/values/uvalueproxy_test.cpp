/*
 * Checks that a proxy passes calls on to its target value and relays the target's changes to its
 * own dependents. A plain proxy also takes over the target's controller and tag, an alias keeps
 * its own, and a selector picks its target from a list through an index value. The tests bind a
 * target, act on one side and read the other. Relayed changes are queued until deliver() runs,
 * while binding or losing a target on the main thread is announced at once, so tests clear the
 * recorder between the two.
 */
#include "sequencer/ui/values/uvalueproxy.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalueclassids.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <string>
#include <thread>

namespace {

using UValueProxyTest = ValueTest;

} // namespace

// Without a target the getters give fixed answers and the setters have no effect; even an edit
// goes unreported. The range reads 0..1, but limitValue(7) gives 0, not 1, since 0 is the only
// value an empty proxy holds.
TEST_F(UValueProxyTest, proxyWithoutTargetIsInert) {
    UValueProxy proxy;
    EXPECT_EQ(proxy.getTag(), -1);
    EXPECT_EQ(proxy.getValue(), 0);
    EXPECT_EQ(proxy.getMin(), 0);
    EXPECT_EQ(proxy.getMax(), 1);
    EXPECT_TRUE(proxy.isStepwise());
    EXPECT_FALSE(proxy.hasBracketedEdits() || proxy.isEditing() || proxy.isWrapping() ||
                 proxy.getFlag2000000());
    EXPECT_EQ(proxy.getKind(), 0);
    EXPECT_EQ(proxy.limitValue(7), 0);
    int32 d = 0;
    EXPECT_FALSE(proxy.getDefault(d));
    EXPECT_EQ(proxy.getPlug()->getType(), IValuePlug::kBoolean);
    EXPECT_FALSE(proxy.getPlug()->isEnabled());
    EXPECT_FALSE(proxy.getPlug()->resetToDefault());
    EXPECT_TRUE(proxy.hasFlag(UValue::kNotListened));
    EXPECT_EQ(proxy.getFinalTarget(), nullptr);
    proxy.setValue(1);
    proxy.getPlug()->setValueEdited(1);
    EXPECT_EQ(proxy.getValue(), 0);
    EXPECT_TRUE(observer.values.empty());
    // Ids the proxy does not answer itself are passed to the target. With none bound, the query
    // fails and the pointer, non-null before, has to be cleared.
    void* unknown = &proxy;
    EXPECT_EQ(proxy.queryInterface(IValuePrecision::iid, &unknown), kNoInterface);
    EXPECT_EQ(unknown, nullptr);
}

TEST_F(UValueProxyTest, forwardsToTheTargetAndRelaysItsChanges) {
    UIntValue target(0, 10);
    UValueProxy proxy(&target);
    EXPECT_EQ(target.getRefCount(), 2);
    ChangeRecorder dependent;
    proxy.addDependent(&dependent);
    // Flushes what the set-up queued, so the message checked below can only come from the new
    // value.
    deliver();
    dependent.messages.clear();

    // The proxy hands 12 on, and the target's own range 0..10 limits it to 10.
    proxy.setValue(12);
    EXPECT_EQ(target.getValue(), 10);
    deliver();
    EXPECT_EQ(dependent.messages, std::vector<int32>{1}) << "relayed from the target";

    proxy.setWrapping(true);
    EXPECT_TRUE(target.isWrapping());
    // The target stands at its maximum of 10, so with wrapping on one step up leads to 0.
    proxy.increment();
    EXPECT_EQ(proxy.getValue(), 0);
    proxy.setMax(20);
    EXPECT_EQ(target.getMax(), 20);
    EXPECT_EQ(proxy.getPlug()->getType(), IValuePlug::kInteger);
    // The trailing * keeps the text from being taken as 3, and the target stays at the 0 it has
    // had since the wrap.
    proxy.getPlug()->setText(u"3*");
    EXPECT_EQ(target.getValue(), 0);
    proxy.getPlug()->setText(u"7");
    EXPECT_EQ(valueText8(proxy), "7");
    proxy.setTag(33);
    EXPECT_EQ(target.getTag(), 33);
    // Switching notification off through the proxy marks both objects, so the target falls silent
    // for its other dependents too.
    proxy.enableNotification(false);
    EXPECT_TRUE(target.hasFlag(UValue::kNotifyOff));
    EXPECT_TRUE(proxy.hasFlag(UValue::kNotifyOff));
    proxy.enableNotification(true);
    proxy.removeDependent(&dependent);
}

// The text of another state is the target's, and the target's notification state stays its own:
// a target that was silenced stays silent, and one that was not hears nothing of the trial state.
TEST_F(UValueProxyTest, textOfAnotherStateLeavesTheTargetAsItWas) {
    struct Case {
        const char* name;
        bool targetSilenced;
        bool proxySilenced;
    };
    const Case cases[] = {
        {"both broadcast", false, false},
        {"target silenced", true, false},
        {"proxy silenced", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIntValue target(0, 10);
        target.setValue(4);
        UValueProxy proxy(&target);
        ChangeRecorder heard;
        target.addDependent(&heard);
        deliver();
        heard.messages.clear();
        // The flags are set directly, because enableNotification on the proxy would change the
        // target's flag as well and the cases could not be told apart.
        target.setFlag(UValue::kNotifyOff, c.targetSilenced);
        proxy.setFlag(UValue::kNotifyOff, c.proxySilenced);

        String text;
        // The target stands at 4 while texts for 7 and for the normalised 1, which is 10 in 0..10,
        // are asked for. Its value and both flags have to be unchanged afterwards.
        proxy.textForValue(7, text);
        EXPECT_STREQ(text.text8(), "7");
        text.assign("");
        proxy.textForNormalized(1.f, text);
        EXPECT_STREQ(text.text8(), "10");

        EXPECT_EQ(target.getValue(), 4);
        EXPECT_EQ(target.hasFlag(UValue::kNotifyOff), c.targetSilenced);
        EXPECT_EQ(proxy.hasFlag(UValue::kNotifyOff), c.proxySilenced);
        // A queued announcement would arrive only now, so the check on the recorder has to come
        // after this call.
        deliver();
        EXPECT_TRUE(heard.messages.empty()) << "the trial states were announced";
        target.removeDependent(&heard);
    }
}

// Floats must reach the target as floats: 0.75 would arrive as 0 if it went through the integer
// form. In the range 0..2 the value 0.75 lies at 0.375, and the position 0.5 is the value 1.
TEST_F(UValueProxyTest, floatFormsAndInterfacesGoToTheTarget) {
    UFloatDefValue target(0, 2, 1.5f);
    UValueProxy proxy(&target);
    proxy.getPlug()->setValueFloat(0.75f, false);
    EXPECT_FLOAT_EQ(target.getValueFloat(), 0.75f);
    EXPECT_FLOAT_EQ(proxy.getPlug()->getMaxFloat(), 2.f);
    EXPECT_FLOAT_EQ(proxy.getPlug()->getNormalized(), 0.375f);
    proxy.getPlug()->setNormalizedWith(0.5f, false);
    EXPECT_FLOAT_EQ(target.getValueFloat(), 1.f);
    EXPECT_TRUE(proxy.getPlug()->resetToDefault());
    EXPECT_FLOAT_EQ(target.getValueFloat(), 1.5f);
    proxy.getPlug()->setOption(IValuePlug::kOptionBracketedEdits, true);
    EXPECT_TRUE(target.hasBracketedEdits());
    EXPECT_EQ(proxy.getPlug()->getType(), IValuePlug::kFloat);

    IValuePrecision* precision = nullptr;
    ASSERT_EQ(proxy.queryInterface(IValuePrecision::iid, reinterpret_cast<void**>(&precision)), kResultOk)
        << "other ids are the target's";
    precision->setPrecision(1);
    precision->release();
    EXPECT_EQ(valueText8(proxy), "1.5");
    // If this query went to the target as well, the caller would hold the target's plug and miss
    // any later change of target.
    IValuePlug* own = nullptr;
    ASSERT_EQ(proxy.queryInterface(IValuePlug::iid, reinterpret_cast<void**>(&own)), kResultOk);
    EXPECT_EQ(own, proxy.getPlug()) << "the plug ids are the proxy's own";
    own->release();

    String text;
    proxy.textForValue(0, text);
    EXPECT_STREQ(text.text8(), "0.0");
    EXPECT_FLOAT_EQ(target.getValueFloat(), 1.5f) << "the target's own state comes back";
}

// Binding copies the controller and tag from the target. An edit made on the proxy is carried out
// and reported by the target, so the controller hears it once and not a second time from the
// proxy.
TEST_F(UValueProxyTest, takesOverTheTargetsControllerAndTag) {
    EditRecorder first, second;
    UIntValue target(0, 10);
    target.setController(&first, 4, false);
    UValueProxy proxy(&target);
    EXPECT_EQ(proxy.getController(), &first);
    EXPECT_EQ(proxy.getTag(), 4);

    proxy.getPlug()->setValueEdited(3);
    EXPECT_EQ(first.journal, std::vector<std::string>{"edit 4"}) << "the target reports the edit";
    ASSERT_EQ(observer.values.size(), 1u);
    EXPECT_EQ(observer.values[0], target.getPlug()) << "as an edit of the target";

    // A new controller on the target does not reach the proxy by itself. The proxy picks it up
    // when a change message arrives, which is why a value is set and delivered before the next
    // check.
    target.setController(&second, 8, false);
    EXPECT_EQ(proxy.getController(), &first);
    target.setValue(5);
    deliver();
    EXPECT_EQ(proxy.getController(), &second) << "taken over at the target's next change";
    EXPECT_EQ(proxy.getTag(), 8);

    // In this direction nothing has to be delivered: the controller is set on the target and the
    // proxy has the new tag right away.
    proxy.setTargetController(&first, 1);
    EXPECT_EQ(target.getController(), &first);
    EXPECT_EQ(proxy.getTag(), 1);
}

TEST_F(UValueProxyTest, targetDestroyedByItsOwnerLeavesTheProxiesEmpty) {
    UValueProxy first, second;
    ChangeRecorder dependent;
    first.addDependent(&dependent);
    {
        // The target goes out of scope while two proxies are bound to it. Its destruction has to
        // unbind both, or they would keep pointers to a dead object.
        UIntValue target(0, 10);
        first.setTarget(&target);
        second.setTarget(&target);
        // Drops the announcement of the binding, so the single message checked below is the one
        // about the loss. It arrives without deliver().
        dependent.messages.clear();
    }
    EXPECT_EQ(first.getTarget(), nullptr);
    EXPECT_EQ(second.getTarget(), nullptr);
    EXPECT_EQ(first.getController(), nullptr);
    EXPECT_EQ(dependent.messages, std::vector<int32>{1});
    first.removeDependent(&dependent);
}

// The chain runs from alias to outer to inner to value, and getFinalTarget follows it to the end.
// In a cycle that walk and each forwarded call would have no end, so a proxy refuses itself and
// any target whose chain leads back to it.
TEST_F(UValueProxyTest, chainsEndAtTheFinalTargetAndCyclesAreRefused) {
    UIntValue value(0, 10);
    UValueProxy inner(&value);
    UValueProxy outer(&inner);
    UAliasValue alias(&outer);
    EXPECT_EQ(outer.getFinalTarget(), &value);
    EXPECT_EQ(alias.getFinalTarget(), &value);

    EXPECT_FALSE(inner.setTarget(&outer));
    EXPECT_FALSE(inner.setTarget(&alias));
    EXPECT_FALSE(inner.setTarget(&inner));
    EXPECT_EQ(inner.getTarget(), &value) << "a refused target changes nothing";

    IValueProxy* part = nullptr;
    ASSERT_EQ(inner.queryInterface(IValueProxy::iid, reinterpret_cast<void**>(&part)), kResultOk);
    // The interface form answers a cycle with kInvalidArgument. Its kResultOk does not mean that a
    // target is bound, since unbinding gives the same answer.
    EXPECT_EQ(part->setTarget(alias.getPlug()), kInvalidArgument);
    EXPECT_EQ(part->getTarget(), value.getPlug());
    EXPECT_EQ(part->getFinalTarget(), value.getPlug());
    FMessage notAValue("x");
    EXPECT_EQ(part->setTarget(notAValue.getMessageData()), kResultOk) << "an object that is no value unbinds";
    EXPECT_EQ(part->getTarget(), nullptr);
    part->release();
    // inner has no target any more, so the call passes alias and outer and ends there, and the
    // value keeps its 0.
    alias.setValue(6);
    EXPECT_EQ(value.getValue(), 0);
}

TEST_F(UValueProxyTest, aliasKeepsItsOwnControllerAndTag) {
    EditRecorder own, targets;
    UIntValue target(0, 10);
    target.setController(&targets, 2, false);
    UAliasValue alias;
    alias.setController(&own, 9, false);
    ChangeRecorder dependent;
    alias.addDependent(&dependent);
    alias.setTarget(&target);
    EXPECT_EQ(alias.getController(), &own);
    EXPECT_EQ(alias.getTag(), 9);
    // On a plain proxy setTag would go on to the target; here the target keeps 2 and the alias
    // alone becomes 10.
    alias.setTag(10);
    EXPECT_EQ(target.getTag(), 2);
    // Controller and tag go to the target only, so the alias stays at 10 and does not take the 5.
    alias.setTargetController(&own, 5);
    EXPECT_EQ(target.getController(), &own);
    EXPECT_EQ(alias.getTag(), 10);
    target.setValue(3);
    deliver();
    EXPECT_EQ(dependent.messages, (std::vector<int32>{1, 1})) << "the new target, then the relayed change";
    EXPECT_EQ(alias.getValue(), 3);
    alias.removeDependent(&dependent);

    CmObject* copy = alias.clone();
    EXPECT_EQ(static_cast<UAliasValue*>(copy)->getTarget(), &target);
    EXPECT_EQ(static_cast<UAliasValue*>(copy)->getTag(), 10);
    EXPECT_EQ(static_cast<UAliasValue*>(copy)->getController(), &own);
    copy->release();
}

TEST_F(UValueProxyTest, selectorFollowsItsIndexValue) {
    // Candidates are numbered in the order they are added, so two of them give the index range
    // 0..1. The selector holds a reference to each and changes its target when the index value's
    // message is delivered.
    UIntValue a(0, 5), b(0, 5);
    b.setValue(4);
    UValueSelector selector;
    selector.addCandidate(&a);
    selector.addCandidate(&b);
    EXPECT_EQ(a.getRefCount(), 2);
    EXPECT_EQ(selector.getIndexValue()->getMax(), 1);
    selector.getIndexValue()->setValue(1);
    deliver();
    EXPECT_EQ(selector.getTarget(), &b);
    EXPECT_EQ(selector.getValue(), 4);
    selector.getIndexValue()->setValue(5);
    deliver();
    EXPECT_EQ(selector.getTarget(), &b) << "the index is limited to the candidates";
    EXPECT_TRUE(selector.isTypeOf("UValueProxy"));
}

// Original and copy share one index value, but each holds its own references to the candidates.
// Both orders of release are run, and the final counts of 1 show that no reference was kept or
// given back twice.
TEST_F(UValueProxyTest, selectorAndItsCopyDieInEitherOrder) {
    for (bool originalFirst : {true, false}) {
        auto* a = new UIntValue(0, 5);
        auto* b = new UIntValue(0, 5);
        auto* selector = new UValueSelector;
        selector->addCandidate(a);
        selector->addCandidate(b);
        auto* copy = static_cast<UValueSelector*>(selector->clone());
        EXPECT_EQ(copy->getIndexValue(), selector->getIndexValue());
        EXPECT_EQ(copy->countCandidates(), 2);
        selector->getIndexValue()->setValue(1);
        deliver();
        EXPECT_EQ(selector->getTarget(), b);
        EXPECT_EQ(copy->getTarget(), b) << "both follow the shared index value";
        UValueSelector* survivor = originalFirst ? copy : selector;
        (originalFirst ? selector : copy)->release();
        // The index value has to live on with the remaining selector and must not call the one
        // that is gone.
        survivor->getIndexValue()->setValue(0);
        deliver();
        EXPECT_EQ(survivor->getTarget(), a);
        survivor->release();
        EXPECT_EQ(a->getRefCount(), 1);
        EXPECT_EQ(b->getRefCount(), 1);
        a->release();
        b->release();
    }
}

// Off the main thread the announcement is queued, so dependents are not called on the foreign
// thread. The join comes before the first check, so the binding is complete and an empty recorder
// really means that the message is waiting.
TEST_F(UValueProxyTest, setTargetOffTheMainThreadDefersItsAnnouncement) {
    UIntValue target(0, 10);
    UValueProxy proxy;
    ChangeRecorder dependent;
    proxy.addDependent(&dependent);
    std::thread other([&] { proxy.setTarget(&target); });
    other.join();
    EXPECT_TRUE(dependent.messages.empty());
    deliver();
    EXPECT_EQ(dependent.messages, std::vector<int32>{1});
    dependent.messages.clear();
    proxy.setTarget(nullptr);
    EXPECT_EQ(dependent.messages, std::vector<int32>{1}) << "on the main thread it is told at once";
    proxy.removeDependent(&dependent);
}

// What is stored is the target's state. The receiving value starts with the range 0..1, so 42 can
// only come back if the restored state is not held to that range.
TEST_F(UValueProxyTest, persistenceGoesThroughTheTarget) {
    UIntValue target(0, 50), restored(0, 1);
    target.setValue(42);
    UValueProxy proxy(&target);
    FAttributes attributes;
    ASSERT_TRUE(proxy.storeAttributes(attributes));
    UValueProxy onRestored(&restored);
    ASSERT_TRUE(onRestored.restoreAttributes(attributes));
    EXPECT_EQ(restored.getValue(), 42);

    FMemoryStream stream;
    {
        // The writer's scope ends before the stream is rewound, so it is done with the stream when
        // reading starts.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(proxy.save(writer));
    }
    stream.rewind();
    // The value is 42 already from the attributes; without this reset the last check would pass
    // even if nothing were loaded.
    restored.setValue(0);
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(onRestored.load(reader));
    EXPECT_EQ(restored.getValue(), 42);
}

// Either way the caller gets one reference. The value made by name is released through the cast
// result, the one made by class id through the plug it was handed out as.
TEST_F(UValueProxyTest, madeByNameAndByClassId) {
    struct Case {
        const char* name;
        TUID id;
    } cases[] = {{"UValueProxy", UValueClassIds::kValueProxy}, {"UAliasValue", UValueClassIds::kAliasValue}};
    for (const Case& c : cases) {
        UValue* named = castToUValue(ClassFactory::instance()->createInstance(c.name));
        ASSERT_NE(named, nullptr) << c.name;
        EXPECT_STREQ(named->getClassName(), c.name);
        named->release();
        FUnknown* plug = ClassFactory::instance()->createInstance(c.id);
        UValue* value = castToUValue(plug);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_TRUE(value->isA(c.name));
        EXPECT_EQ(value->getTag(), -1);
        plug->release();
    }
}
