// Track and virtual-group commands: undo and redo to exactly the stored model, positions kept
// across a removal, activation and channel settings only in the active project, unique names on
// the first execution only, edits that cannot be made reported as such with the track left where
// it is and owned by whoever holds it, and groups that come back as the same object.
#include "sequencer/model/edit/commands/mtrackcommands.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/model/edit/commands/mreplacetesting.h"
#include "tests/model/project/fakemixerchannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using replacetest::treeBytes;

MRoot* trackCommandsActiveRoot = nullptr;

std::u16string trackCommandsNameOf(MEvent* event) {
    const char16* name = event->getName();
    return name ? name : u"";
}
bool isTheActiveRoot(MRoot* root) {
    return root == trackCommandsActiveRoot;
}

// A track that counts how often it was connected (+1) and disconnected (-1); the connection
// itself is left alone (no studio in these tests).
class LiveTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(LiveTrack, MTrackEvent)
    LiveTrack() = default;
    LiveTrack(const LiveTrack& other) : MTrackEvent(other) {}
    CmObject* clone() const override { return new LiveTrack(*this); }
    bool activate() override { return ++live, true; }
    bool deactivate() override { return --live, true; }
    int live = 0;
};

// Another track class, for the unique names.
class CommandsOtherTrack : public LiveTrack {
public:
    CMOBJECT_CLASS(CommandsOtherTrack, LiveTrack)
    CommandsOtherTrack() = default;
    CmObject* clone() const override { return new CommandsOtherTrack(*this); }
};

CMOBJECT_REGISTER(LiveTrack, MTrackEvent, 0)
CMOBJECT_REGISTER(CommandsOtherTrack, LiveTrack, 0)

// A track list whose write accessor can be withheld.
class ClosableTrackList : public MTrackList {
public:
    explicit ClosableTrackList(const char16* name) : MTrackList(name) {}
    MAccessor* newAccessor(int32 mode) override {
        return closed && mode == MDataNode::kWrite ? nullptr : MTrackList::newAccessor(mode);
    }
    bool closed = false;
};

// A project whose track list holds named tracks, each driving a mixer channel of its own.
struct TrackModel {
    explicit TrackModel(int count, bool active = false) {
        root->setUpdatesSuspended(false);
        root->setDataNode(list);
        list->release();
        if (active) trackCommandsActiveRoot = root;
        setActiveProjectQuery(isTheActiveRoot);
        for (int i = 0; i < count; i++) {
            std::u16string name = u"Track " + std::u16string(1, char16_t(u'A' + i));
            LiveTrack* track = make(name.c_str());
            EXPECT_TRUE(list->addEvent(track));
            if (active) track->activate();
        }
        // Undoing a removal numbers the tracks: the project starts numbered.
        root->renumberTracks();
    }
    ~TrackModel() {
        // A posted message keeps its track alive: none may reach a track after its channel went.
        for (MTrackEvent* track : made) FMessenger::instance()->cancelMessages(track);
        root->getActionProcessor()->clear();
        for (LiveTrack* track : loose) track->release();
        root->release();
        for (fakemixer::FakeChannel* channel : channels) channel->release();
        setActiveProjectQuery(nullptr);
        trackCommandsActiveRoot = nullptr;
    }

    // A new named track (with a content node) and a kind-1 connection to a channel of its own, volume =
    // channel count.
    template <class Track = LiveTrack> Track* make(const char16* name) {
        auto* channel = new fakemixer::FakeChannel("Channel");
        channel->volume = int32(channels.size()) + 1;
        channels.push_back(channel);
        auto* connection = new MTrack(root, PDeviceConnection("Mixer", int32(channels.size())));
        connection->setConnectedObject(channel);
        auto* track = new Track;
        made.push_back(track);
        track->setTrack(connection);
        // The name lives in the track's content node.
        auto* content = new MListNode(name);
        track->setDataNode(content);
        content->release();
        return track;
    }
    // A track outside the list, released by the model (the command gets one more reference).
    LiveTrack* spare(const char16* name) {
        LiveTrack* track = make(name);
        loose.push_back(track);
        return track;
    }

    LiveTrack* at(int32 index) const { return static_cast<LiveTrack*>(list->getEventAt(index)); }
    // The track's place in the list, -1 when it is not there.
    int32 indexOf(MEvent* track) const {
        for (int32 i = 0; i < list->getEventCount(); i++)
            if (list->getEventAt(i) == track) return i;
        return -1;
    }
    fakemixer::FakeChannel* channelOf(MTrackEvent* track) const {
        return static_cast<fakemixer::FakeChannel*>(track->getTrack()->getConnectedObject());
    }
    std::vector<std::u16string> names() const {
        std::vector<std::u16string> result;
        for (int32 i = 0; i < list->getEventCount(); i++) result.push_back(trackCommandsNameOf(at(i)));
        return result;
    }
    // The stored model: the track list's attribute tree (every track with its connection), each
    // track's flags word, and whether the project's content node waits for a list update.
    std::string form() const {
        std::string text = treeBytes(list, false);
        for (int32 i = 0; i < list->getEventCount(); i++) text += "#" + std::to_string(at(i)->getFlags());
        return text;
    }
    bool perform(MCommand* command) {
        const bool done = MCommand::perform(command, u"Edit", root);
        command->release();
        return done;
    }
    GActionProcessor* history() const { return root->getActionProcessor(); }

    MRoot* root = new MRoot;
    ClosableTrackList* list = new ClosableTrackList(u"Tracks");
    std::vector<fakemixer::FakeChannel*> channels;
    std::vector<LiveTrack*> loose;
    std::vector<MTrackEvent*> made;
};

} // namespace

TEST(TrackCommands, insertAndRemoveUndoAndRedoToTheStoredModel) {
    struct Case {
        const char* edit;
        bool insert;
        int count;      // tracks in the list before
        int32 index;    // insert: where; remove: which
        int32 position; // insert: where the new track ends up
        bool active;
    };
    const Case cases[] = {
        {"insert at the top", true, 3, 0, 0, false},
        {"insert before the last", true, 3, 2, 2, true},
        {"insert past the end appends", true, 3, 7, 3, false},
        {"insert at a negative index appends", true, 2, -1, 2, true},
        {"insert into an empty list", true, 0, 0, 0, true},
        {"remove the fourth of five", false, 5, 3, -1, true},
        {"remove the only track", false, 1, 0, -1, false},
        {"remove the first", false, 3, 0, -1, true},
    };
    for (const Case& c : cases) {
        TrackModel model(c.count, c.active);
        LiveTrack* track = c.insert ? model.spare(u"New") : model.at(c.index);
        const std::string before = model.form();
        const int liveBefore = track->live;
        MCommand* command = c.insert
                                ? static_cast<MCommand*>(new MInsertTrackCommand(track, model.list, c.index))
                                : new MRemoveTrackCommand(track, model.list);
        if (c.insert) track->addRef(); // the command takes over one reference
        ASSERT_TRUE(model.perform(command)) << c.edit;
        const std::string after = model.form();
        EXPECT_NE(after, before) << c.edit;
        const int32 placed = model.indexOf(track);
        EXPECT_EQ(placed, c.insert ? c.position : -1) << c.edit;
        const int liveIn = c.insert ? liveBefore + (c.active ? 1 : 0) : liveBefore;
        const int liveOut = c.insert ? liveBefore : liveBefore - (c.active ? 1 : 0);
        EXPECT_EQ(track->live, c.insert ? liveIn : liveOut) << c.edit;
        for (int round = 0; round < 2; round++) {
            ASSERT_TRUE(model.history()->undo()) << c.edit;
            EXPECT_EQ(model.form(), before) << c.edit << " undo " << round;
            EXPECT_EQ(model.indexOf(track), c.insert ? -1 : c.index) << c.edit;
            EXPECT_EQ(track->live, liveBefore) << c.edit;
            ASSERT_TRUE(model.history()->redo()) << c.edit;
            EXPECT_EQ(model.form(), after) << c.edit << " redo " << round;
            EXPECT_EQ(model.indexOf(track), placed) << c.edit;
        }
        EXPECT_EQ(track->live, c.insert ? liveIn : liveOut) << c.edit;
    }
}

TEST(TrackCommands, aRemovedTrackGoesBackBeforeTheTrackThatTookItsPlaceOrAtTheEnd) {
    struct Case {
        const char* path;
        int removedMeanwhile; // tracks removed from the top after the command
        int32 expected;       // the track's index after the undo
    };
    const Case cases[] = {
        {"list unchanged", 0, 3},
        {"list now shorter than four", 2, 2},
    };
    for (const Case& c : cases) {
        TrackModel model(5);
        LiveTrack* track = model.at(3);
        LiveTrack* follower = model.at(4);
        auto* command = new MRemoveTrackCommand(track, model.list);
        ASSERT_TRUE(MCommand::execute(command)) << c.path;
        EXPECT_EQ(command->getIndex(), 3) << c.path;
        for (int i = 0; i < c.removedMeanwhile; i++) {
            MEvent* gone = model.at(0);
            ASSERT_TRUE(model.list->removeEvent(gone));
            std::erase(model.made, gone);
            gone->release();
        }
        ASSERT_TRUE(MCommand::unexecute(command)) << c.path;
        EXPECT_EQ(model.indexOf(track), c.expected) << c.path;
        if (c.removedMeanwhile == 0) {
            EXPECT_EQ(model.indexOf(follower), 4) << c.path;
        }
        command->release();
    }
}

TEST(TrackCommands, channelSettingsCrossARemovalOnlyInTheActiveProject) {
    struct Case {
        const char* edit;
        bool insert;
        bool active;
    };
    const Case cases[] = {
        {"remove, active", false, true},
        {"remove, not active", false, false},
        {"insert then undo and redo, active", true, true},
        {"insert then undo and redo, not active", true, false},
    };
    for (const Case& c : cases) {
        TrackModel model(3, c.active);
        LiveTrack* track = c.insert ? model.spare(u"New") : model.at(1);
        fakemixer::FakeChannel* channel = model.channelOf(track);
        channel->volume = 42;
        MCommand* command;
        if (c.insert) {
            track->addRef();
            command = new MInsertTrackCommand(track, model.list, 1);
            ASSERT_TRUE(model.perform(command)) << c.edit;
            ASSERT_TRUE(model.history()->undo()) << c.edit;
        } else {
            command = new MRemoveTrackCommand(track, model.list);
            ASSERT_TRUE(model.perform(command)) << c.edit;
        }
        // The channel is handed to another use while the track is out.
        channel->volume = 0;
        FMessenger::instance()->cancelMessages(track);
        ASSERT_TRUE(c.insert ? model.history()->redo() : model.history()->undo()) << c.edit;
        EXPECT_EQ(channel->volume, c.active ? 42 : 0) << c.edit;
        EXPECT_EQ(FMessenger::instance()->isMessagePending(track, MTrackEvent::kUpdateState), c.active)
            << c.edit;
        EXPECT_EQ(track->live, c.active ? 1 : 0) << c.edit;
        // Once more the same way: the insert takes the settings on every undo, the remove keeps
        // those of its first execution.
        channel->volume = 7;
        ASSERT_TRUE(c.insert ? model.history()->undo() : model.history()->redo()) << c.edit;
        channel->volume = 0;
        ASSERT_TRUE(c.insert ? model.history()->redo() : model.history()->undo()) << c.edit;
        EXPECT_EQ(channel->volume, c.active ? (c.insert ? 7 : 42) : 0) << c.edit;
        FMessenger::instance()->cancelMessages(track);
    }
}

TEST(TrackCommands, aUniqueNameIsGivenAtTheFirstExecutionOnly) {
    struct Case {
        const char* path;
        std::vector<std::u16string> sameClass;
        std::vector<std::u16string> otherClass;
        const char16* name;
        bool unique;
        const char16* expected;
    };
    const Case cases[] = {
        {"two of the class, the third number free", {u"Audio", u"Audio 02"}, {}, u"Audio", true, u"Audio 03"},
        {"the first free number is taken", {u"Audio 02"}, {}, u"Audio", true, u"Audio 03"},
        {"other classes do not count", {}, {u"Audio 01"}, u"Audio", true, u"Audio 01"},
        {"an empty name stays empty", {u"x"}, {}, u"", true, u""},
        {"without the flag the name stays", {u"Audio"}, {}, u"Audio", false, u"Audio"},
    };
    for (const Case& c : cases) {
        TrackModel model(0);
        for (const std::u16string& name : c.sameClass)
            ASSERT_TRUE(model.list->addEvent(model.make(name.c_str())));
        for (const std::u16string& name : c.otherClass)
            ASSERT_TRUE(model.list->addEvent(model.make<CommandsOtherTrack>(name.c_str())));
        LiveTrack* track = model.spare(c.name);
        track->addRef();
        auto* command = new MInsertTrackCommand(track, model.list, 0);
        command->setFlag(MInsertTrackCommand::UniqueTrackName, c.unique);
        command->addRef();
        ASSERT_TRUE(model.perform(command)) << c.path;
        EXPECT_EQ(trackCommandsNameOf(track), c.expected) << c.path;
        EXPECT_FALSE(command->hasFlag(MInsertTrackCommand::UniqueTrackName)) << c.path;
        command->release();
        // A redo keeps the name, even with another track of that name in the list meanwhile.
        ASSERT_TRUE(model.history()->undo()) << c.path;
        if (c.unique && *c.name) {
            ASSERT_TRUE(model.list->addEvent(model.make(c.expected)));
        }
        ASSERT_TRUE(model.history()->redo()) << c.path;
        EXPECT_EQ(trackCommandsNameOf(track), c.expected) << c.path;
    }
}

// Each edit below cannot be made. Written as "report success anyway", the command would then
// either own (and release) a track the list still holds or activate a track that is not in the
// list; the checks see both.
TEST(TrackCommands, anEditThatCannotBeMadeIsReportedAndLeavesTheTrackWithItsHolder) {
    enum Path {
        InsertClosed,
        InsertHeldElsewhere,
        UndoInsertClosed,
        UndoInsertGone,
        RemoveClosed,
        RemoveNotHeld,
        RemoveFromPlainList,
        UndoRemoveClosed
    };
    struct Case {
        const char* path;
        Path kind;
        bool commandHolds; // whether the command holds a reference of its own afterwards
    };
    const Case cases[] = {
        {"insert without accessor", InsertClosed, true},
        {"insert of a track another list holds", InsertHeldElsewhere, true},
        {"undo of an insert without accessor", UndoInsertClosed, false},
        {"undo of an insert whose track left the list", UndoInsertGone, false},
        {"remove without accessor", RemoveClosed, false},
        {"remove of a track the list does not hold", RemoveNotHeld, false},
        // Without a track-list accessor the track could not be put back at its place.
        {"remove from a list that is no track list", RemoveFromPlainList, false},
        {"undo of a remove without accessor", UndoRemoveClosed, true},
    };
    for (const Case& c : cases) {
        TrackModel model(2, true);
        auto* other = new MTrackList(u"Elsewhere");
        auto* plain = new MListNode(u"Plain");
        plain->setRoot(model.root);
        LiveTrack* track = model.spare(u"Probe");
        track->addRef(); // the probe's reference: it outlives every command
        const bool insert = c.kind <= UndoInsertGone;
        MCommand* command;
        if (insert) {
            track->addRef();
            command = new MInsertTrackCommand(track, model.list, 1);
        } else {
            MDataNode* holder = c.kind == RemoveFromPlainList ? static_cast<MDataNode*>(plain) : model.list;
            if (c.kind != RemoveNotHeld) {
                track->addRef();
                ASSERT_TRUE(holder->addEvent(track));
                track->activate();
            }
            command = new MRemoveTrackCommand(track, holder);
        }
        // The edit that succeeds first, where the failure lies in the undo.
        if (c.kind == UndoInsertClosed || c.kind == UndoInsertGone) {
            ASSERT_TRUE(MCommand::execute(command)) << c.path;
        }
        if (c.kind == UndoRemoveClosed) {
            ASSERT_TRUE(MCommand::execute(command)) << c.path;
        }
        if (c.kind == InsertHeldElsewhere) {
            track->addRef();
            ASSERT_TRUE(other->addEvent(track));
        }
        if (c.kind == UndoInsertGone) {
            ASSERT_TRUE(model.list->removeEvent(track));
            track->deactivate();
            track->addRef();
            ASSERT_TRUE(other->addEvent(track));
            track->release();
        }
        model.list->closed = c.kind == InsertClosed || c.kind == UndoInsertClosed || c.kind == RemoveClosed ||
                             c.kind == UndoRemoveClosed;
        const std::string before = model.form();
        const int live = track->live;
        const int32 count = track->getRefCount();
        const bool undo =
            c.kind == UndoInsertClosed || c.kind == UndoInsertGone || c.kind == UndoRemoveClosed;
        EXPECT_FALSE(undo ? MCommand::unexecute(command) : MCommand::execute(command)) << c.path;
        EXPECT_EQ(model.form(), before) << c.path;
        EXPECT_EQ(track->live, live) << c.path;
        EXPECT_EQ(track->getRefCount(), count) << c.path;
        const bool inList = model.indexOf(track) >= 0;
        const bool inOther = other->getEvents().isMember(track);
        const bool inPlain = plain->getEvents().isMember(track);
        EXPECT_EQ(inPlain, c.kind == RemoveFromPlainList) << c.path;
        // The command lets go of exactly the reference it holds.
        command->release();
        EXPECT_EQ(track->getRefCount(), count - (c.commandHolds ? 1 : 0)) << c.path;
        if (inList) {
            ASSERT_TRUE(model.list->removeEvent(track));
            track->release();
        }
        if (inOther) {
            ASSERT_TRUE(other->removeEvent(track));
            track->release();
        }
        if (inPlain) {
            ASSERT_TRUE(plain->removeEvent(track));
            track->release();
        }
        other->release();
        plain->setRoot(nullptr);
        plain->release();
        FMessenger::instance()->cancelMessages(track);
        EXPECT_EQ(track->getRefCount(), 2) << c.path; // the probe's and the model's
        track->release();
    }
}

TEST(TrackCommands, emptyCommandsRefuseAndEveryClassIsRegistered) {
    struct Case {
        const char8* name;
    };
    const Case cases[] = {
        {"MInsertTrackCommand"}, {"MRemoveTrackCommand"}, {"MVGroupCreateCommand"}, {"MVGroupRemoveCommand"}};
    for (const Case& c : cases) {
        const MetaClass* meta = ClassFactory::instance()->findByName(c.name);
        ASSERT_NE(meta, nullptr) << c.name;
        auto* command = castToMCommand(meta->createInstance(), c.name);
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_FALSE(command->doIt()) << c.name;
        EXPECT_FALSE(command->undoIt()) << c.name;
        CmObject* copy = command->clone();
        EXPECT_STREQ(copy->getClassName(), c.name);
        copy->release();
        command->release();
    }
    EXPECT_EQ(castToMInsertTrackCommand(nullptr), nullptr);
    auto* remove = new MRemoveTrackCommand(nullptr, nullptr);
    EXPECT_EQ(castToMInsertTrackCommand(remove->getInterface()), nullptr);
    EXPECT_EQ(castToMRemoveTrackCommand(remove->getInterface()), remove);
    EXPECT_EQ(castToMVGroupCreateCommand(remove->getInterface()), nullptr);
    remove->release();
}

// ---------------------------------------------------------------------------------------------
// Virtual groups

TEST(VirtualGroupCommands, makingAndDissolvingAGroupUndoAndRedoWithTheSameGroup) {
    struct Case {
        const char* edit;
        bool create;
    };
    const Case cases[] = {{"group three events", true}, {"dissolve the group of an event", false}};
    for (const Case& c : cases) {
        replacetest::ReplaceModel model(3);
        std::vector<MEvent*> events = {model.add(0, 1.0, 1.0), model.add(1, 2.0, 1.0),
                                       model.add(2, 3.0, 1.0)};
        MEvent* outsider = model.add(0, 5.0, 1.0);
        MVirtualGroupEvent* existing = c.create ? nullptr : model.group(events);
        const std::string before = model.form();
        MCommand* command;
        if (c.create) {
            auto* create = new MVGroupCreateCommand(model.root);
            for (MEvent* event : events) create->addMember(event);
            create->addMember(events[1]); // once only
            command = create;
        } else {
            command = new MVGroupRemoveCommand(model.root, events[2]);
        }
        command->addRef();
        ASSERT_TRUE(model.perform({command})) << c.edit;
        const std::string after = model.form();
        EXPECT_NE(after, before) << c.edit;
        MVirtualGroupEvent* group =
            c.create ? static_cast<MVGroupCreateCommand*>(command)->getGroup() : existing;
        ASSERT_NE(group, nullptr) << c.edit;
        for (int round = 0; round < 2; round++) {
            const bool grouped = c.create;
            EXPECT_EQ(model.groups().size(), grouped ? 1u : 0u) << c.edit;
            for (MEvent* event : events) {
                EXPECT_EQ(((event->getFlags() & MEvent::kVirtualGroupMember) != 0), grouped) << c.edit;
                EXPECT_TRUE(replacetest::ReplaceModel::member(group, event)) << c.edit;
            }
            EXPECT_FALSE(((outsider->getFlags() & MEvent::kVirtualGroupMember) != 0)) << c.edit;
            ASSERT_TRUE(model.history()->undo()) << c.edit;
            EXPECT_EQ(model.form(), before) << c.edit << " undo " << round;
            EXPECT_EQ(model.groups().size(), grouped ? 0u : 1u) << c.edit;
            if (!grouped) {
                EXPECT_EQ(model.groups()[0], group) << c.edit;
            }
            ASSERT_TRUE(model.history()->redo()) << c.edit;
            EXPECT_EQ(model.form(), after) << c.edit << " redo " << round;
            if (grouped) {
                EXPECT_EQ(model.groups()[0], group) << c.edit;
            }
        }
        command->release();
    }
}

TEST(VirtualGroupCommands, groupsBelongToTheProjectOrToTheCommandThatHoldsThem) {
    struct Case {
        const char* path;
        bool create;
        int undos;           // after one execution
        int32 countInside;   // the group's count while the command lives (beyond the probe)
        bool inProjectAfter; // after the command is gone
    };
    const Case cases[] = {
        {"made and kept", true, 0, 1, true},
        {"made and undone", true, 1, 1, false},
        {"dissolved", false, 0, 1, false},
        {"dissolved and undone", false, 1, 1, true},
    };
    for (const Case& c : cases) {
        replacetest::ReplaceModel model(2);
        MEvent* first = model.add(0, 1.0, 1.0);
        MEvent* second = model.add(1, 1.0, 1.0);
        MCommand* command;
        if (c.create) {
            auto* create = new MVGroupCreateCommand(model.root);
            create->addMember(first);
            create->addMember(second);
            command = create;
        } else {
            model.group({first, second});
            command = new MVGroupRemoveCommand(model.root, first);
        }
        ASSERT_TRUE(MCommand::execute(command)) << c.path;
        if (c.undos) {
            ASSERT_TRUE(MCommand::unexecute(command)) << c.path;
        }
        MVirtualGroupEvent* group = c.create ? static_cast<MVGroupCreateCommand*>(command)->getGroup()
                                             : static_cast<MVGroupRemoveCommand*>(command)->getGroup();
        ASSERT_NE(group, nullptr);
        group->addRef(); // the probe
        EXPECT_EQ(group->getRefCount(), c.countInside + 1) << c.path;
        command->release();
        EXPECT_EQ(model.groups().size(), c.inProjectAfter ? 1u : 0u) << c.path;
        EXPECT_EQ(group->getRefCount(), c.inProjectAfter ? 2 : 1) << c.path;
        group->release();
    }
}

TEST(VirtualGroupCommands, editsThatChangeNothingAreVoidOrRefused) {
    replacetest::ReplaceModel model(1);
    MEvent* loner = model.add(0, 1.0, 1.0);
    // No members: void, no history entry, no group.
    auto* empty = new MVGroupCreateCommand(model.root);
    // The action of a void command is dropped.
    MCommand::perform(empty, u"Group", model.root);
    EXPECT_EQ(empty->getState(), kActionVoid);
    EXPECT_EQ(empty->getGroup(), nullptr);
    empty->release();
    EXPECT_EQ(model.history()->getUndoAction(), nullptr);
    EXPECT_TRUE(model.groups().empty());
    // An event in no group: nothing to dissolve.
    auto* remove = new MVGroupRemoveCommand(model.root, loner);
    EXPECT_EQ(remove->getGroup(), nullptr);
    remove->addRef();
    EXPECT_FALSE(model.perform({remove}));
    EXPECT_EQ(model.history()->getUndoAction(), nullptr);
    // A group another edit already took out is not taken out twice, nor put back twice.
    MVirtualGroupEvent* group = model.group({loner});
    auto* first = new MVGroupRemoveCommand(model.root, loner);
    auto* second = new MVGroupRemoveCommand(model.root, loner);
    ASSERT_TRUE(MCommand::execute(first));
    EXPECT_FALSE(MCommand::execute(second));
    ASSERT_TRUE(MCommand::unexecute(first));
    EXPECT_FALSE(second->undoIt());
    EXPECT_EQ(model.groups().size(), 1u);
    EXPECT_EQ(model.groups()[0], group);
    second->release();
    first->release();
    remove->release();
}

// Members of another group are refused by a new group: with every member refused the edit is
// void and leaves no empty group in the project; otherwise the group holds the others.
TEST(VirtualGroupCommands, membersOfAnotherGroupStayThere) {
    struct Case {
        const char* members;
        bool withFree;
    };
    const Case cases[] = {
        {"all of another group", false},
        {"one of another group and one free", true},
    };
    for (const Case& c : cases) {
        replacetest::ReplaceModel model(1);
        MEvent* taken = model.add(0, 1.0, 1.0);
        MEvent* free = model.add(0, 3.0, 1.0);
        MVirtualGroupEvent* existing = model.group({taken});
        auto* create = new MVGroupCreateCommand(model.root);
        create->addMember(taken);
        if (c.withFree) create->addMember(free);
        // The history takes a reference of its own; this one is the test's.
        MCommand::perform(create, u"Group", model.root);
        EXPECT_TRUE(replacetest::ReplaceModel::member(existing, taken)) << c.members;
        std::vector<MVirtualGroupEvent*> groups = model.groups();
        if (!c.withFree) {
            EXPECT_EQ(create->getState(), kActionVoid) << c.members;
            EXPECT_EQ(create->getGroup(), nullptr) << c.members;
            EXPECT_EQ(model.history()->getUndoAction(), nullptr) << c.members;
            EXPECT_EQ(groups, std::vector<MVirtualGroupEvent*>{existing}) << c.members;
        } else {
            ASSERT_EQ(groups.size(), 2u) << c.members;
            EXPECT_EQ(groups[1], create->getGroup()) << c.members;
            EXPECT_EQ(groups[1]->getDataNode()->getEventCount(), 1) << c.members;
            EXPECT_TRUE(replacetest::ReplaceModel::member(groups[1], free)) << c.members;
        }
        create->release();
    }
}
