// Track lists: their type test, the accessor's insertions, activation order, and both stored
// forms with the partial-store word, entries that are no events and forged counts.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/support/storedtree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Null except while the activation test runs, when it points to a vector local to that test.
// Tracks activated at other times therefore log nothing.
std::vector<std::string>* activationLog = nullptr;

// A track known by its start, stored as a plain event, that logs its activation.
class ListTestTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(ListTestTrack, MTrackEvent)
    ListTestTrack() = default;
    ListTestTrack(const ListTestTrack& other) : MTrackEvent(other) {}
    CmObject* clone() const override { return new ListTestTrack(*this); }
    // The four store and load overrides go straight to MEvent and pass over MTrackEvent's own
    // forms. Writing and reading have to skip the same level, otherwise the reader would expect
    // data that was not written.
    bool storeAttributes(FAttributes& a) override { return MEvent::storeAttributes(a); }
    bool restoreAttributes(FAttributes& a) override { return MEvent::restoreAttributes(a); }
    bool save(CmArchive& archive) override { return MEvent::save(archive); }
    bool load(CmArchive& archive) override { return MEvent::load(archive); }
    bool activate() override { return log("+"); }
    bool deactivate() override { return log("-"); }

private:
    bool log(const char* sign) {
        // The start is cut to a whole number, so 3.0 gives "+3" on activation and "-3" on
        // deactivation. Tracks in one log need different whole starts to be told apart.
        if (activationLog) activationLog->push_back(sign + std::to_string(int(getStart())));
        return true;
    }
};

// The stored forms are read back into new objects, so the class has to be known to the object
// system and not just to this test.
CMOBJECT_REGISTER(ListTestTrack, MTrackEvent, 0)

ListTestTrack* trackAt(double start) {
    auto* track = new ListTestTrack;
    track->setStart(start);
    return track;
}

std::vector<double> trackListStartsOf(MDataNode* list) {
    std::vector<double> starts;
    for (int32 i = 0; i < list->getEventCount(); i++) starts.push_back(list->getEventAt(i)->getStart());
    return starts;
}

// Writes a track list with a forged count; after the real tracks come the extra records given.
class ForgedTrackList : public MTrackList {
public:
    // Replaces MTrackList's own save but keeps to the layout its load reads: the node's data, a
    // 16-bit word, a 32-bit count, then the records. The class declares no type name of its own,
    // so it is written under the inherited one and reload() gets an ordinary MTrackList back.
    bool save(CmArchive& archive) override {
        if (!MDataNode::save(archive)) return false;
        FStream* stream = archive.getStream();
        stream->writeInt16(0);
        // The count goes out exactly as the test set it, with no regard to how many records
        // follow.
        stream->writeInt32(forged);
        for (CmIDLink* link = getEvents().getHead(); link; link = link->getNext())
            archive.writeObject(link, true);
        // The extras are plain pointers that this class does not release; whoever put them in the
        // vector still has to.
        for (CmObject* extra : extras) archive.writeObject(extra, true);
        return true;
    }
    int32 forged = 0;
    std::vector<CmObject*> extras;
};

// Sends the list through a binary archive in memory and returns a new list that the caller must
// release, or null if reading fails.
MTrackList* reload(MTrackList* list) {
    FMemoryStream stream;
    {
        // The inner block ends the writer's life before the stream is rewound, so that writer and
        // reader do not share the stream.
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(list, true));
    }
    stream.seek(0, FStream::kSeekSet);
    CmBinaryArchive reader(&stream, false);
    return static_cast<MTrackList*>(reader.readObject("MTrackList", true));
}

class TrackListTest : public ::testing::Test {
protected:
    TrackListTest() : list(new MTrackList(u"Tracks")) {}
    ~TrackListTest() override { list->release(); }
    void fill() {
        // The starts are deliberately out of order, so a list that sorted its tracks would fail
        // the order checks. A failed ASSERT here leaves only fill(), not the test that called it.
        for (double start : {3.0, 1.0, 2.0}) ASSERT_TRUE(list->addEvent(trackAt(start)));
    }

    MTrackList* list;
};

TEST_F(TrackListTest, answersItsOwnTypeTestAndNeverThatOfAListNode) {
    struct Case {
        const char8* name;
        bool withBases;
        bool withoutBases;
    };
    // withBases is the answer when base classes count, withoutBases when only the exact class
    // does. isA() must agree with the second. A null name is a valid question and is answered with
    // false.
    const Case cases[] = {
        {"MTrackList", true, true}, {"MDataNode", true, false},  {"CmObject", true, false},
        {"FObject", true, false},   {"MListNode", false, false}, {nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list->isTypeOf(c.name, true), c.withBases) << (c.name ? c.name : "null");
        EXPECT_EQ(list->isTypeOf(c.name, false), c.withoutBases) << (c.name ? c.name : "null");
        EXPECT_EQ(list->isA(c.name), c.withoutBases) << (c.name ? c.name : "null");
    }
    EXPECT_STREQ(list->getClassName(), "MTrackList");
    EXPECT_TRUE(list->hasNodeFlag(MDataNode::NodeTrackList));
    EXPECT_FALSE(list->hasNodeFlag(MDataNode::NodeIndexed));
}

TEST_F(TrackListTest, theAccessorInsertsInTheListsOwnOrder) {
    ListTestTrack* a = trackAt(5.0);
    ListTestTrack* b = trackAt(1.0);
    ListTestTrack* c = trackAt(3.0);
    MTrackListAccessor writer(list, MAccessor::kWrite);
    // Next to a track is refused while the list is empty.
    EXPECT_FALSE(writer.insertAfter(a, b));
    EXPECT_FALSE(writer.insertBefore(a, b));
    EXPECT_FALSE(writer.append(nullptr));
    ASSERT_TRUE(writer.append(a));
    // A track already in the list must be refused, otherwise it would stand in the list twice.
    EXPECT_FALSE(writer.append(a));
    // b was refused twice above and must still be usable. The list now grows from 5 to 1, 5 and
    // then, with c put after b, to 1, 3, 5.
    ASSERT_TRUE(writer.insertBefore(a, b));
    ASSERT_TRUE(writer.insertAfter(b, c));
    ListTestTrack* stray = trackAt(9.0);
    EXPECT_FALSE(writer.insertAfter(nullptr, stray));
    // The refused track did not go to the list, so the test still has to release it. The three
    // inserted ones are left to the list.
    stray->release();
    EXPECT_EQ(trackListStartsOf(list), (std::vector<double>{1.0, 3.0, 5.0}));
    for (MEvent* track : {static_cast<MEvent*>(a), static_cast<MEvent*>(b), static_cast<MEvent*>(c)})
        EXPECT_EQ(track->getParentNode(), list);
    EXPECT_EQ(writer.indexOf(c), 1);
    EXPECT_EQ(writer.at(2), a);
}

TEST_F(TrackListTest, activatesFirstToLastAndDeactivatesLastToFirst) {
    fill();
    std::vector<std::string> log;
    activationLog = &log;
    list->activate();
    list->deactivate();
    // Cleared before the local vector goes out of scope, because the fixture releases the list and
    // its tracks only after that.
    activationLog = nullptr;
    // The order is that of the list, 3, 1, 2, and not that of the starts; deactivation runs
    // through it backwards.
    EXPECT_EQ(log, (std::vector<std::string>{"+3", "+1", "+2", "-2", "-1", "-3"}));
}

TEST_F(TrackListTest, theAttributeFormKeepsTheOrderAndSkipsWhatIsNoEvent) {
    fill();
    auto* stored = new FAttributes;
    ASSERT_TRUE(list->storeAttributes(*stored));
    auto* stranger = new MListNode(u"no track");
    // The foreign node is put under the same key as the tracks, so restoring comes across it while
    // reading them. It must be passed over without making the restore fail.
    stored->addToObjectList("Tracks", stranger, false);
    FAttributes* tree = throughStoredForm(stored);

    MTrackList restored;
    ASSERT_TRUE(restored.restoreAttributes(*tree));
    tree->release();
    EXPECT_EQ(restored.getName(), String(u"Tracks"));
    EXPECT_EQ(trackListStartsOf(&restored), (std::vector<double>{3.0, 1.0, 2.0}));
    for (int32 i = 0; i < restored.getEventCount(); i++)
        EXPECT_EQ(restored.getEventAt(i)->getParentNode(), &restored);
    stranger->release();

    // The partial store that leaves out track lists writes nothing at all.
    CopyModeScope omit(CopyModeFlags::partialStore, CopyModeFlags::kOmitProjectFiles);
    FAttributes empty;
    // Leaving the list out counts as success, and so does restoring from the empty attributes,
    // which gives a list without tracks.
    ASSERT_TRUE(list->storeAttributes(empty));
    MTrackList fromEmpty;
    ASSERT_TRUE(fromEmpty.restoreAttributes(empty));
    EXPECT_EQ(fromEmpty.getEventCount(), 0);
    EXPECT_FALSE(empty.getAttributes("Tracks") || empty.getListCount("Tracks") > 0);
}

TEST_F(TrackListTest, theBinaryFormKeepsTheOrderAndRefusesForgedCounts) {
    fill();
    MTrackList* loaded = reload(list);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(trackListStartsOf(loaded), (std::vector<double>{3.0, 1.0, 2.0}));
    EXPECT_EQ(loaded->getEventAt(0)->getParentNode(), loaded);
    loaded->release();

    struct Case {
        const char* name;
        int32 count;
        bool withStranger;
        bool loads;
        std::vector<double> starts;
    };
    // Two real tracks are written in each case. With the stranger there are three records, so a
    // count of 3 is true and two tracks come back. Without it the same count asks for one record
    // too many, and the whole load must fail instead of returning the two tracks it could read.
    const Case cases[] = {
        {"a record that is no event is skipped", 3, true, true, {4.0, 6.0}},
        {"a negative count", -5, false, false, {}},
        {"a count above what the stream holds", 1 << 28, false, false, {}},
        {"a count one above the records", 3, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* forged = new ForgedTrackList;
        forged->addEvent(trackAt(4.0));
        forged->addEvent(trackAt(6.0));
        forged->forged = c.count;
        auto* stranger = new MListNode(u"stranger");
        if (c.withStranger) forged->extras.push_back(stranger);
        MTrackList* result = reload(forged);
        // An EXPECT and not an ASSERT, so that the releases at the end of the pass still run after
        // a mismatch.
        EXPECT_EQ(result != nullptr, c.loads);
        if (result) {
            EXPECT_EQ(trackListStartsOf(result), c.starts);
            result->release();
        }
        // The stranger is made in each pass, even when it is not written, so it can be released
        // here without a condition.
        stranger->release();
        forged->release();
    }
}

} // namespace
