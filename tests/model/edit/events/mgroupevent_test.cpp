// Event lists (copies, both stored forms, forged counts) and group events (the track list they
// are made with, virtual groups and their member flag, track collection, length propagation, the
// binary form that keeps no virtual groups).
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/bytes.h"
#include "tests/support/storedtree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A track whose stored forms are those of the plain event: the tests need no track connection.
class GroupTestTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(GroupTestTrack, MTrackEvent)
    GroupTestTrack() = default;
    GroupTestTrack(const GroupTestTrack& other) : MTrackEvent(other) {}
    CmObject* clone() const override { return new GroupTestTrack(*this); }
    bool storeAttributes(FAttributes& a) override { return MEvent::storeAttributes(a); }
    bool restoreAttributes(FAttributes& a) override { return MEvent::restoreAttributes(a); }
    bool save(CmArchive& archive) override { return MEvent::save(archive); }
    bool load(CmArchive& archive) override { return MEvent::load(archive); }
};

CMOBJECT_REGISTER(GroupTestTrack, MTrackEvent, 0)

AttributeTestEvent* groupEventAt(double start) {
    auto* event = new AttributeTestEvent;
    event->start = start;
    return event;
}

std::vector<double> groupStartsOf(const CmIDLinkedList& list) {
    std::vector<double> starts;
    for (CmIDLink* link = list.getHead(); link; link = link->getNext())
        starts.push_back(static_cast<MEvent*>(link)->getStart());
    return starts;
}

// A list of three events at 3, 1 and 2 s (not sorted: the list keeps its own order).
MEventList* makeList() {
    auto* list = new MEventList;
    list->setOwnership(CmContainer::kOwning);
    for (double start : {3.0, 1.0, 2.0}) list->append(groupEventAt(start));
    return list;
}

void saveTo(FMemoryStream& stream, CmObject* object) {
    CmBinaryArchive writer(&stream, true);
    ASSERT_TRUE(writer.writeObject(object, true));
}

template <class T> T* loadFrom(FMemoryStream& stream, const char8* className) {
    stream.seek(0, FStream::kSeekSet);
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject(className, true);
    return static_cast<T*>(object);
}

// Writes an event list whose stored count is forged; the records that follow are real.
class ForgedEventList : public MEventList {
public:
    explicit ForgedEventList(int32 count) : forged(count) {}
    bool save(CmArchive& archive) override {
        archive.getStream()->writeInt32(forged);
        for (CmIDLink* link = getHead(); link; link = link->getNext()) archive.writeObject(link, true);
        return true;
    }
    int32 forged;
};

} // namespace

TEST(EventList, aCopyHoldsNewEventsInTheSameOrder) {
    MEventList* list = makeList();
    auto* copy = static_cast<MEventList*>(list->clone());
    EXPECT_EQ(copy->getOwnership(), CmContainer::kOwning);
    EXPECT_EQ(groupStartsOf(*copy), (std::vector<double>{3.0, 1.0, 2.0}));
    for (CmIDLink *a = list->getHead(), *b = copy->getHead(); a && b; a = a->getNext(), b = b->getNext())
        EXPECT_NE(a, b);
    list->release();
    // The copy's events outlive the source.
    EXPECT_EQ(groupStartsOf(*copy), (std::vector<double>{3.0, 1.0, 2.0}));
    copy->release();
}

TEST(EventList, bothStoredFormsKeepTheOrderAndTakeOnlyEvents) {
    MEventList* list = makeList();
    {
        // Attribute form, with an entry that is no event among the events.
        auto* stored = new FAttributes;
        ASSERT_TRUE(list->storeAttributes(*stored));
        auto* stranger = new MListNode(u"not an event");
        stored->addToObjectList("Events", stranger, false);
        FAttributes* tree = throughStoredForm(stored);
        stranger->release();
        MEventList restored;
        ASSERT_TRUE(restored.restoreAttributes(*tree));
        tree->release();
        EXPECT_EQ(groupStartsOf(restored), (std::vector<double>{3.0, 1.0, 2.0}));
    }
    {
        // Binary form: a new list has mode 0 and still gives back what it read.
        FMemoryStream stream;
        saveTo(stream, list);
        auto* loaded = loadFrom<MEventList>(stream, "MEventList");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(groupStartsOf(*loaded), (std::vector<double>{3.0, 1.0, 2.0}));
        loaded->release();
    }
    list->release();
}

// A list that read or copied its events (mode 0) releases, when it goes, only the events still in
// it: an event taken out carries the list's reference to whoever took it, in every form of
// filling and in both modes a caller may switch to afterwards.
TEST(EventList, anEventTakenOutKeepsTheReferenceTheListWasHanded) {
    struct Case {
        const char* filling;
        int32 modeAfterwards;
    };
    const Case cases[] = {
        {"binary", CmContainer::kNotOwning},     {"binary", CmContainer::kOwning},
        {"attributes", CmContainer::kNotOwning}, {"copy", CmContainer::kNotOwning},
        {"copy", CmContainer::kSharing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filling) + " mode " + std::to_string(c.modeAfterwards));
        MEventList* source = makeList();
        MEventList* list = nullptr;
        FMemoryStream stream;
        if (std::string(c.filling) == "binary") {
            saveTo(stream, source);
            list = loadFrom<MEventList>(stream, "MEventList");
        } else if (std::string(c.filling) == "attributes") {
            auto* stored = new FAttributes;
            ASSERT_TRUE(source->storeAttributes(*stored));
            FAttributes* tree = throughStoredForm(stored);
            list = new MEventList;
            EXPECT_TRUE(list->restoreAttributes(*tree));
            tree->release();
        } else {
            source->setOwnership(CmContainer::kNotOwning);
            list = static_cast<MEventList*>(source->clone());
            source->setOwnership(CmContainer::kOwning);
        }
        source->release();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getOwnership(), CmContainer::kNotOwning);
        list->setOwnership(c.modeAfterwards);
        CmIDLink* taken = list->removeFirst();
        ASSERT_NE(taken, nullptr);
        const int32 held = taken->getRefCount();
        CmIDLink* stays = list->getHead();
        ASSERT_NE(stays, nullptr);
        stays->addRef();
        list->release();
        EXPECT_EQ(taken->getRefCount(), held) << "the list released an event it no longer holds";
        EXPECT_EQ(stays->getRefCount(), 1) << "the list kept an event that stayed in it";
        stays->release();
        taken->release();
    }
}

TEST(EventList, aForgedCountFailsBeforeAnythingIsRead) {
    struct Case {
        const char* name;
        int32 count;
        bool loads;
        size_t events;
    };
    const Case cases[] = {
        {"the real count", 2, true, 2},
        {"negative", -1, false, 0},
        {"far above what the stream holds", 0x7FFFFFFF, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* forged = new ForgedEventList(c.count);
        forged->setOwnership(CmContainer::kOwning);
        forged->append(groupEventAt(1.0));
        forged->append(groupEventAt(2.0));
        FMemoryStream stream;
        saveTo(stream, forged);
        forged->release();
        stream.seek(0, FStream::kSeekSet);
        CmBinaryArchive reader(&stream, false);
        CmObject* object = reader.readObject("MEventList", true);
        EXPECT_EQ(object != nullptr, c.loads);
        if (object) {
            EXPECT_EQ(groupStartsOf(*static_cast<MEventList*>(object)).size(), c.events);
            object->release();
        }
    }
}

namespace {

class GroupEventTest : public ::testing::Test {
protected:
    GroupEventTest() : group(new MGroupEvent(u"Group")) {}
    ~GroupEventTest() override { group->release(); }

    MTrackList* tracks() const { return static_cast<MTrackList*>(group->getContentNode()); }

    // A virtual group with two member events (held by the test, as tracks would hold them).
    MVirtualGroupEvent* groupOfTwo() {
        auto* virtualGroup = new MVirtualGroupEvent(u"Mates");
        for (AttributeTestEvent* member : {first.event, second.event})
            EXPECT_TRUE(virtualGroup->getGroup()->addEvent(member));
        return virtualGroup;
    }
    bool flagged(MEvent* event) const { return (event->getFlags() & MEvent::kVirtualGroupMember) != 0; }

    MGroupEvent* group;
    TestEventRef<> first;
    TestEventRef<> second;
};

} // namespace

TEST_F(GroupEventTest, isMadeWithATrackListItIsTheUserOf) {
    ASSERT_NE(tracks(), nullptr);
    EXPECT_TRUE(tracks()->isTypeOf("MTrackList"));
    EXPECT_EQ(tracks()->getName(), String(u"Group"));
    EXPECT_EQ(tracks()->getPrimaryUser(), group);
    EXPECT_EQ(group->getStackingKind(), MEvent::kStackByStart);
    MGroupEvent plain;
    EXPECT_EQ(plain.getContentNode(), nullptr);
}

TEST_F(GroupEventTest, removingAndAddingAGroupKeepsTheMemberFlagInStep) {
    MVirtualGroupEvent* mates = groupOfTwo();
    ASSERT_TRUE(group->addVirtualGroup(mates));
    EXPECT_FALSE(group->addVirtualGroup(mates));
    EXPECT_EQ(group->getVirtualGroups().count(), 1);
    EXPECT_EQ(group->findVirtualGroup(first.event), mates);
    EXPECT_EQ(group->findVirtualGroup(group), nullptr);

    // Out of the list: the caller holds the group, and no member carries the flag.
    ASSERT_TRUE(group->removeVirtualGroup(mates));
    EXPECT_FALSE(group->removeVirtualGroup(mates));
    EXPECT_FALSE(flagged(first.event));
    EXPECT_FALSE(flagged(second.event));
    EXPECT_EQ(group->findVirtualGroup(first.event), nullptr);
    EXPECT_EQ(mates->getGroup()->getEventCount(), 2);

    // Back in, once, with the flag on every member again.
    ASSERT_TRUE(group->addVirtualGroup(mates));
    EXPECT_EQ(group->getVirtualGroups().count(), 1);
    EXPECT_TRUE(flagged(first.event));
    EXPECT_TRUE(flagged(second.event));

    MVirtualGroupEvent* made = group->newVirtualGroup(u"Made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(group->getVirtualGroups().count(), 2);
    EXPECT_EQ(group->getVirtualGroups().getTail(), made);
}

TEST_F(GroupEventTest, anEventJoinsOneVirtualGroupAtATime) {
    MVirtualGroupEvent* mates = groupOfTwo();
    auto* other = new MVirtualGroupEvent(u"Other");
    EXPECT_FALSE(other->getGroup()->addEvent(first.event));
    EXPECT_EQ(other->getGroup()->getEventCount(), 0);
    ASSERT_TRUE(mates->getGroup()->removeEvent(first.event));
    EXPECT_FALSE(flagged(first.event));
    EXPECT_TRUE(other->getGroup()->addEvent(first.event));
    other->release();
    mates->release();
}

// A copy of a group node lists the same members: the member flag stays until the last node that
// lists an event lets it go, so an event never joins a second group while one still lists it.
// A group that is destroyed leaves the flag alone: only letting a member go (or taking the group
// out of the project) frees it for another group.
TEST_F(GroupEventTest, theMemberFlagStaysUntilTheLastGroupListingTheEventLetsGo) {
    MVirtualGroupEvent* mates = groupOfTwo();
    auto* copy = static_cast<MVirtualGroup*>(mates->getGroup()->clone());
    ASSERT_TRUE(copy->contains(first.event));
    auto* other = new MVirtualGroupEvent(u"Other");

    ASSERT_TRUE(copy->removeEvent(first.event));
    EXPECT_TRUE(flagged(first.event)) << "the original still lists it";
    EXPECT_FALSE(other->getGroup()->addEvent(first.event));
    ASSERT_TRUE(mates->getGroup()->removeEvent(first.event));
    EXPECT_FALSE(flagged(first.event));
    EXPECT_TRUE(other->getGroup()->addEvent(first.event));

    // The copy goes while the original lists the second member: still a member.
    copy->release();
    EXPECT_TRUE(flagged(second.event));
    // The original goes: the flag stays, and the second member joins no other group.
    mates->release();
    EXPECT_TRUE(flagged(second.event));
    EXPECT_FALSE(other->getGroup()->addEvent(second.event));
    EXPECT_EQ(other->getGroup()->getEventCount(), 1);
    other->release();
    EXPECT_TRUE(flagged(first.event));
}

TEST_F(GroupEventTest, collectsTracksUpToTheFirstEntryThatIsNoTrack) {
    // Group: track 1 (holding track 1.1), track 2, a plain event, track 3.
    auto* outer = new GroupTestTrack;
    auto* inner = new MTrackList(u"inner");
    outer->setDataNode(inner);
    auto* nested = new GroupTestTrack;
    inner->addEvent(nested);
    inner->release();
    auto* second = new GroupTestTrack;
    auto* third = new GroupTestTrack;
    for (MEvent* event : {static_cast<MEvent*>(outer), static_cast<MEvent*>(second),
                          static_cast<MEvent*>(groupEventAt(0.0)), static_cast<MEvent*>(third)})
        ASSERT_TRUE(tracks()->addEvent(event));

    struct Case {
        bool recurse;
        std::vector<MEvent*> expected;
    };
    const Case cases[] = {
        {false, {outer, second}},
        {true, {outer, nested, second}},
    };
    for (const Case& c : cases) {
        TArray<MEvent*> found;
        group->collectTracks(found, c.recurse);
        std::vector<MEvent*> got;
        for (int32 i = 0; i < found.total(); i++) got.push_back(found.at(i));
        EXPECT_EQ(got, c.expected) << "recurse " << c.recurse;
    }

    // The length reaches every track, nested ones too; the entries past the plain event are not
    // tracks of the group.
    group->setLength(42.0);
    EXPECT_DOUBLE_EQ(group->getLength(), 42.0);
    EXPECT_DOUBLE_EQ(outer->getLength(), 42.0);
    EXPECT_DOUBLE_EQ(nested->getLength(), 42.0);
    EXPECT_DOUBLE_EQ(second->getLength(), 42.0);
    EXPECT_DOUBLE_EQ(third->getLength(), 0.0);
}

TEST_F(GroupEventTest, aCopySharesTheTrackListAndHoldsTheSameVirtualGroups) {
    MVirtualGroupEvent* mates = groupOfTwo();
    ASSERT_TRUE(group->addVirtualGroup(mates));
    auto* copy = static_cast<MGroupEvent*>(group->clone());
    EXPECT_EQ(copy->getContentNode(), group->getContentNode());
    ASSERT_EQ(copy->getVirtualGroups().count(), 1);
    EXPECT_EQ(copy->findVirtualGroup(first.event)->getGroup(), mates->getGroup());
    copy->release();
    // The original's group is untouched by the copy's going.
    EXPECT_EQ(group->findVirtualGroup(second.event), mates);
    EXPECT_TRUE(flagged(second.event));
}

TEST_F(GroupEventTest, theBinaryFormKeepsTracksButNoVirtualGroups) {
    auto* track = new GroupTestTrack;
    track->setStart(5.0);
    ASSERT_TRUE(tracks()->addEvent(track));
    group->setVertical(3);
    group->newVirtualGroup(u"One");
    group->newVirtualGroup(u"Two");

    FMemoryStream stream;
    saveTo(stream, group);
    auto* loaded = loadFrom<MGroupEvent>(stream, "MGroupEvent");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getVirtualGroups().count(), 0);
    EXPECT_EQ(loaded->getVertical(), 3);
    MDataNode* list = loaded->getContentNode();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isTypeOf("MTrackList"));
    ASSERT_EQ(list->getEventCount(), 1);
    EXPECT_DOUBLE_EQ(list->getEventAt(0)->getStart(), 5.0);
    loaded->release();
}

// A virtual group record whose stored length is negative cannot be stepped over: the group event
// fails to load instead of reading on out of step and answering success.
TEST_F(GroupEventTest, aVirtualGroupRecordWithoutTrustworthyLengthFailsTheLoad) {
    group->newVirtualGroup(u"One");
    FMemoryStream stream;
    saveTo(stream, group);
    const std::string saved = streamBytes(stream);
    // The record's class definition: the name with its terminator, an int16 version, then the
    // int32 length of the record.
    const std::string name("MVirtualGroupEvent", sizeof("MVirtualGroupEvent"));
    const size_t at = saved.find(name);
    ASSERT_NE(at, std::string::npos);
    const size_t lengthAt = at + name.size() + 2;
    ASSERT_LE(lengthAt + 4, saved.size());

    struct Case {
        const char* record;
        bool forged;
        bool loads;
    };
    for (const Case& c : {Case{"intact", false, true}, Case{"negative length", true, false}}) {
        std::string bytes = saved;
        if (c.forged) bytes.replace(lengthAt, 4, std::string(4, char(0xFF)));
        fillStream(stream, bytes);
        auto* loaded = loadFrom<MGroupEvent>(stream, "MGroupEvent");
        EXPECT_EQ(loaded != nullptr, c.loads) << c.record;
        if (loaded) {
            EXPECT_EQ(loaded->getVirtualGroups().count(), 0) << c.record;
            loaded->release();
        }
    }
}
