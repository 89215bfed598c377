// Virtual groups as editors meet them: the member accessor with and without a filter, selection in
// both directions, the copies of a group event, the member list in the binary form (forged counts,
// records that are no events, members listed twice) and groups taken out of the project freeing
// their members for another group.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "tests/model/edit/commands/mreplacetesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool vgroupFlagged(const MEvent* event) {
    return (event->getFlags() & MEvent::kVirtualGroupMember) != 0;
}

// Accepts events that start at or after a time.
class VGroupStartsFrom : public MEventFilter {
public:
    explicit VGroupStartsFrom(double from) : from(from) {}
    bool accepts(MEvent* event) override { return event->getStart() >= from; }
    double from;
};

std::vector<MEvent*> vgroupWalk(MAccessor& accessor, bool backwards) {
    std::vector<MEvent*> seen;
    backwards ? accessor.last() : accessor.first();
    while (MEvent* event = backwards ? accessor.prev() : accessor.next()) seen.push_back(event);
    return seen;
}

// Writes the binary form of a group event whose member list is forged: any count, any records.
class ForgedVirtualGroupEvent : public MVirtualGroupEvent {
public:
    ForgedVirtualGroupEvent(int32 count, std::vector<CmObject*> records) : count(count), records(records) {}
    const MetaClass* getMetaClass() const override { return &MVirtualGroupEvent::metaClass; }
    bool save(CmArchive& archive) override {
        if (!getGroup()->MDataNode::save(archive)) return false;
        FStream* stream = archive.getStream();
        stream->writeInt16(int16(CmContainer::kOwning));
        stream->writeInt32(count);
        for (CmObject* record : records)
            if (!archive.writeObject(record, true)) return false;
        return true;
    }
    int32 count;
    std::vector<CmObject*> records;
};

// Writes a group event in the earlier binary form, the plain event's fields.
class EarlierFormGroupEvent : public MVirtualGroupEvent {
public:
    const MetaClass* getMetaClass() const override { return &MVirtualGroupEvent::metaClass; }
    bool save(CmArchive& archive) override { return MEvent::save(archive); }
};

void vgroupSave(FMemoryStream& stream, CmObject* object) {
    CmBinaryArchive writer(&stream, true);
    ASSERT_TRUE(writer.writeObject(object, true));
}

MVirtualGroupEvent* vgroupLoad(FMemoryStream& stream) {
    stream.seek(0, FStream::kSeekSet);
    CmBinaryArchive reader(&stream, false);
    return castToMVirtualGroupEvent(castToMEvent(reader.readObject("MVirtualGroupEvent", true)));
}

std::vector<double> vgroupStarts(MVirtualGroupEvent* group) {
    std::vector<double> starts;
    MDataNode* node = group->getDataNode();
    for (int32 i = 0; i < node->getEventCount(); i++) starts.push_back(node->getEventAt(i)->getStart());
    return starts;
}

} // namespace

TEST(VirtualGroupAccessor, walksCountsIndexesAndRemovesTheAcceptedMembersOnly) {
    replacetest::ReplaceModel model(2);
    MEvent* a = model.add(0, 1.0, 1.0);
    MEvent* b = model.add(1, 2.0, 1.0);
    MEvent* c = model.add(0, 3.0, 1.0);
    MEvent* outsider = model.add(1, 4.0, 1.0);
    MVirtualGroupEvent* group = model.group({a, b, c});
    VGroupStartsFrom late(2.0);

    struct Case {
        const char* what;
        MEventFilter* filter;
        std::vector<MEvent*> forwards;
        int32 count;
        int32 indexOfC;
        MEvent* atOne;
    };
    const Case cases[] = {
        {"no filter", nullptr, {a, b, c}, 3, 2, b},
        {"members from 2 s", &late, {b, c}, 2, 1, c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MAccessor* accessor = group->newAccessor(MAccessor::kUnlocked);
        ASSERT_NE(accessor, nullptr);
        EXPECT_TRUE(accessor->isTypeOf("MVNodeAccessor"));
        accessor->setFilter(k.filter);
        EXPECT_EQ(vgroupWalk(*accessor, false), k.forwards);
        std::vector<MEvent*> backwards(k.forwards.rbegin(), k.forwards.rend());
        EXPECT_EQ(vgroupWalk(*accessor, true), backwards);
        EXPECT_EQ(accessor->count(), k.count);
        EXPECT_EQ(accessor->indexOf(c), k.indexOfC);
        EXPECT_EQ(accessor->indexOf(outsider), -1);
        EXPECT_EQ(accessor->at(1), k.atOne);
        EXPECT_EQ(accessor->at(k.count), nullptr);
        EXPECT_TRUE(accessor->contains(c));
        EXPECT_FALSE(accessor->contains(outsider));
        accessor->setCurrent(c);
        EXPECT_EQ(accessor->current(), c);
        auto* copy = static_cast<MAccessor*>(accessor->clone());
        EXPECT_EQ(copy->current(), c);
        EXPECT_EQ(copy->count(), k.count);
        copy->release();
        accessor->release();
    }

    // Removing through a filtered accessor lets the accepted members go, flags cleared.
    MAccessor* accessor = group->newAccessor(MAccessor::kUnlocked);
    accessor->setFilter(&late);
    accessor->setCurrent(b);
    EXPECT_TRUE(accessor->removeCurrent());
    EXPECT_EQ(accessor->current(), c);
    EXPECT_FALSE(vgroupFlagged(b));
    EXPECT_FALSE(accessor->remove(b));
    EXPECT_TRUE(accessor->removeAll());
    EXPECT_FALSE(vgroupFlagged(c));
    EXPECT_TRUE(vgroupFlagged(a));
    accessor->setFilter(nullptr);
    EXPECT_EQ(accessor->count(), 1);
    // Adding refuses a member of a group and takes a free event in.
    EXPECT_FALSE(accessor->insert(a));
    EXPECT_TRUE(accessor->insert(b));
    EXPECT_TRUE(vgroupFlagged(b));
    EXPECT_EQ(vgroupWalk(*accessor, false), (std::vector<MEvent*>{a, b}));
    accessor->release();
}

TEST(VirtualGroupSelection, runsBothWaysAndStopsAfterOnePass) {
    enum Through { kGroupPlain, kGroupInterface, kMemberInterface };
    struct Case {
        const char* what;
        Through through;
        bool on;
    };
    const Case cases[] = {
        {"the group selected plainly", kGroupPlain, true},
        {"the group selected through its interface", kGroupInterface, true},
        {"a member selected through its interface", kMemberInterface, true},
        {"a member deselected through its interface", kMemberInterface, false},
        {"the group deselected through its interface", kGroupInterface, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replacetest::ReplaceModel model(2);
        MEvent* a = model.add(0, 1.0, 1.0);
        MEvent* b = model.add(1, 2.0, 1.0);
        MEvent* loner = model.add(1, 5.0, 1.0);
        MVirtualGroupEvent* group = model.group({a, b});
        if (!c.on) {
            for (MEvent* event : {static_cast<MEvent*>(group), a, b}) event->setSelected(true);
        }
        switch (c.through) {
        case kGroupPlain:
            group->setSelected(c.on);
            break;
        case kGroupInterface:
            EXPECT_EQ(group->getEventObject()->setSelected(nullptr, c.on), kResultOk);
            break;
        case kMemberInterface:
            EXPECT_EQ(a->getEventObject()->setSelected(nullptr, c.on), kResultOk);
            break;
        }
        for (MEvent* event : {static_cast<MEvent*>(group), a, b}) EXPECT_EQ(event->isSelected(), c.on);
        EXPECT_FALSE(loner->isSelected());
        // Members stay members.
        EXPECT_TRUE(vgroupFlagged(a));
        EXPECT_TRUE(vgroupFlagged(b));
    }
}

TEST(VirtualGroupEventCopies, modesGiveANewGroupOrShareThisOne) {
    replacetest::ReplaceModel model(1);
    MEvent* a = model.add(0, 1.0, 1.0);
    MVirtualGroupEvent* group = model.group({a});
    group->setAttributeInt(eventAttributeId("Test"), 7);
    struct Case {
        int32 mode;
        bool sharesGroup;
        int32 members;
    };
    const Case cases[] = {{0, true, 1}, {1, false, 0}, {2, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MEvent* copy = group->duplicate(c.mode);
        MVirtualGroupEvent* copied = castToMVirtualGroupEvent(copy);
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->getGroup() == group->getGroup(), c.sharesGroup);
        EXPECT_EQ(copied->getDataNode()->getEventCount(), c.members);
        EXPECT_EQ(String(copied->getGroup()->getName()), String(u"Mates"));
        EXPECT_NE(copied->findAttribute(eventAttributeId("Test")), nullptr);
        EXPECT_EQ(copied->getGroup()->getPrimaryUser() == copied, !c.sharesGroup);
        copy->release();
    }
    EXPECT_EQ(group->duplicate(3), nullptr);
    EXPECT_TRUE(vgroupFlagged(a));

    // Group events among other entries get mode-2 copies; the rest is passed over.
    CmLinkedList source;
    source.setOwnership(CmContainer::kSharing);
    source.add(group);
    source.add(a);
    CmLinkedList destination;
    destination.setOwnership(CmContainer::kOwning);
    EXPECT_EQ(collectVirtualGroupCopies(destination, source), 1);
    ASSERT_EQ(destination.count(), 1);
    auto* collected = castToMVirtualGroupEvent(castToMEvent(destination.at(0)));
    ASSERT_NE(collected, nullptr);
    EXPECT_NE(collected, group);
    EXPECT_EQ(collected->getGroup(), group->getGroup());
}

TEST(VirtualGroupBinaryForm, theMemberListRoundTripsAndForgedListsLoadOnlyRealMembers) {
    replacetest::ReplaceModel model(1);
    MEvent* a = model.add(0, 1.0, 1.0);
    MEvent* b = model.add(0, 2.0, 1.0);
    MVirtualGroupEvent* group = model.group({a, b});
    auto* stranger = new MListNode(u"not an event");

    struct Case {
        const char* what;
        int32 count;
        std::vector<CmObject*> records;
        bool loads;
        std::vector<double> starts;
    };
    const Case cases[] = {
        {"as written", -1, {}, true, {1.0, 2.0}},
        {"a member listed twice joins once", 3, {a, b, a}, true, {1.0, 2.0}},
        {"a count beyond the stream", 0x7fffffff, {a}, false, {}},
        {"a negative count", -5, {}, false, {}},
        {"a record that is no event", 2, {a, stranger}, false, {1.0}},
        {"fewer records than counted", 3, {a, b}, false, {1.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream stream;
        if (c.count == -1) {
            vgroupSave(stream, group);
        } else {
            auto* forged = new ForgedVirtualGroupEvent(c.count, c.records);
            forged->getGroup()->setName(u"Mates");
            vgroupSave(stream, forged);
            forged->release();
        }
        MVirtualGroupEvent* loaded = vgroupLoad(stream);
        ASSERT_EQ(loaded != nullptr, c.loads);
        if (!loaded) continue;
        EXPECT_EQ(String(loaded->getGroup()->getName()), String(u"Mates"));
        EXPECT_EQ(vgroupStarts(loaded), c.starts);
        MDataNode* node = loaded->getDataNode();
        for (int32 i = 0; i < node->getEventCount(); i++) {
            EXPECT_TRUE(vgroupFlagged(node->getEventAt(i)));
            EXPECT_NE(node->getEventAt(i), a);
        }
        // The group event's own extent is never stored.
        EXPECT_EQ(loaded->getStart(), 0.0);
        EXPECT_EQ(loaded->getLength(), 0.0);
        loaded->release();
    }
    stranger->release();
    EXPECT_TRUE(vgroupFlagged(a));
}

// A group taken out of the project, by dissolving it or by undoing its making, frees its members
// for another group; one destroyed without being taken out leaves the flags as they are.
TEST(VirtualGroupMembership, groupsTakenOutOfTheProjectFreeTheirMembers) {
    enum Path { kDissolved, kMadeAndUndone };
    struct Case {
        const char* what;
        Path path;
    };
    const Case cases[] = {{"dissolved", kDissolved}, {"made and undone", kMadeAndUndone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replacetest::ReplaceModel model(2);
        MEvent* a = model.add(0, 1.0, 1.0);
        MEvent* b = model.add(1, 1.0, 1.0);
        if (c.path == kDissolved) {
            model.group({a, b});
            auto* remove = new MVGroupRemoveCommand(model.root, a);
            ASSERT_TRUE(MCommand::perform(remove, u"Ungroup", model.root));
            remove->release();
        } else {
            auto* create = new MVGroupCreateCommand(model.root);
            create->addMember(a);
            create->addMember(b);
            ASSERT_TRUE(MCommand::perform(create, u"Group", model.root));
            create->release();
            ASSERT_TRUE(model.history()->undo());
        }
        EXPECT_FALSE(vgroupFlagged(a));
        EXPECT_FALSE(vgroupFlagged(b));
        auto* other = new MVirtualGroupEvent(u"Other");
        EXPECT_TRUE(other->getGroup()->addEvent(a));
        EXPECT_TRUE(other->getGroup()->addEvent(b));
        // Destroyed while it still marks them: the flags stay.
        other->release();
        EXPECT_TRUE(vgroupFlagged(a));
        EXPECT_TRUE(vgroupFlagged(b));
        a->setFlag(MEvent::kVirtualGroupMember, false);
        b->setFlag(MEvent::kVirtualGroupMember, false);
    }
}

// A group record that cannot be read (an earlier form, a forged member count) is passed over by a
// group event's list of virtual groups: the project around it still loads.
TEST(VirtualGroupBinaryForm, anUnreadableGroupRecordLeavesTheProjectReadable) {
    struct Case {
        const char* what;
        MVirtualGroupEvent* group;
    };
    const Case cases[] = {
        {"the earlier form", new EarlierFormGroupEvent},
        {"a count beyond the stream", new ForgedVirtualGroupEvent(0x7fffffff, {})},
        {"a negative count", new ForgedVirtualGroupEvent(-1, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* holder = new MGroupEvent(u"Tracks");
        holder->setVertical(3);
        ASSERT_TRUE(holder->addVirtualGroup(c.group));
        FMemoryStream stream;
        vgroupSave(stream, holder);
        holder->release();
        stream.seek(0, FStream::kSeekSet);
        CmBinaryArchive reader(&stream, false);
        CmObject* loaded = reader.readObject("MGroupEvent", true);
        ASSERT_NE(loaded, nullptr);
        auto* group = static_cast<MGroupEvent*>(loaded);
        EXPECT_EQ(group->getVertical(), 3);
        EXPECT_EQ(group->getVirtualGroups().count(), 0);
        loaded->release();
    }
}
