// The event object interface: its ids and name hash, free attributes, the refusals of read-only
// events and missing contexts, selection through the holding node, the parent event, and
// changes made at once or handed to a collecting command target.
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "tests/model/edit/meventtesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using EventObjectRef = TestEventRef<>;

// Two interface ids lead to one part, which has no reference count of its own. Querying and
// releasing it move the count of the event it belongs to, so a holder of the part keeps the event
// alive.
TEST(MEventObjectTest, bothIdsAnswerTheSamePartWhichCountsOnTheEvent) {
    EventObjectRef event;
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(event->queryInterface(IEventObject::iid, &first), kResultOk);
    ASSERT_EQ(event->queryInterface(IEventObject::kAlternateIid, &second), kResultOk);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, event->getEventObject());
    // One reference belongs to the test's event holder and one to each successful query: 1 + 2 =
    // 3. The two releases below bring it back to 1.
    EXPECT_EQ(event->getRefCount(), 3);
    auto* part = static_cast<IEventObject*>(first);
    EXPECT_EQ(eventOfInterface(part), event.event);
    part->release();
    part->release();
    EXPECT_EQ(event->getRefCount(), 1);
}

// Four-character names pack into a word plus an offset; the others run through id = 4 * id + 5000
// + character, starting at 0. So the empty name gives 0 and "ab" gives 4 * 5097 + 5098 = 25486.
// Since these ids are how named attributes are found again, a change to the hash would lose
// entries kept under the old ids.
TEST(MEventObjectTest, namesHashWithSignedCharactersAndFourCharacterNamesPack) {
    // The name that starts with \xE9 is written as two adjacent literals because a, b and c are
    // hex digits too, and a single literal would read them as part of the escape. The
    // one-character \xE9 is 233 unsigned but -23 signed, which gives 5000 - 23 = 4977.
    struct Case {
        const char* name;
        uint32 id;
    } cases[] = {
        // Packed, first character lowest, plus 0x5A5A5A5A.
        {"Colr", 0x726C6F43u + 0x5A5A5A5Au},
        {"ABCD", 0x44434241u + 0x5A5A5A5Au},
        // A character above 127 counts as negative and its sign fills the higher bytes.
        {"abc\xE9", (0x00636261u | 0xE9000000u) + 0x5A5A5A5Au},
        {"\xE9"
         "abc",
         (0xFFFFFFE9u | 0x63626100u) + 0x5A5A5A5Au},
        {"", 0},
        {"ab", 4u * (5000u + 'a') + 5000u + 'b'},
        {"\xE9", 5000u - 23u},
        {"colour", 0},
    };
    // Works out the six-character id step by step. The cast through int8 forces the sign whatever
    // the platform's plain char does, and the sum is kept in uint32 so that it wraps instead of
    // overflowing.
    uint32 colour = 0;
    for (char c : std::string("colour")) colour = 4u * colour + 5000u + uint32(int32(int8(c)));
    // Index 7 is the "colour" entry, whose id is 0 until now. A case inserted before it must move
    // this index along.
    cases[7].id = colour;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uint32(eventObjectAttributeId(c.name)), c.id);
    }
    // A free attribute named "Colr" therefore gets an entry apart from the one under kColor.
    EXPECT_NE(eventObjectAttributeId("Colr"), EventAttributes::kColor);
}

// Each supported value type is written by name, read back through the interface, then looked up on
// the event itself under the hashed id. This ties the interface's names to the event's own
// attribute list.
TEST(MEventObjectTest, freeAttributesKeepTheirTypeAndPersistence) {
    EventObjectRef event;
    IEventObject* part = event->getEventObject();
    // The test holds this first reference until the end. The tagged value in the table adds none,
    // which is why the count after the loop is 2 and not 3.
    auto* object = new FAttributes;
    struct Case {
        const char* name;
        FTaggedValue value;
        bool persistent;
        std::function<void(const FTaggedValue&)> check;
    } cases[] = {
        {"integer", FTaggedValue(int64(-5)), true,
         [](const FTaggedValue& v) { EXPECT_EQ(v.value.intValue, -5); }},
        {"real", FTaggedValue(0.25), false,
         [](const FTaggedValue& v) { EXPECT_EQ(v.value.floatValue, 0.25); }},
        {"narrow", FTaggedValue("text"), true,
         [](const FTaggedValue& v) { EXPECT_STREQ(v.value.string8, "text"); }},
        {"wide", FTaggedValue(u"wide"), true,
         [](const FTaggedValue& v) { EXPECT_EQ(std::u16string(v.value.string16), u"wide"); }},
        {"object", FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(object))), false,
         [object](const FTaggedValue& v) { EXPECT_EQ(castToCmObject(v.value.object), object); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(part->setAttribute(c.name, c.value, c.persistent), kResultOk);
        EXPECT_TRUE(part->hasAttribute(c.name));
        FTaggedValue out;
        ASSERT_EQ(part->getAttribute(c.name, out), kResultOk);
        EXPECT_EQ(out.getKind(), c.value.getKind());
        // The value read back does not own the string or object it carries, so the reader has
        // nothing to free.
        EXPECT_FALSE(out.isOwned());
        c.check(out);
        const FIntIDAttribute* entry = event->findAttribute(eventObjectAttributeId(c.name));
        ASSERT_NE(entry, nullptr);
        // Persistence is kept inverted: a persistent attribute has no mark, and one set with false
        // carries kNotStored.
        EXPECT_EQ(entry->hasMark(FAttributeValue::kNotStored), !c.persistent);
    }
    // The entry holds a reference of its own on the object.
    EXPECT_EQ(object->getRefCount(), 2);
    EXPECT_EQ(part->removeAttribute("object"), kResultOk);
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();

    // The 9 is a marker: a failed lookup must leave the caller's value as it was, so a default put
    // there beforehand survives.
    FTaggedValue untouched(int64(9));
    EXPECT_EQ(part->getAttribute("absent", untouched), kResultFalse);
    EXPECT_EQ(untouched.value.intValue, 9);
    EXPECT_EQ(part->removeAttribute("absent"), kResultFalse);
    // A value that was given no content has no type to store. It is refused with its own result
    // code and leaves no entry behind.
    FTaggedValue unsupported;
    EXPECT_EQ(part->setAttribute("empty", unsupported, true), kNotImplemented);
    EXPECT_FALSE(part->hasAttribute("empty"));
}

TEST(MEventObjectTest, aReadOnlyEventRefusesEveryChange) {
    EventObjectRef event;
    auto* node = new MListNode(u"Name");
    // The event takes a reference of its own on the node, so the test can drop its one right away.
    // The event's name is then read from this node.
    event->setDataNode(node);
    node->release();
    // Set while the event can still be changed. Removing an absent attribute answers kResultFalse
    // as well, so without this entry the "remove" case would pass without meeting the read-only
    // refusal.
    event->setAttributeInt(eventObjectAttributeId("Keep"), 1);
    event->readOnly = true;
    IEventObject* part = event->getEventObject();
    MContext context(event.event);
    // A plain context makes an editable event answer kInvalidArgument to the time setters. Here
    // they answer kResultFalse, so the read-only test has to come before the context test.
    FUnknown* any = static_cast<FObject*>(&context);
    using Change = std::function<tresult(IEventObject&)>;
    struct Case {
        const char* name;
        Change change;
    } cases[] = {
        {"attribute", [](IEventObject& e) { return e.setAttribute("Attr", FTaggedValue(int64(1)), true); }},
        {"remove", [](IEventObject& e) { return e.removeAttribute("Keep"); }},
        {"name", [](IEventObject& e) { return e.setName(nullptr, u"Other", nullptr); }},
        {"mute", [](IEventObject& e) { return e.setMuted(nullptr, true, nullptr); }},
        {"priority", [](IEventObject& e) { return e.setPriority(nullptr, 4, nullptr); }},
        {"vertical", [](IEventObject& e) { return e.setVertical(nullptr, 4, nullptr); }},
        {"start", [any](IEventObject& e) { return e.setStart(any, 4.0, nullptr); }},
        {"length", [any](IEventObject& e) { return e.setLength(any, 4.0, nullptr); }},
        {"end", [any](IEventObject& e) { return e.setEnd(any, 4.0, nullptr); }},
        {"offset", [any](IEventObject& e) { return e.setOffset(any, 4.0, nullptr); }},
        {"colour", [](IEventObject& e) { return e.setColor(nullptr, 4, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change(*part), kResultFalse);
    }
    // A refusal must also leave no trace, so each field the setters aim at is compared with its
    // state before the loop.
    EXPECT_EQ(std::u16string(event->getName()), u"Name");
    EXPECT_FALSE(event->isMuted());
    EXPECT_EQ(event->priority, 0);
    EXPECT_EQ(event->vertical, 0);
    EXPECT_EQ(event->start, 0.0);
    EXPECT_EQ(event->length, 0.0);
    EXPECT_FALSE(event->hasColor());
    EXPECT_TRUE(part->hasAttribute("Keep"));
    EXPECT_FALSE(part->hasAttribute("Attr"));
}

// Start, length, end and offset need an edit context even when the change would be applied
// directly, unlike name, mute, priority, vertical and colour, which accept null for both context
// and target.
TEST(MEventObjectTest, timesNeedAnEditContextEvenWithoutATarget) {
    EventObjectRef event;
    event->start = 2.0;
    event->length = 1.0;
    IEventObject* part = event->getEventObject();
    // A plain context serves the getters only.
    MContext context(event.event);
    FUnknown* plain = static_cast<FObject*>(&context);
    // The cast on nullptr gives both list elements the same type, which the braced list needs for
    // its type to be deduced.
    for (FUnknown* given : {static_cast<FUnknown*>(nullptr), plain}) {
        EXPECT_EQ(part->setStart(given, 5.0, nullptr), kInvalidArgument);
        EXPECT_EQ(part->setLength(given, 5.0, nullptr), kInvalidArgument);
        EXPECT_EQ(part->setEnd(given, 5.0, nullptr), kInvalidArgument);
        EXPECT_EQ(part->setOffset(given, 5.0, nullptr), kInvalidArgument);
    }
    EXPECT_EQ(event->start, 2.0);
    EXPECT_EQ(event->length, 1.0);
    // Getters have no result code, so -1.0 stands for a missing context. With a plain context they
    // give a real answer.
    EXPECT_EQ(part->getStart(nullptr), -1.0);
    EXPECT_EQ(part->getLength(nullptr), -1.0);
    EXPECT_EQ(part->getEnd(nullptr), -1.0);
    EXPECT_EQ(part->getOffset(nullptr), -1.0);
    EXPECT_NE(part->getStart(plain), -1.0);
}

// With neither context nor target, a setter changes the event before it returns, and the matching
// getter shows the new value at once.
TEST(MEventObjectTest, directChangesApplyAtOnce) {
    EventObjectRef event;
    auto* node = new MListNode(u"Old");
    event->setDataNode(node);
    node->release();
    IEventObject* part = event->getEventObject();
    EXPECT_EQ(part->setName(nullptr, u"New", nullptr), kResultOk);
    EXPECT_EQ(std::u16string(part->getName()), u"New");
    EXPECT_EQ(part->setMuted(nullptr, true, nullptr), kResultOk);
    EXPECT_TRUE(part->isMuted());
    EXPECT_EQ(part->setPriority(nullptr, 3, nullptr), kResultOk);
    EXPECT_EQ(part->getPriority(), 3);
    EXPECT_EQ(part->setVertical(nullptr, 2, nullptr), kResultOk);
    EXPECT_EQ(part->getVertical(), 2);
    EXPECT_EQ(part->setColor(nullptr, 0x123456, nullptr), kResultOk);
    int32 colour = 0;
    EXPECT_EQ(part->getColor(nullptr, &colour), kResultOk);
    EXPECT_EQ(colour, 0x123456);
}

TEST(MEventObjectTest, pendingChangesMapTheNodesUpdateFlags) {
    EventObjectRef event;
    IEventObject* part = event->getEventObject();
    // With no data node there are no flags to translate, and the answer is 0.
    EXPECT_EQ(part->getPendingChanges(), 0);
    auto* node = new MListNode(u"Node");
    event->setDataNode(node);
    node->release();
    // Each node flag maps to one answer bit, and combined flags combine their bits: name 0x1 with
    // content 0x10 gives 0x11. Domain and context updates have no bit and stay invisible to the
    // caller.
    struct Case {
        uint32 pending;
        int32 answer;
    } cases[] = {
        {MDataNode::UpdateName, 0x1},     {MDataNode::UpdateInstances, 0x2},
        {MDataNode::UpdateList, 0x4},     {MDataNode::UpdateEvents, 0x8},
        {MDataNode::UpdateContent, 0x10}, {MDataNode::UpdateDomain, 0},
        {MDataNode::UpdateContexts, 0},   {MDataNode::UpdateName | MDataNode::UpdateContent, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        // Clears what attaching the node or the previous case left behind, so the answer comes
        // from this case's flags alone.
        node->clearDirty(~0u);
        node->setDirty(c.pending);
        EXPECT_EQ(part->getPendingChanges(), c.answer);
    }
}

// A command that records that it ran.
class RecordingCommand : public MCommand {
public:
    explicit RecordingCommand(std::function<void()> run) : run(std::move(run)) {}
    CmObject* clone() const override { return nullptr; }
    bool doIt() override {
        run();
        return true;
    }
    // Reports success but restores nothing, so this command is of use only where no test relies on
    // undo.
    bool undoIt() override { return true; }
    void getObjects(CmContainer*, CmContainer*) override {}

private:
    std::function<void()> run;
};

// Makes rename commands only.
class RenameFactory : public IEventCommandFactory {
public:
    MCommand* makeRenameCommand(MEvent* event, MDataNode*, const char16* name) override {
        // The command runs after this call has returned, when the caller's name buffer may be
        // gone, so the text is copied into it. The event is captured as a bare pointer and must
        // outlive the command.
        std::u16string text(name);
        return new RecordingCommand([event, text] { event->setName(text.c_str()); });
    }
    // Null tells the interface that the factory has no such command, and the setter then answers
    // kResultFailed.
    MCommand* makeMuteCommand(MEvent*, MDataNode*, bool) override { return nullptr; }
    MCommand* makePriorityCommand(MEvent*, MDataNode*, int32) override { return nullptr; }
    MCommand* makeVerticalCommand(MEvent*, MDataNode*, int32) override { return nullptr; }
    MCommand* makeMoveInsideCommand(MEvent*, MDataNode*, double, int32, int32) override { return nullptr; }
    MCommand* makeSizeCommand(MEvent*, MDataNode*, double, bool) override { return nullptr; }
    MCommand* makeColorCommand(MEvent*, MDataNode*, int32, bool) override { return nullptr; }
};

// An edit context as far as the interface asks: a context whose class chain names one.
class FakeEditContext : public MContext {
public:
    FOBJECT_TYPE(MEditContext, MContext)
    using MContext::MContext;
};

// With a collecting target the setter only builds a command and adds it to the target's macro; the
// event changes when that macro runs. An execute-only target brings back the direct path, even
// with a factory registered.
TEST(MEventObjectTest, aCollectingTargetTakesTheChangeAsACommand) {
    EventObjectRef event;
    auto* node = new MListNode(u"Old");
    event->setDataNode(node);
    node->release();
    IEventObject* part = event->getEventObject();
    auto* target = new MCommandTarget;
    FUnknown* targetPointer = static_cast<FObject*>(target);
    FakeEditContext context(event.event, node);
    FUnknown* edit = static_cast<FObject*>(&context);

    // Without a factory nothing can be collected, and nothing changes.
    EXPECT_EQ(part->setName(edit, u"New", targetPointer), kResultFailed);
    // No factory is registered yet, but the answer is kInvalidArgument and not kResultFailed, so
    // the missing context is noticed first.
    EXPECT_EQ(part->setName(nullptr, u"New", targetPointer), kInvalidArgument);

    RenameFactory factory;
    // The registration is global and points at a local object, so it has to be reset before this
    // test ends.
    setEventCommandFactory(&factory);
    EXPECT_EQ(part->setName(edit, u"New", targetPointer), kResultOk);
    EXPECT_EQ(std::u16string(part->getName()), u"Old");
    ASSERT_NE(target->getMacro(false), nullptr);
    // Runs the collected rename, whose stored function calls setName on the event; only now does
    // "Old" become "New".
    MCommand::execute(target->getMacro(false));
    EXPECT_EQ(std::u16string(part->getName()), u"New");
    // A factory without the command fails the change.
    EXPECT_EQ(part->setMuted(edit, true, targetPointer), kResultFailed);
    EXPECT_FALSE(part->isMuted());

    // An execute-only target takes the direct path.
    target->setMode(MCommandTarget::kExecuteOnly);
    // The null context that was refused while collecting is accepted here, since the target
    // receives no command in this mode.
    EXPECT_EQ(part->setName(nullptr, u"Direct", targetPointer), kResultOk);
    EXPECT_EQ(std::u16string(part->getName()), u"Direct");
    setEventCommandFactory(nullptr);
    target->release();
}

// Counts what its events report of themselves.
class EventObjectCountingNode : public MListNode {
public:
    using MListNode::MListNode;
    // Counts only reports about the event itself, not about its content, and passes both kinds on
    // so that the node behaves as usual.
    void eventChanged(MEvent* event, bool contentChanged) override {
        if (!contentChanged) ++changed;
        MListNode::eventChanged(event, contentChanged);
    }
    int32 changed = 0;
};

TEST(MEventObjectTest, selectionMarksTheHoldingNodeAndTheParentEventIsItsUser) {
    EventObjectRef container;
    auto* node = new EventObjectCountingNode(u"Content");
    container->setDataNode(node);
    // The parent event is found through the users of the node that holds the child, so the
    // container must be registered here as well as given the node.
    node->addUser(container.event);
    auto* child = new AttributeTestEvent;
    MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
    ASSERT_TRUE(accessor->insert(child));
    accessor->release();
    // Drops any reports caused by the insert, leaving selection as the only thing counted from
    // here on.
    node->changed = 0;

    IEventObject* part = child->getEventObject();
    EXPECT_EQ(part->setSelected(nullptr, true), kResultOk);
    EXPECT_TRUE(part->isSelected());
    EXPECT_EQ(node->changed, 1);
    // The same selection again changes nothing and tells nobody.
    EXPECT_EQ(part->setSelected(nullptr, true), kResultOk);
    EXPECT_EQ(node->changed, 1);
    EXPECT_EQ(part->setSelected(nullptr, false), kResultOk);
    EXPECT_FALSE(part->isSelected());
    EXPECT_EQ(node->changed, 2);

    IEventObject* parent = part->getParentEvent();
    EXPECT_EQ(parent, container->getEventObject());
    // The parent comes back with a reference that the caller must release. A failed EXPECT does
    // not stop the test, hence the null guard.
    if (parent) parent->release();
    // The container itself lies in no node, so it has no parent.
    EXPECT_EQ(container->getEventObject()->getParentEvent(), nullptr);

    IEventIterator* children = container->getEventObject()->newChildAccessor();
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->count(), 1);
    children->release();
    // The child has no data node, and so no children to walk: the answer is null, not an empty
    // iterator.
    EXPECT_EQ(part->newChildAccessor(), nullptr);

    // Undoes the setup in reverse. The test kept its own reference on the node, so the node
    // outlives both detaching steps.
    node->removeUser(container.event);
    container->setDataNode(nullptr);
    node->release();
}

// Selecting a member of a virtual group selects its group, found through the holding node's
// root; an event outside every group leaves the group alone.
TEST(MEventObjectTest, selectingAVirtualGroupMemberSelectsItsGroup) {
    auto* root = new MRoot;
    auto* list = new MListNode(u"Tracks");
    root->setDataNode(list);
    auto* member = new AttributeTestEvent;
    auto* outsider = new AttributeTestEvent;
    ASSERT_TRUE(list->addEvent(member));
    ASSERT_TRUE(list->addEvent(outsider));
    MVirtualGroupEvent* group = root->newVirtualGroup(u"Group");
    ASSERT_TRUE(group->getGroup()->addEvent(member));
    // The group is looked up through this link from list to root; without it the member's
    // selection could not reach the group.
    ASSERT_EQ(list->getRoot(), root);

    // The outsider goes first, while nothing is selected yet, so a selected group could only come
    // from this call.
    EXPECT_EQ(outsider->getEventObject()->setSelected(nullptr, true), kResultOk);
    EXPECT_FALSE(group->isSelected());
    EXPECT_EQ(member->getEventObject()->setSelected(nullptr, true), kResultOk);
    EXPECT_TRUE(member->isSelected());
    EXPECT_TRUE(group->isSelected());
    // Deselecting travels the same way: the member takes its group's selection back with it.
    EXPECT_EQ(member->getEventObject()->setSelected(nullptr, false), kResultOk);
    EXPECT_FALSE(group->isSelected());

    // The group leaves the root before its last reference here is dropped, and the list is
    // detached before the root goes.
    root->removeVirtualGroup(group);
    group->release();
    root->setDataNode(nullptr);
    list->release();
    root->release();
}

// Most kinds here are turned on by a flag, but 4 and 6 are true with no flags and turned off by
// one: kSizeLock for 4, kStateSixOff or kFullEditLock for 6. Kind 9 stays false even with all bits
// set.
TEST(MEventObjectTest, statesFollowTheFlagsAndKindsTheEventAnswers) {
    EventObjectRef event;
    IEventObject* part = event->getEventObject();
    struct Case {
        uint32 flags;
        int32 kind;
        bool answer;
    } cases[] = {
        {0, 0, false},
        {MEvent::kSizeLock, 0, true},
        {MEvent::kPositionLock, 1, true},
        {MEvent::kSizeLock, 2, true},
        {MEvent::kSizeLock, 4, false},
        {0, 4, true},
        {MEvent::kFullEditLock, 5, false},
        {0, 6, true},
        {MEvent::kStateSixOff, 6, false},
        {MEvent::kFullEditLock, 6, false},
        {MEvent::kNotSizable, 7, false},
        {MEvent::kRecording, 8, true},
        {0, 3, false},
        {~0u, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " kind " << c.kind);
        // Replaces the earlier flags instead of adding to them: kind 4 is false under kSizeLock
        // and true in the next case, where the flags are 0.
        event->setFlags(c.flags);
        EXPECT_EQ(part->getState(c.kind), c.answer);
    }
    // A plain event answers to neither spelling of the name, and a null name is a valid question
    // with the answer false.
    EXPECT_FALSE(part->isKind("track"));
    EXPECT_FALSE(part->isKind("TRACK"));
    EXPECT_FALSE(part->isKind(nullptr));
}

} // namespace
