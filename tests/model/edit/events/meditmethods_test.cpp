// The edit methods of the event kinds that offer nothing of their own: every event answers the one
// default table, which leaves actions to others, finds no media to edit or copy on an event
// without any, and mutes an event undoably unless it carries the full edit lock.
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/events/meditmethods.h"
#include "sequencer/model/edit/events/mevent.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/model/edit/onetrackproject.h"

#include <gtest/gtest.h>

namespace {

class DefaultEditMethods : public testing::Test, protected OneTrackProject {
protected:
    DefaultEditMethods() {
        event = new AttributeTestEvent;
        event->setStart(1.0);
        event->setLength(1.0);
        trackNode->addEvent(event);
    }

    MEditMethods& methods() { return *event->getEditMethods(); }

    MEvent* event = nullptr;
};

TEST_F(DefaultEditMethods, everyEventOfAPlainKindAnswersTheDefaultTableWhichOffersNothing) {
    EXPECT_EQ(event->getEditMethods(), &MEditMethods::getDefault());
    EXPECT_EQ(methods().interpretAction(nullptr, nullptr, true), MEditMethods::kNotMine);
    EXPECT_FALSE(methods().acceptsDraggedEvents(track, nullptr, trackContext));
    // An event without media has none to edit or to copy.
    EXPECT_FALSE(methods().canEditMedia(event, 0, 0));
    MCommandBuilder builder(root);
    EXPECT_FALSE(methods().makeClipUnique(builder, trackContext, event));
    EXPECT_FALSE(methods().removeRange(builder, track, trackContext, 0.0, 10.0));
    EXPECT_TRUE(builder.isEmpty());
}

TEST_F(DefaultEditMethods, theMuteCommandMutesUndoablyButNotAnEventUnderTheFullEditLock) {
    event->setFlag(MEvent::kPositionLock | MEvent::kSizeLock, true);
    {
        MCommandBuilder builder(root);
        ASSERT_TRUE(methods().addMuteCommand(builder, trackContext, event, true));
        ASSERT_TRUE(builder.commit(u"Mute"));
    }
    EXPECT_TRUE(event->isMuted());
    EXPECT_EQ(entries(), 1);
    ASSERT_TRUE(history()->undo());
    EXPECT_FALSE(event->isMuted());

    // Bit 0x4000 alone refuses; the other edit restrictions do not.
    event->setFlag(MEvent::kFullEditLock, true);
    MCommandBuilder refused(root);
    EXPECT_FALSE(methods().addMuteCommand(refused, trackContext, event, true));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_FALSE(methods().addMuteCommand(refused, trackContext, nullptr, true));
}

} // namespace
