// The generic edit commands the event object interface makes for a collecting command target:
// each change waits in the target's macro, runs with it and is undone with it.
#include "sequencer/model/edit/commands/meventcommandfactory.h"

#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/model/edit/onetrackproject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the interface lets a caller change, read back at once.
struct FactoryEventValues {
    std::u16string name;
    bool muted = false;
    int32 priority = 0;
    int32 vertical = 0;
    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    int32 color = -1;
    // Kept apart from the colour number, so an event without a colour differs from one with a
    // colour whatever number was read.
    bool hasColor = false;

    // The comparison takes in every field and compares the doubles exactly. That holds here
    // because the values used, such as 1.5 and 6.0, have an exact binary form.
    bool operator==(const FactoryEventValues&) const = default;
};

FactoryEventValues factoryReadValues(AttributeTestEvent* part) {
    FactoryEventValues values;
    // A u16string can't be built from a null pointer, so a null name is read as an empty one.
    values.name = part->getName() ? part->getName() : u"";
    values.muted = part->isMuted();
    values.priority = part->getPriority();
    values.vertical = part->getVertical();
    values.start = part->getStart();
    values.length = part->getLength();
    values.offset = part->getOffset();
    values.hasColor = part->getColor(&values.color);
    return values;
}

// One event on the project's track, and an edit context for the track's content.
class EventCommandFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory is set through a free function and so outlives the fixture. TearDown sets it
        // back to null so that later tests don't inherit it.
        setEventCommandFactory(&MEventCommandFactory::shared());
        content = new MListNode(u"Old");
        part = new AttributeTestEvent;
        part->setDataNode(content);
        part->setStart(10.0);
        part->setLength(4.0);
        // TearDown releases the context and the content but not the event, which stays with the
        // track node from here on.
        project.trackNode->addEvent(part);
        context = new MEditContext(project.rootContext, project.track);
    }
    void TearDown() override {
        setEventCommandFactory(nullptr);
        context->release();
        content->release();
    }

    OneTrackProject project;
    MListNode* content = nullptr;
    AttributeTestEvent* part = nullptr;
    MEditContext* context = nullptr;
};

TEST_F(EventCommandFactoryTest, everyChangeForACollectingTargetWaitsForTheMacroAndUndoesWithIt) {
    ASSERT_EQ(context->getDataNode(), project.trackNode);
    IEventObject* object = part->getEventObject();
    FUnknown* edit = static_cast<FObject*>(context);
    auto* target = new MCommandTarget;
    FUnknown* collector = static_cast<FObject*>(target);
    // Serves twice: as proof that collecting changes nothing, and as the state the undo has to
    // reach.
    const FactoryEventValues before = factoryReadValues(part);

    // With a collecting target, kResultOk says that the change was accepted, not that the event
    // has it already.
    EXPECT_EQ(object->setName(edit, u"New", collector), kResultOk);
    EXPECT_EQ(object->setMuted(edit, true, collector), kResultOk);
    EXPECT_EQ(object->setPriority(edit, 5, collector), kResultOk);
    EXPECT_EQ(object->setVertical(edit, 3, collector), kResultOk);
    EXPECT_EQ(object->setLength(edit, 6.0, collector), kResultOk);
    EXPECT_EQ(object->setOffset(edit, 1.5, collector), kResultOk);
    EXPECT_EQ(object->setColor(edit, 0x00336699, collector), kResultOk);
    // Collected only: nothing has changed yet.
    EXPECT_EQ(factoryReadValues(part), before);

    MMacroCommand* macro = target->getMacro(false);
    ASSERT_NE(macro, nullptr);
    // Runs the macro directly, without a project history. The macro stays with the target, so the
    // test releases the target alone.
    ASSERT_TRUE(MCommand::execute(macro));
    // Starts from the old values, so the start of 10.0, which no setter touched, is checked to be
    // unchanged as well.
    FactoryEventValues after = before;
    after.name = u"New";
    after.muted = true;
    after.priority = 5;
    after.vertical = 3;
    after.length = 6.0;
    after.offset = 1.5;
    after.color = 0x00336699;
    after.hasColor = true;
    EXPECT_EQ(factoryReadValues(part), after);

    // One call has to take back all seven changes, including the step from no colour to a colour.
    ASSERT_TRUE(MCommand::unexecute(macro));
    EXPECT_EQ(factoryReadValues(part), before);
    target->release();
}

TEST_F(EventCommandFactoryTest, aMoveKeepsPriorityAndVerticalAndTheColourGoesDirectWithoutTarget) {
    IEventObject* object = part->getEventObject();
    FUnknown* edit = static_cast<FObject*>(context);
    // Written straight to the event, so no command is queued for them. Both values differ from
    // zero, so a move that wrote zeros would show.
    part->setVertical(2);
    part->setPriority(4);
    auto* target = new MCommandTarget;
    EXPECT_EQ(object->setStart(edit, 20.0, static_cast<FObject*>(target)), kResultOk);
    // The start stays at 10.0 while the move waits and becomes 20.0 when the macro runs.
    EXPECT_EQ(part->getStart(), 10.0);
    ASSERT_TRUE(MCommand::execute(target->getMacro(false)));
    EXPECT_EQ(part->getStart(), 20.0);
    EXPECT_EQ(part->getVertical(), 2);
    EXPECT_EQ(part->getPriority(), 4);
    target->release();

    // Without a target the colour command runs at once, outside any history.
    EXPECT_EQ(object->setColor(edit, 0x00112233, nullptr), kResultOk);
    int32 color = 0;
    // The result is checked as well as the number, because it tells whether the event has a colour
    // at all.
    ASSERT_TRUE(part->getColor(&color));
    EXPECT_EQ(color, 0x00112233);
}

} // namespace
