// The ID index of a renumbering answers every holder search as the track's own search does: the
// first marker of its kind in node order, after the exchanges it is told of, after IDs written
// behind its back, after markers joined the track, and once closed.
#include "sequencer/model/markers/mmarkeridindex.h"

#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "tests/support/model/markerproject.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using markertest::Kind;
using markertest::MarkerProject;

namespace {

// Swaps the IDs of two markers as an ID command does, telling the index when asked to.
void idIndexSwap(MMarkerIdIndex& index, MMarkerEvent* a, MMarkerEvent* b, bool report) {
    const uint64 before = MMarkerEvent::getIdWriteCount();
    const int32 id = a->getID();
    a->setIDDirect(b->getID());
    b->setIDDirect(id);
    if (report) index.exchanged(before, 2, a, b);
}

} // namespace

TEST(MarkerIdIndex, answersAsTheTracksSearch) {
    struct Case {
        const char* behaviour;
        bool cycle;
        // Runs between a first answer and the comparison; markers are in node order.
        std::function<void(MarkerProject&, MMarkerIdIndex&, std::vector<MMarkerEvent*>&)> change;
    };
    const std::vector<Case> cases = {
        {"as built", false, [](MarkerProject&, MMarkerIdIndex&, std::vector<MMarkerEvent*>&) {}},
        {"as built, cycle markers", true,
         [](MarkerProject&, MMarkerIdIndex&, std::vector<MMarkerEvent*>&) {}},
        {"after a reported exchange", false,
         [](MarkerProject&, MMarkerIdIndex& index, std::vector<MMarkerEvent*>& m) {
             idIndexSwap(index, m[0], m[3], true);
         }},
        {"after an exchange nobody reported", false,
         [](MarkerProject&, MMarkerIdIndex& index, std::vector<MMarkerEvent*>& m) {
             idIndexSwap(index, m[1], m[4], false);
         }},
        {"after a reported exchange with another write between", false,
         [](MarkerProject&, MMarkerIdIndex& index, std::vector<MMarkerEvent*>& m) {
             const uint64 before = MMarkerEvent::getIdWriteCount();
             m[5]->setIDDirect(2);
             const int32 id = m[0]->getID();
             m[0]->setIDDirect(m[3]->getID());
             m[3]->setIDDirect(id);
             index.exchanged(before, 2, m[0], m[3]);
         }},
        {"after a marker joined in front", false,
         [](MarkerProject& p, MMarkerIdIndex&, std::vector<MMarkerEvent*>&) {
             p.put(Kind::Position, 0.5, 2);
         }},
        {"after closing", false,
         [](MarkerProject& p, MMarkerIdIndex& index, std::vector<MMarkerEvent*>&) {
             index.close();
             p.put(Kind::Position, 0.5, 1);
         }},
    };
    for (const Case& c : cases) {
        MarkerProject p;
        // Equal IDs within a kind, and the same IDs in the other kind.
        std::vector<MMarkerEvent*> m = {p.put(Kind::Position, 1, 3), p.put(Kind::Position, 2, 1),
                                        p.put(Kind::Cycle, 3, 1, 1), p.put(Kind::Position, 4, 1),
                                        p.put(Kind::Older, 5, 2),    p.put(Kind::Position, 6, 4),
                                        p.put(Kind::Cycle, 7, 2, 1)};
        MMarkerIdIndex index(p.track, c.cycle);
        EXPECT_TRUE(index.serves(p.track, c.cycle)) << c.behaviour;
        EXPECT_FALSE(index.serves(p.track, !c.cycle)) << c.behaviour;
        // The first answer builds the index; the change comes after it.
        index.findHolder(1);
        c.change(p, index, m);
        for (int32 id = 0; id <= 5; ++id) {
            MMarkerEvent* expected = c.cycle ? p.track->findCycleMarker(id) : p.track->findPositionMarker(id);
            EXPECT_EQ(index.findHolder(id), expected) << c.behaviour << ", ID " << id;
        }
    }
}
