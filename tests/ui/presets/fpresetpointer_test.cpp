// Preset pointers, the pointer registry and multi-presets: holders of the same settings follow a
// replacement, owners are told in registry order, and a replacement of another class is refused.
#include "sequencer/ui/presets/fmultipreset.h"
#include "sequencer/ui/presets/fpresetpointer.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/changerecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// An owner that records what it was told: (sender, message) in order.
class RecordingOwner : public CmObject {
public:
    // Senders are kept as bare addresses, without a reference, and are only compared later. A
    // recorded sender may therefore be gone by the time count() looks at it.
    void notify(CmObject* sender, int32 message) override { heard.emplace_back(sender, message); }
    int32 count(CmObject* sender, int32 message) const {
        int32 n = 0;
        // The comparison yields 0 or 1, so n grows by one for each entry that matches both sender
        // and message.
        for (const auto& entry : heard) n += entry.first == sender && entry.second == message;
        return n;
    }
    std::vector<std::pair<CmObject*, int32>> heard;
};

// A settings class derived from the string object, to tell "derived from" apart from "another class".
class DerivedString : public CmString {
public:
    using CmString::CmString;
    const char8* getClassName() const override { return "DerivedString"; }
    // With checkBases false only the class's own name matches. With true the question goes on to
    // CmString, so a DerivedString also answers to "CmString", which is what lets it stand in for
    // one.
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "DerivedString") || (checkBases && CmString::isTypeOf(name, true));
    }
};

// The update handler and the pointer registry are shared by the whole process, so each test
// releases its pointers and removes its dependents before it ends.
class FPresetPointerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without an
    // update handler.
    void SetUp() override { ASSERT_NE(UpdateHandler::instance(true), nullptr); }
    void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    FPresetPointerList& registry() { return *FPresetPointerList::instance(); }
};

// Must differ from FPresetPointer::kObjectReplaced: the replacing test counts both messages from
// the same sender, and equal values would turn its expected 1 into 2.
constexpr int32 kSomeChange = 17;

} // namespace

TEST_F(FPresetPointerTest, PointersAreRegisteredExactlyWhileTheyPointToAnObject) {
    CmString settings(u"a"), other(u"b");
    RecordingOwner owner;
    // An owner alone does not register the pointer; it takes an object to point to.
    auto* pointer = new FPresetPointer(nullptr, &owner);
    EXPECT_FALSE(registry().holds(pointer));
    pointer->setObject(&settings);
    EXPECT_TRUE(registry().holds(pointer));
    pointer->setObject(&other);
    EXPECT_TRUE(registry().holds(pointer));
    // Moving to another object must also drop the entry under the old one, or changes of settings
    // would still reach this owner.
    EXPECT_EQ(registry().countPointersTo(&settings), 0);
    pointer->setObject(nullptr);
    EXPECT_FALSE(registry().holds(pointer));

    pointer->setObject(&settings);
    // The clone takes over object and owner and registers itself, so settings now has two
    // pointers, each of which is released separately below.
    FPresetPointer* copy = static_cast<FPresetPointer*>(pointer->clone());
    EXPECT_TRUE(registry().holds(copy));
    EXPECT_EQ(copy->getOwner(), &owner);
    EXPECT_EQ(registry().countPointersTo(&settings), 2);
    copy->release();
    pointer->release();
    EXPECT_EQ(registry().countPointersTo(&settings), 0);
    // Both pointers gave back their references, which leaves the one that settings was created
    // with.
    EXPECT_EQ(settings.getRefCount(), 1);
}

TEST_F(FPresetPointerTest, ChangesReachEveryOwnerOnceAndTheDependencyEndsWithTheLastPointer) {
    auto* settings = new CmString(u"settings");
    RecordingOwner first, second, third;
    auto* a = new FPresetPointer(settings, &first);
    auto* b = new FPresetPointer(settings, &second);
    // Two pointers share the object, yet each owner hears one message: the registry depends on the
    // object once and passes the change on to the owners.
    settings->notifyChanged(kSomeChange);
    EXPECT_EQ(first.count(settings, kSomeChange), 1);
    EXPECT_EQ(second.count(settings, kSomeChange), 1);

    a->release(); // one pointer left: the registry still hears the object
    settings->notifyChanged(kSomeChange);
    EXPECT_EQ(second.count(settings, kSomeChange), 2);
    // Still 1 from the first notification: the owner of a released pointer is not told again.
    EXPECT_EQ(first.count(settings, kSomeChange), 1);

    b->release(); // none left: the registry no longer depends on it
    // A new pointer after the last one was released makes the registry depend on the object
    // afresh. A dependency left over from a and b would show as a second message to third.
    auto* c = new FPresetPointer(settings, &third);
    settings->notifyChanged(kSomeChange);
    EXPECT_EQ(third.count(settings, kSomeChange), 1); // once: the dependency was not doubled
    c->release();
    settings->release();
}

TEST_F(FPresetPointerTest, ReplacingRedirectsEveryHolderAndTellsAllButTheCaller) {
    auto* oldSettings = new CmString(u"old");
    auto* newSettings = new CmString(u"new");
    RecordingOwner caller, viewer, model;
    auto* mine = new FPresetPointer(oldSettings, &caller);
    auto* shown = new FPresetPointer(oldSettings, &viewer);
    auto* modelled = new FPresetPointer(oldSettings, &model);
    // The second argument names the owner that started the replacement. It already knows, so it is
    // left out when the others are told.
    ASSERT_TRUE(mine->replaceObject(newSettings, &caller));
    for (FPresetPointer* pointer : {mine, shown, modelled}) EXPECT_EQ(pointer->getObject(), newSettings);
    EXPECT_TRUE(caller.heard.empty());
    // The sender is the new object, not the replaced one, so an owner can take the current
    // settings straight from the message.
    EXPECT_EQ(viewer.count(newSettings, FPresetPointer::kObjectReplaced), 1);
    EXPECT_EQ(model.count(newSettings, FPresetPointer::kObjectReplaced), 1);
    EXPECT_EQ(oldSettings->getRefCount(), 1);
    // One reference from the creation plus one for each of the three pointers makes 4. The old
    // object lost the same three and is back at 1.
    EXPECT_EQ(newSettings->getRefCount(), 4);

    // The registry now hears the new object, not the old one.
    oldSettings->notifyChanged(kSomeChange);
    // Both objects send the same message, so the sender alone shows which of them the registry
    // still listens to.
    newSettings->notifyChanged(kSomeChange);
    EXPECT_EQ(viewer.count(oldSettings, kSomeChange), 0);
    EXPECT_EQ(viewer.count(newSettings, kSomeChange), 1);

    // Null empties them all, takes them out of the registry and tells nobody.
    viewer.heard.clear();
    // No caller is named here, so nothing exempts an owner from being told; the empty record below
    // comes from the null replacement itself.
    ASSERT_TRUE(shown->replaceObject(nullptr, nullptr));
    for (FPresetPointer* pointer : {mine, shown, modelled}) {
        EXPECT_EQ(pointer->getObject(), nullptr);
        EXPECT_FALSE(registry().holds(pointer));
    }
    EXPECT_TRUE(viewer.heard.empty());
    EXPECT_EQ(newSettings->getRefCount(), 1);
    // The emptied pointers no longer hold an object, but they are still objects of their own and
    // need their release.
    for (FPresetPointer* pointer : {mine, shown, modelled}) pointer->release();
    oldSettings->release();
    newSettings->release();
}

TEST_F(FPresetPointerTest, AReplacementMustBeOfThePointedObjectsClass) {
    // One candidate offered in place of a CmString, and whether the pointers are expected to take
    // it.
    struct Case {
        const char* what;
        CmObject* candidate;
        bool replaced;
    };
    auto* settings = new CmString(u"settings");
    // Each candidate starts with one reference, which the loop gives back at the end of its pass
    // whether or not the pointers took the object.
    Case cases[] = {
        {"same class", new CmString(u"same"), true},
        {"derived class", new DerivedString(u"derived"), true},
        {"another class", new FAttributes, false},
        {"a list of presets", new CmArray, false},
    };
    // Owners, pointers and the held object are made anew in each pass, so an accepted candidate
    // cannot become the object that the next case is measured against.
    for (Case& c : cases) {
        RecordingOwner owner, other;
        auto* held = new CmString(u"held");
        auto* mine = new FPresetPointer(held, &owner);
        auto* theirs = new FPresetPointer(held, &other);
        EXPECT_EQ(mine->replaceObject(c.candidate, &owner), c.replaced) << c.what;
        // Both pointers must agree: either both moved to the candidate or both stayed on held. A
        // refusal may not leave them on different objects.
        CmObject* expected = c.replaced ? c.candidate : held;
        EXPECT_EQ(mine->getObject(), expected) << c.what;
        EXPECT_EQ(theirs->getObject(), expected) << c.what;
        // The other owner hears one message after a replacement and none after a refusal, so a
        // message means that the object did change.
        EXPECT_EQ(other.heard.size(), c.replaced ? 1u : 0u) << c.what;
        mine->release();
        theirs->release();
        held->release();
        c.candidate->release();
    }
    settings->release();
}

TEST_F(FPresetPointerTest, PointerStoresItsObjectInBothForms) {
    auto* settings = new CmString(u"stored");
    // The pointers in this test live on the stack and point to an object until the end, so they
    // are registered under their stack addresses.
    FPresetPointer pointer(settings, nullptr);
    FAttributes set;
    ASSERT_TRUE(pointer.storeAttributes(set));
    FPresetPointer back;
    ASSERT_TRUE(back.restoreAttributes(set));
    ASSERT_NE(back.getObject(), nullptr);
    // The restored object is a new one with equal content, which is why it is compared by value
    // and not by address.
    EXPECT_TRUE(back.getObject()->isEqual(settings));
    // Restoring registers the pointer just as setObject does, so a restored holder follows later
    // replacements too.
    EXPECT_TRUE(registry().holds(&back));

    FMemoryStream stream;
    {
        // The inner block ends the writing archive before the stream is rewound and handed to a
        // reading one.
        CmBinaryArchive archive(&stream, true);
        ASSERT_TRUE(pointer.save(archive));
    }
    stream.rewind();
    CmBinaryArchive archive(&stream, false);
    FPresetPointer loaded;
    ASSERT_TRUE(loaded.load(archive));
    ASSERT_NE(loaded.getObject(), nullptr);
    EXPECT_TRUE(loaded.getObject()->isEqual(settings));
    // pointer still holds its own reference, so this release does not destroy the object before
    // the pointer goes out of scope.
    settings->release();
}

// ---- multi-presets

namespace {

// Builds a multi-preset with the members in the order given. The members are handed over: callers
// pass fresh objects and never release them, only the multi-preset itself.
FMultiPreset* multiOf(std::initializer_list<CmObject*> members) {
    auto* multi = new FMultiPreset;
    for (CmObject* member : members) multi->addMember(member);
    return multi;
}

} // namespace

TEST_F(FPresetPointerTest, MultiPresetReplacesMemberByMemberAndTellsThePointersOwners) {
    // The two members differ in class, so a replacement has to match position by position and not
    // just in number.
    FMultiPreset* shown = multiOf({new CmString(u"a"), new FAttributes});
    RecordingOwner caller, viewer, memberViewer;
    auto* mine = new FPresetPointer(shown, &caller);
    auto* theirs = new FPresetPointer(shown, &viewer);
    // A holder of the first member alone follows too.
    auto* memberHolder = new FPresetPointer(shown->getMember(0), &memberViewer);

    FMultiPreset* preset = multiOf({new CmString(u"b"), new FAttributes});
    // The pointers stay on shown while its members are exchanged for those of preset. Each member
    // exchange goes through the registry, which is how memberHolder follows although it knows
    // nothing of the multi-preset.
    ASSERT_TRUE(mine->replaceObject(preset, &caller));
    EXPECT_EQ(mine->getObject(), shown); // never swapped as a whole
    EXPECT_EQ(shown->getMember(0), preset->getMember(0));
    EXPECT_EQ(shown->getMember(1), preset->getMember(1));
    EXPECT_EQ(memberHolder->getObject(), preset->getMember(0));
    // The holder of a single member is told about that member, with the new member as sender.
    EXPECT_EQ(memberViewer.count(preset->getMember(0), FPresetPointer::kObjectReplaced), 1);
    // A holder of the whole hears one message from shown, not one for each of the two members.
    EXPECT_EQ(viewer.count(shown, FPresetPointer::kObjectReplaced), 1);
    EXPECT_TRUE(caller.heard.empty());
    memberHolder->release();
    mine->release();
    theirs->release();
    // shown now shares the member objects with preset, so it must hold references of its own to
    // outlive this release.
    preset->release();
    shown->release();
}

TEST_F(FPresetPointerTest, MultiPresetRefusesAMismatchedReplacement) {
    // A replacement that does not fit a multi-preset of one CmString followed by one FAttributes.
    struct Case {
        const char* what;
        FMultiPreset* replacement;
    };
    // The cases with more members and with a foreign second member begin with a fitting CmString.
    // They are refused only if the count and all classes are checked, not just the first member.
    Case cases[] = {
        {"fewer members", multiOf({new CmString(u"x")})},
        {"more members", multiOf({new CmString(u"x"), new FAttributes, new CmString(u"y")})},
        {"members swapped", multiOf({new FAttributes, new CmString(u"x")})},
        {"a member of another class", multiOf({new CmString(u"x"), new CmArray})},
    };
    for (Case& c : cases) {
        FMultiPreset* shown = multiOf({new CmString(u"a"), new FAttributes});
        // The addresses are noted before the attempt, because a refused replacement must leave the
        // very same objects in place, not equal ones.
        CmObject* first = shown->getMember(0);
        CmObject* second = shown->getMember(1);
        RecordingOwner caller, viewer;
        auto* mine = new FPresetPointer(shown, &caller);
        auto* theirs = new FPresetPointer(shown, &viewer);
        EXPECT_FALSE(mine->replaceObject(c.replacement, &caller)) << c.what;
        // In the last case the first member would fit and only the second does not. That it is
        // unchanged shows that every member is checked before one is exchanged.
        EXPECT_EQ(shown->getMember(0), first) << c.what;
        EXPECT_EQ(shown->getMember(1), second) << c.what;
        EXPECT_TRUE(viewer.heard.empty()) << c.what;
        mine->release();
        theirs->release();
        shown->release();
        c.replacement->release();
    }
    // Not a multi-preset at all.
    FMultiPreset* shown = multiOf({new CmString(u"a")});
    CmString plain(u"plain");
    // Asked directly, without a pointer in between, a multi-preset also refuses a plain object of
    // its member's class: only another multi-preset can replace it.
    EXPECT_FALSE(shown->replaceWith(&plain, nullptr));
    shown->release();
}

TEST_F(FPresetPointerTest, MultiPresetCollectsEachChangedMemberOnceUntilDelivered) {
    FMultiPreset* multi = multiOf({new CmString(u"a"), new CmString(u"b")});
    // Asks for the changed members from inside the notification, since they can be collected only
    // until the delivery is over.
    struct Listener : public CmObject {
        FMultiPreset* multi = nullptr;
        std::vector<int32> seen; // changed members counted at each notification
        void notify(CmObject*, int32) override {
            CmArray collected;
            multi->getChangedMembers(collected);
            seen.push_back(collected.count());
        }
    } listener;
    listener.multi = multi;
    multi->addDependent(&listener);
    // Three changes on two members: the repeated one is merged, so the listener is called once and
    // finds 2 members, not 3.
    multi->getMember(0)->notifyChanged(kSomeChange);
    multi->getMember(0)->notifyChanged(kSomeChange);
    multi->getMember(1)->notifyChanged(kSomeChange);
    EXPECT_TRUE(listener.seen.empty()); // deferred
    deliver();
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0], 2);
    CmArray after;
    // The collection is emptied after the delivery and the answer turns false, so the next round
    // starts without old members.
    EXPECT_FALSE(multi->getChangedMembers(after));
    // The listener lives on the stack and multi on the heap, so the link is cut before either of
    // them goes.
    multi->removeDependent(&listener);
    multi->release();
}

TEST_F(FPresetPointerTest, SetMemberTakesOnlyAnObjectOfTheMembersClass) {
    FMultiPreset* multi = multiOf({new CmString(u"a")});
    ChangeRecorder recorder;
    multi->addDependent(&recorder);
    EXPECT_FALSE(multi->setMember(0, new FAttributes));
    // Index 3 is past the single member, so the call fails although the class would fit. Neither
    // refusal may notify the dependents.
    EXPECT_FALSE(multi->setMember(3, new CmString(u"none")));
    EXPECT_TRUE(recorder.messages.empty());
    auto* replacement = new CmString(u"b");
    // setMember takes over one reference. The extra one keeps the object alive for the count check
    // after multi is gone: 2 before, 1 once multi has given its own back.
    replacement->addRef();
    EXPECT_TRUE(multi->setMember(0, replacement));
    EXPECT_EQ(multi->getMember(0), replacement);
    // Counted without a call to deliver(): the dependent hears of an exchanged member at once.
    EXPECT_EQ(recorder.count(1), 1);
    multi->removeDependent(&recorder);
    multi->release();
    EXPECT_EQ(replacement->getRefCount(), 1);
    replacement->release();
    // The update handler outlives this test, so changes still deferred are delivered here and not
    // during a later one.
    deliver();
}

TEST_F(FPresetPointerTest, ACloneIsACopyThatStoresItsOwnMembers) {
    FMultiPreset* source = multiOf({new CmString(u"a"), new CmString(u"b")});
    auto* copy = static_cast<FMultiPreset*>(source->clone());
    EXPECT_TRUE(copy->isCopy());
    // The members are cloned along with the container; shared members would let an edit of the
    // source show through in the copy.
    EXPECT_NE(copy->getMember(0), source->getMember(0));
    // Equality is checked in both directions. It compares the members by content and ignores that
    // only one side is marked as a copy.
    EXPECT_TRUE(copy->isEqual(source));
    EXPECT_TRUE(source->isEqual(copy));
    // A copy does not follow later changes of the source.
    source->setMember(0, new CmString(u"changed"));
    EXPECT_FALSE(copy->isEqual(source));

    FAttributes set;
    ASSERT_TRUE(copy->storeAttributes(set));
    // The mark is stored beside the member list, so a restored multi-preset still knows that it is
    // a copy.
    EXPECT_EQ(set.getIntValue(FMultiPreset::kIsCopyKey), 1);
    EXPECT_EQ(set.getListCount(FMultiPreset::kObjectsKey), 2);
    FMultiPreset back;
    ASSERT_TRUE(back.restoreAttributes(set));
    EXPECT_TRUE(back.isCopy());
    EXPECT_TRUE(back.isEqual(copy));

    FAttributes noFlag;
    noFlag.addToObjectList(FMultiPreset::kObjectsKey, new CmString(u"x"), true);
    // A set without the copy flag is refused even though it lists a member. back held two members
    // from the restore above and must end up empty, not with old or half-read content.
    EXPECT_FALSE(back.restoreAttributes(noFlag));
    EXPECT_EQ(back.countMembers(), 0);

    // A replacement by a copy takes the copy's own member objects.
    FMultiPreset* shown = multiOf({new CmString(u"x"), new CmString(u"y")});
    ASSERT_TRUE(shown->replaceWith(copy, nullptr));
    // The objects themselves are taken over, not cloned again, so shown and copy share them until
    // both are released.
    EXPECT_EQ(shown->getMember(1), copy->getMember(1));
    shown->release();
    copy->release();
    source->release();
    deliver();
}

TEST_F(FPresetPointerTest, MultiPresetBinaryFormRoundTripsAndBoundsItsCount) {
    FMultiPreset* source = multiOf({new CmString(u"a"), new CmString(u"b")});
    FMemoryStream stream;
    {
        // As with the pointer, the writing archive ends with its block before the stream is read
        // from the start.
        CmBinaryArchive archive(&stream, true);
        ASSERT_TRUE(source->save(archive));
    }
    stream.rewind();
    {
        CmBinaryArchive archive(&stream, false);
        FMultiPreset back;
        ASSERT_TRUE(back.load(archive));
        EXPECT_FALSE(back.isCopy());
        EXPECT_TRUE(back.isEqual(source));
    }
    source->release();

    // A member count for a stored form that is otherwise cut short: no members follow it in the
    // stream.
    struct Forged {
        int32 count;
    };
    // A negative count, the first count above the limit and the largest int32. Each must be turned
    // down from the number alone, before memory is set aside or members are read for it.
    for (Forged forged : {Forged{-1}, Forged{FMultiPreset::kMaxStoredMembers + 1}, Forged{0x7fffffff}}) {
        FMemoryStream bytes;
        bytes.writeBool(false);
        bytes.writeInt32(forged.count);
        bytes.rewind();
        CmBinaryArchive archive(&bytes, false);
        FMultiPreset back;
        EXPECT_FALSE(back.load(archive)) << forged.count;
        // A refused load leaves an empty multi-preset, not one with a part of the members.
        EXPECT_EQ(back.countMembers(), 0);
    }
}
