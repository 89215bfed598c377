// The track tree walk: pre-order over nested track lists, the four visitor codes, child contexts,
// the track collector with its folder filter and first-match stop, and the connected-object
// finder.
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "tests/model/edit/meventtesting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A named track that may be a folder; a folder holds a track list of its own.
class WalkTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(WalkTrack, MTrackEvent)
    WalkTrack(const char* name, bool folder) : label(name), folder(folder) {
        // Only a folder gets a list here. The reference from new is released right after
        // setDataNode, so from then on the track's data node keeps the list alive.
        if (folder) {
            auto* children = new MTrackList;
            setDataNode(children);
            children->release();
        }
    }
    // The list made in the other constructor is not made here. A copy takes the label and the flag
    // itself and leaves the data node to the MTrackEvent copy.
    WalkTrack(const WalkTrack& other) : MTrackEvent(other), label(other.label), folder(other.folder) {}
    CmObject* clone() const override { return new WalkTrack(*this); }
    bool isFolder() const override { return folder; }
    // ASSERT_TRUE leaves only this function, so after a failed add the caller carries on. Call it
    // on folders, since a plain WalkTrack is given no list by its constructor.
    void add(MEvent* child) { ASSERT_TRUE(getDataNode()->addEvent(child)); }

    std::string label;
    bool folder;
};

// The cast holds because the tracks in these tests are WalkTracks. The isTrack check must come
// before it, as AttributeTestEvent and the owner event of a context are no tracks and have no
// label.
std::string labelOf(MEvent* event) {
    if (!event) return "null";
    if (!event->isTrack()) return "plain";
    return static_cast<WalkTrack*>(event)->label;
}

// Answers a code per label (0 for the others) and records the visits with their context object.
class ScriptedVisitor : public MTrackVisitor {
public:
    explicit ScriptedVisitor(std::map<std::string, int32> codes) : codes(std::move(codes)) {}
    // The visit is recorded before the code is looked up, so an event that ends its level or the
    // walk still appears in visited.
    int32 visit(MEvent* event, MContext* context) override {
        visited.push_back(labelOf(event));
        // "-" stands for no context at all, while labelOf answers "null" for a context that has no
        // object.
        contexts.push_back(context ? labelOf(context->getObject()) : "-");
        auto code = codes.find(labelOf(event));
        return code == codes.end() ? kDescend : code->second;
    }
    std::map<std::string, int32> codes;
    std::vector<std::string> visited;
    std::vector<std::string> contexts;
};

// Top: A, F1 [B, F2 [F3 [C]]], D.
class TrackWalkTest : public ::testing::Test {
protected:
    // Positions matter to the tests below, which reach F1 as entry 1 of top, B as entry 0 of F1
    // and F2 as entry 1 of F1.
    TrackWalkTest() : top(new MTrackList(u"top")) {
        auto* f1 = new WalkTrack("F1", true);
        auto* f2 = new WalkTrack("F2", true);
        auto* f3 = new WalkTrack("F3", true);
        f3->add(new WalkTrack("C", false));
        f2->add(f3);
        f1->add(new WalkTrack("B", false));
        f1->add(f2);
        top->addEvent(new WalkTrack("A", false));
        top->addEvent(f1);
        top->addEvent(new WalkTrack("D", false));
    }
    ~TrackWalkTest() override { top->release(); }

    static std::vector<std::string> labels(const CmArray& found) {
        std::vector<std::string> out;
        for (int32 i = 0; i < found.count(); i++) out.push_back(labelOf(static_cast<MEvent*>(found.at(i))));
        return out;
    }

    MTrackList* top;
};

// Only code 1 counts as a stop for the return value. With B answering 2, the walk skips F2, the
// next entry in F1's list, and everything below it, returns to the top level and still visits D,
// so walkTracks gives false.
TEST_F(TrackWalkTest, theVisitorCodesSteerAPreOrderWalk) {
    struct Case {
        const char* name;
        std::map<std::string, int32> codes;
        std::vector<std::string> visited;
        bool walkStopped;
    };
    const Case cases[] = {
        {"every track, folders before their children", {}, {"A", "F1", "B", "F2", "F3", "C", "D"}, false},
        {"3 keeps the walk out of a folder", {{"F1", 3}}, {"A", "F1", "D"}, false},
        {"2 ends the level, the parent level goes on", {{"B", 2}}, {"A", "F1", "B", "D"}, false},
        {"2 at the top level ends the walk", {{"A", 2}}, {"A"}, false},
        {"1 deep inside stops everything", {{"C", 1}}, {"A", "F1", "B", "F2", "F3", "C"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedVisitor visitor(c.codes);
        EXPECT_EQ(walkTracks(top, nullptr, visitor), c.walkStopped);
        EXPECT_EQ(visitor.visited, c.visited);
        // A second visitor is needed because the first has already gathered its visits.
        // visitAllTracks reports the opposite of walkTracks: true when the walk ran to its end.
        ScriptedVisitor again(c.codes);
        EXPECT_EQ(visitAllTracks(top, nullptr, again), !c.walkStopped);
    }
}

// The expected contexts line up with the visits A, F1, B, F2, F3, C, D. B and F2 see F1, F3 sees
// F2, C sees F3, and D is back at the owner's context, which shows as "plain" because the owner is
// no track.
TEST_F(TrackWalkTest, eachLevelIsVisitedWithTheContextOfItsFolder) {
    TestEventRef<> owner;
    auto* context = new MContext(owner.event, top);
    ScriptedVisitor visitor({});
    walkTracks(top, context, visitor);
    EXPECT_EQ(visitor.contexts,
              (std::vector<std::string>{"plain", "plain", "F1", "F1", "F2", "F3", "plain"}));
    context->release();
}

TEST_F(TrackWalkTest, anEmptyNodeIsWalkedWithoutAStop) {
    MTrackList empty;
    ScriptedVisitor visitor({});
    EXPECT_FALSE(walkTracks(&empty, nullptr, visitor));
    EXPECT_TRUE(visitAllTracks(&empty, nullptr, visitor));
    // A null node is treated like an empty one. One visitor can serve the three walks since none
    // of them may reach an event.
    EXPECT_FALSE(walkTracks(nullptr, nullptr, visitor));
    EXPECT_TRUE(visitor.visited.empty());
}

TEST_F(TrackWalkTest, theCollectorFindsFoldersAndStopsWhereItsFlagsSay) {
    {
        CmArray found;
        // Given only the array, the collector keeps folders. A folder that matches is still
        // entered, which is how F2 and F3 are found inside F1.
        MTrackCollector folders(found);
        EXPECT_TRUE(collectTracks(folders, top));
        EXPECT_EQ(labels(found), (std::vector<std::string>{"F1", "F2", "F3"}));
    }
    {
        CmArray found;
        // A is passed over by the filter and F1 is the first match. Stopping there makes
        // collectTracks return false although something was found.
        MTrackCollector first(found, MTrackCollector::kStopAtFirst, &MTrackCollector::folderFilter());
        EXPECT_FALSE(collectTracks(first, top));
        EXPECT_EQ(labels(found), (std::vector<std::string>{"F1"}));
    }
    {
        // Without a filter every track; an entry that is no track ends its level.
        static_cast<WalkTrack*>(top->getEventAt(1))->getDataNode()->addEvent(new AttributeTestEvent);
        // F1's list is now B, F2, the plain event, E. The plain event ends that level, so E is
        // missing from the result, while D on the level above is still collected and the walk
        // counts as complete.
        auto* after = new WalkTrack("E", false);
        static_cast<WalkTrack*>(top->getEventAt(1))->getDataNode()->addEvent(after);
        CmArray found;
        MTrackCollector all(found, 0, nullptr);
        EXPECT_TRUE(collectTracks(all, top));
        EXPECT_EQ(labels(found), (std::vector<std::string>{"A", "F1", "B", "F2", "F3", "C", "D"}));
    }
}

// The fixture gives its tracks no MTrack, so the finder has to get past track events that have
// nothing to compare.
TEST_F(TrackWalkTest, theFinderPassesTracksWithoutConnection) {
    TestEventRef<> sought;
    MConnectedObjectFinder finder(sought.event);
    EXPECT_TRUE(visitAllTracks(top, nullptr, finder));
    EXPECT_EQ(finder.getResult(), nullptr);
}

TEST_F(TrackWalkTest, theFinderStopsAtTheTrackConnectedToTheObjectSought) {
    PDeviceNode sought("Sought", u"Sought", nullptr);
    PDeviceNode other("Other", u"Other", nullptr);
    // B plays through another object, C (three levels down) through the one sought.
    auto* f1 = static_cast<WalkTrack*>(top->getEventAt(1));
    // The path follows the positions set by the fixture: F1's entry 1 is F2, whose entry 0 is F3,
    // whose entry 0 is C. The label checks below confirm it before the connections are made.
    auto* b = static_cast<WalkTrack*>(f1->getDataNode()->getEventAt(0));
    auto* f3 = static_cast<WalkTrack*>(f1->getDataNode()->getEventAt(1)->getDataNode()->getEventAt(0));
    auto* c = static_cast<WalkTrack*>(f3->getDataNode()->getEventAt(0));
    ASSERT_EQ(labelOf(b), "B");
    ASSERT_EQ(labelOf(c), "C");
    b->setTrack(new MTrack);
    b->getTrack()->setConnectedObject(&other);
    c->setTrack(new MTrack);
    c->getTrack()->setConnectedObject(&sought);

    MConnectedObjectFinder finder(&sought);
    EXPECT_FALSE(visitAllTracks(top, nullptr, finder));
    // The result is the track event, not the MTrack that holds the connection. B comes earlier in
    // the walk, so a finder that took any connection would answer b.
    EXPECT_EQ(finder.getResult(), c);
    // A, F1 and D have no connected object, yet a search for null must not take that for a match.
    MConnectedObjectFinder none(nullptr);
    EXPECT_TRUE(visitAllTracks(top, nullptr, none));
    EXPECT_EQ(none.getResult(), nullptr);
    // Both device nodes live on this function's stack and are gone before the fixture releases the
    // tree, so the tracks must let go of them here.
    b->getTrack()->clearConnectedObject();
    c->getTrack()->clearConnectedObject();
}

} // namespace
