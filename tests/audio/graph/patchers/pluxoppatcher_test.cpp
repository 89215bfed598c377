// The patcher base: its connection tables follow arrangement changes and the inner operator;
// the wiring turns them into speaker wires with mergers, splitters and the input delay; the
// delay keeps paths of different latency in line; the downmix patcher keeps its arrangement.
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/operators/pluxopmerger.h"
#include "sequencer/audio/graph/operators/pluxopsplitter.h"
#include "sequencer/audio/graph/patchers/pluxopdownmixpatcher.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/audio/graph/patchertesting.h"
#include "tests/support/gonewatched.h"

#include <algorithm>
#include <vector>

using namespace patchertesting;

namespace {

// Each patcher class is made by its registered creator, unnamed, and answers the type test with its
// own name and the names of its bases.
TEST(PatcherClasses, registerUnderTheirNamesWithTheirBases) {
    // Each row starts with the name given to the factory, followed by the patcher classes it must
    // also answer to.
    const std::vector<std::vector<const char*>> classes = {
        {"PluxOpPatcher"},
        {"PluxOpDownmixPatcher", "PluxOpPatcher"},
        {"PluxOpOutputPatcher", "PluxOpPatcher"},
        {"PluxOpOutputSplitterPatcher", "PluxOpOutputPatcher", "PluxOpPatcher"},
    };
    for (const auto& names : classes) {
        auto made =
            SharedPtr<CmObject>::adopt(castToCmObject(ClassFactory::instance()->createInstance(names[0])));
        // The cast below is unchecked, so a name the factory does not know has to stop the test
        // here.
        ASSERT_TRUE(made) << names[0];
        auto* patcher = static_cast<PluxOpPatcher*>(made.get());
        EXPECT_TRUE(patcher->getName().isEmpty()) << names[0];
        std::vector<const char*> accepted(names);
        accepted.insert(accepted.end(), {"PluxOperator", "PluxProcessNode", "CmObject", "FObject"});
        for (const char* name : accepted) EXPECT_TRUE(patcher->isTypeOf(name)) << names[0] << " as " << name;
        EXPECT_EQ(patcher->getInnerOperator(), nullptr) << names[0];
        EXPECT_EQ(patcher->countInputEntries(), 0) << names[0];
    }
    // The opposite check: a base must not answer to a derived name. Without it, a type test that
    // accepts every name would pass the loop above.
    auto plain =
        SharedPtr<CmObject>::adopt(castToCmObject(ClassFactory::instance()->createInstance("PluxOpPatcher")));
    EXPECT_FALSE(plain->isTypeOf("PluxOpOutputPatcher"));
}

// Fixture for comparing connection tables as readable entries of operator name, bus and speaker
// type. A table holds operator pointers, and names() supplies the text for them, so a test that
// wants the insert to show as "inner" must store it in the member first.
class PatcherTables : public PatcherChainTest {
protected:
    using PatcherChainTest::PatcherChainTest;
    // Built anew at each call, because patchers, inner operator and output are added while a test
    // runs.
    Names names() const {
        Names result;
        result.known = {{first, "first"}, {source, "source"}};
        for (PluxOpPatcher* patcher : extra) result.known.push_back({patcher, patcher->getName().text8()});
        if (inner) result.known.push_back({inner, "inner"});
        if (output) result.known.push_back({output, "output"});
        return result;
    }
    // The returned patcher already follows the first one and has its table entries; the tests
    // below assert this before they change anything.
    PluxOpPatcher* patcher(const char16* name) {
        auto* made = new PluxOpPatcher(String(name));
        extra.push_back(made);
        return appendPatcher(made);
    }
    std::vector<Entry> inputs(PluxOpPatcher* p, int32 speaker) const {
        return names().entries(p->inputConnections(ASpeakerProperty(speaker)));
    }
    std::vector<Entry> outputs(PluxOpPatcher* p, int32 speaker) const {
        return names().entries(p->outputConnections(ASpeakerProperty(speaker)));
    }

    // Left also straight from the first patcher into p, besides the inner operator: a merger.
    void alsoDirect(PluxOpPatcher* p) {
        // A connection between two patchers is noted twice, in the outputs of one and the inputs
        // of the other, so both tables are edited before rewire turns the entries into wires. Left
        // then has two destinations at the first patcher and two sources at p.
        const ASpeakerProperty left(kLeft);
        first->addOutputConnection(left, p, 0, left);
        p->addInputConnection(left, first, 0, left);
        p->rewire();
    }

    std::vector<PluxOpPatcher*> extra;
    // A borrowed pointer. The tests release their own reference once a patcher holds the operator,
    // and set this to null when the operator is about to go.
    PluxOperator* inner = nullptr;
};

TEST_F(PatcherTables, stereoToSurroundKeepsTheListsOfTheStereoSpeakers) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    ASSERT_EQ(inputs(p, kLeft), (std::vector<Entry>{{"first", 0, kLeft}}));

    // The lists travel with their speakers, wherever the new arrangement puts them.
    p->PluxOpPatcher::setArrangement(
        arrangementOfTypes({kCenter, kRight, kLeft, kLfe, kLeftSurround, kRightSurround}), false);
    // Left moves from index 0 to index 2. A table that kept its lists by index would now hand
    // left's list to the centre speaker.
    EXPECT_EQ(speakerTypesOf(*p->getInputArrangement(0)),
              (std::vector<int32>{kCenter, kRight, kLeft, kLfe, kLeftSurround, kRightSurround}));
    EXPECT_EQ(p->countInputEntries(), 6);
    EXPECT_EQ(p->countOutputEntries(), 6);
    EXPECT_EQ(inputs(p, kLeft), (std::vector<Entry>{{"first", 0, kLeft}}));
    EXPECT_EQ(inputs(p, kRight), (std::vector<Entry>{{"first", 0, kRight}}));
    // The first patcher is still stereo and has nothing to feed the four added speakers, so their
    // lists start empty.
    for (int32 added : {kCenter, kLfe, kLeftSurround, kRightSurround}) EXPECT_TRUE(inputs(p, added).empty());
}

TEST_F(PatcherTables, narrowingDropsTheNeighboursConnectionsToLostSpeakers) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    ASSERT_EQ(outputs(first, kRight), (std::vector<Entry>{{"p", 0, kRight}}));
    // The first patcher keeps its right speaker, but its entry for p has to go: it would name a
    // speaker p no longer has. Left is still shared and keeps its entry.
    p->PluxOpPatcher::setArrangement(arrangementOfTypes({kLeft}), false);
    EXPECT_TRUE(outputs(first, kRight).empty());
    EXPECT_EQ(outputs(first, kLeft), (std::vector<Entry>{{"p", 0, kLeft}}));
}

TEST_F(PatcherTables, speakersTheInnerOperatorLacksPassIt) {
    beginChain(arrangementOfTypes({kLeft, kRight, kCenter}));
    PluxOpPatcher* p = patcher(u"p");
    // A stereo insert whose layout does not follow the chain.
    inner = new LatentInsert(arrangementOfTypes({kLeft, kRight}), 0, kBlock, false);
    p->setInnerOperator(inner, false, true);
    // The patcher holds its own reference by now, so dropping the test's leaves the operator
    // alive.
    inner->release();

    // Left and right run first, inner, p, while centre runs first, p. The first patcher's table
    // names the inner operator itself for the speakers that go through it, not the patcher that
    // owns it.
    EXPECT_EQ(outputs(first, kLeft), (std::vector<Entry>{{"inner", 0, kLeft}}));
    EXPECT_EQ(outputs(first, kRight), (std::vector<Entry>{{"inner", 0, kRight}}));
    EXPECT_EQ(outputs(first, kCenter), (std::vector<Entry>{{"p", 0, kCenter}}));
    EXPECT_EQ(inputs(p, kLeft), (std::vector<Entry>{{"inner", 0, kLeft}}));
    EXPECT_EQ(inputs(p, kCenter), (std::vector<Entry>{{"first", 0, kCenter}}));
    EXPECT_TRUE(p->isRoutedThroughInner(ASpeakerProperty(kLeft)));
    EXPECT_TRUE(p->isConnectedFromPrevious(ASpeakerProperty(kCenter)));
}

TEST_F(PatcherTables, removingTheInnerOperatorLeavesNoTableEntryOrWireNamingIt) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    // The test keeps its own reference to see the operator after it left.
    inner = new LatentInsert(arrangementOfTypes({kLeft, kRight}), 0, kBlock);
    p->setInnerOperator(inner, false, true);
    // The wire must exist before the removal, or the checks for its absence below would prove
    // nothing.
    ASSERT_TRUE(inner->isInputConnected(0, ASpeakerProperty(kLeft)));

    // Removal has two effects to check: the operator loses its wires in both directions, and the
    // neighbouring patchers get back the direct entries that the insert had replaced.
    p->setInnerOperator(nullptr, false, false);
    EXPECT_EQ(p->getInnerOperator(), nullptr);
    EXPECT_FALSE(inner->isInputConnected(0, ASpeakerProperty(kLeft)));
    EXPECT_FALSE(inner->isOutputConnected(0, ASpeakerProperty(kRight)));
    EXPECT_EQ(outputs(first, kLeft), (std::vector<Entry>{{"p", 0, kLeft}}));
    EXPECT_EQ(inputs(p, kRight), (std::vector<Entry>{{"first", 0, kRight}}));
    inner->release();
    // The line above gave up the test's reference, so the name lookup must not keep the address.
    inner = nullptr;
}

TEST_F(PatcherTables, takingTheArrangementWidensThePatcherToTheInnerOutput) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    inner = new LatentInsert(arrangementOfTypes({kLeft, kRight, kCenter}), 0, kBlock, false);
    // True as the second argument makes the patcher take the operator's arrangement. In the tests
    // that pass false, p keeps the chain's speakers and those the insert lacks go round it.
    p->setInnerOperator(inner, true, true);
    inner->release();
    EXPECT_EQ(speakerTypesOf(p->getBaseArrangement()), (std::vector<int32>{kLeft, kRight, kCenter}));
    EXPECT_EQ(speakerTypesOf(*p->getInputArrangement(0)), (std::vector<int32>{kLeft, kRight, kCenter}));
    // The stereo chain has no centre; this speaker begins at the inner operator, which is
    // therefore its one source.
    EXPECT_EQ(inputs(p, kCenter), (std::vector<Entry>{{"inner", 0, kCenter}}));
}

TEST_F(PatcherTables, downmixPatcherKeepsItsArrangementWhateverItsNeighboursDo) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    auto* downmix = new PluxOpDownmixPatcher(String(u"downmix patcher"));
    extra.push_back(downmix);
    add(downmix);
    link(first, downmix);
    // The chain gives it its arrangement once, with the base operation.
    downmix->PluxOpPatcher::setArrangement(arrangementOfTypes({kLeft, kRight}), false);
    // Follows the links and the arrangement, as in the link helpers further down; the tables
    // between two neighbours are expected to be filled after this step.
    downmix->matchArrangements(ASpeakerArrangement(), ASpeakerArrangement(), true);

    const ASpeakerArrangement surround = arrangementOfTypes({kLeft, kRight, kCenter, kLfe});
    // Both calls report success although the patcher stays stereo, so a caller cannot tell from
    // the result that the arrangement was left alone.
    EXPECT_TRUE(downmix->setArrangement(surround, true));
    EXPECT_TRUE(downmix->setArrangements(surround, surround));
    // The previous patcher widens and passes its arrangement on: the downmix stays stereo.
    first->setArrangement(surround, true);
    EXPECT_EQ(speakerTypesOf(*first->getOutputArrangement(0)),
              (std::vector<int32>{kLeft, kRight, kCenter, kLfe}));
    EXPECT_EQ(speakerTypesOf(*downmix->getInputArrangement(0)), (std::vector<int32>{kLeft, kRight}));
    // Only the speakers it has are taken from the wider chain.
    EXPECT_EQ(outputs(first, kLeft), (std::vector<Entry>{{"downmix patcher", 0, kLeft}}));
    // The first patcher now has a centre speaker, but its list is empty because the downmix
    // patcher offers no centre input.
    EXPECT_TRUE(outputs(first, kCenter).empty());
}

TEST_F(PatcherTables, clearReturnsThePatcherToTheEmptyState) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    inner = new LatentInsert(arrangementOfTypes({kLeft, kRight}), 0, kBlock);
    p->setInnerOperator(inner, true, true);
    inner->release();
    // The patcher holds the remaining reference and clear() gives the operator up, so the pointer
    // is dropped beforehand.
    inner = nullptr;
    // Set to inactive so that the later check shows clear() restoring the active state, not just
    // leaving it as it was.
    p->setActive(false);
    p->clear();
    EXPECT_EQ(p->getInnerOperator(), nullptr);
    EXPECT_EQ(p->getPrevious(), nullptr);
    EXPECT_EQ(p->getNext(), nullptr);
    EXPECT_EQ(p->getInputArrangement(0)->getSpeakerCount(), 0);
    EXPECT_EQ(p->countInputEntries(), 0);
    EXPECT_EQ(p->countMergers(), 0);
    EXPECT_TRUE(p->isActive());
    // The previous patcher no longer links to it or names it.
    EXPECT_EQ(first->getNext(), nullptr);
    // The first patcher keeps one entry per speaker of its own arrangement; what must be gone is
    // the content of those entries.
    for (int32 i = 0; i < first->countOutputEntries(); ++i) EXPECT_TRUE(first->getOutputEntry(i)->isEmpty());
}

TEST_F(PatcherTables, aCopyHasTheTablesButNoWiresOfItsOwn) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    inner = new LatentInsert(arrangementOfTypes({kLeft, kRight}), 32, kBlock, false);
    p->setInnerOperator(inner, false, true);
    inner->release();
    // Gives the original a merger, and with the insert's 32 samples also a direct path to delay.
    // The copy can then be seen to have neither, though its tables call for both.
    alsoDirect(p);
    ASSERT_EQ(p->countMergers(), 1);

    auto* copy = static_cast<PluxOpPatcher*>(p->clone());
    EXPECT_EQ(copy->getInnerOperator(), inner);
    EXPECT_EQ(names().entries(copy->getInputEntry(0)), inputs(p, kLeft));
    EXPECT_EQ(copy->countMergers(), 0);
    EXPECT_EQ(copy->getInputDelay(), nullptr);
    EXPECT_FALSE(copy->isInputConnected(0, ASpeakerProperty(kLeft)));
    // The copy goes while the original is in use. The checks after this show that its end takes
    // neither wires nor the inner operator away from the original.
    copy->release();
    // The original keeps its wires, its merger and its inner operator.
    EXPECT_EQ(p->getInputConnection(0, ASpeakerProperty(kLeft))->getPeer(), p->getMerger(0));
    EXPECT_TRUE(inner->isInputConnected(0, ASpeakerProperty(kLeft)));
    EXPECT_TRUE(p->containsChild(inner));
}

// A patcher that goes while its neighbours stay (the chain's owner releases its patchers in any
// order) leaves them no link and no table entry naming it or its inner operator: the next change
// of arrangement on the previous patcher would reach it through its next link.
TEST(PatcherLifetime, aPatcherThatGoesLeavesItsNeighboursNothingNamingIt) {
    const ASpeakerArrangement stereo = arrangementOfTypes({kLeft, kRight});
    auto* before = new PluxOpPatcher(String(u"before"));
    auto* going = new PluxOpPatcher(String(u"going"));
    auto* after = new PluxOpPatcher(String(u"after"));
    before->setArrangement(stereo, false);
    // Joins b behind a. The arrangement is read from a, so a must have its own first: the chain is
    // linked front to back, starting from the patcher that was given stereo.
    const auto link = [](PluxOpPatcher* a, PluxOpPatcher* b) {
        a->setNext(b);
        b->setPrevious(a);
        b->setArrangement(*a->getOutputArrangement(0), false);
        b->matchArrangements(ASpeakerArrangement(), ASpeakerArrangement(), true);
    };
    link(before, going);
    link(going, after);
    // The insert takes left only, so before's left entry names the insert and its right entry
    // names the patcher. Both kinds of entry have to disappear when the patcher goes.
    auto* insert = new LatentInsert(arrangementOfTypes({kLeft}), 0, 64, false);
    going->setInnerOperator(insert, false, true);
    insert->release();
    ASSERT_FALSE(before->getOutputEntry(0)->isEmpty());
    ASSERT_FALSE(after->getInputEntry(0)->isEmpty());

    going->release();
    // Asserted, not just expected: the change of arrangement below is passed along the next link
    // and would follow a stale pointer.
    ASSERT_EQ(before->getNext(), nullptr);
    EXPECT_EQ(after->getPrevious(), nullptr);
    for (int32 i = 0; i < 2; ++i) {
        EXPECT_TRUE(before->getOutputEntry(i)->isEmpty()) << "speaker " << i;
        EXPECT_TRUE(after->getInputEntry(i)->isEmpty()) << "speaker " << i;
    }
    // The previous patcher changes on its own.
    EXPECT_TRUE(before->setArrangement(arrangementOfTypes({kLeft, kRight, kCenter}), true));
    after->release();
    before->release();
}

// An insert that tells when it goes.
GoneWatched<LatentInsert>* patcherCopyWatchedInsert(bool& gone) {
    // The insert reports a latency of 16 samples, which a test can read back to see that the
    // operator still answers. The caller gets a reference to release, and the flag must outlive
    // the insert, which sets it on its way out.
    return new GoneWatched<LatentInsert>(gone, arrangementOfTypes({kLeft, kRight}), 16, 64, false);
}

// A copy names the original's inner operator; the operator stays the original's child, yet it
// lives as long as either of them, in whichever order they go (before, a copy that outlived its
// original answered a freed operator). The downmix patcher copies the same way.
TEST(PatcherLifetime, aCopyKeepsTheInnerOperatorAliveUntilItGoesToo) {
    struct Case {
        const char* what;
        bool downmix;
        bool originalFirst;
    };
    const Case cases[] = {
        {"the original goes first", false, true},
        {"the copy goes first", false, false},
        {"a downmix patcher's copy outlives it", true, true},
    };
    const ASpeakerArrangement stereo = arrangementOfTypes({kLeft, kRight});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* before = new PluxOpPatcher(String(u"before"));
        before->setArrangement(stereo, false);
        PluxOpPatcher* original = c.downmix ? new PluxOpDownmixPatcher(String(u"original"))
                                            : new PluxOpPatcher(String(u"original"));
        before->setNext(original);
        original->setPrevious(before);
        original->setArrangement(stereo, false);
        original->matchArrangements(ASpeakerArrangement(), ASpeakerArrangement(), true);
        bool gone = false;
        auto* insert = patcherCopyWatchedInsert(gone);
        original->setInnerOperator(insert, false, true);
        // From here on only the patchers keep the insert alive, so the flag shows exactly when the
        // last of them lets go.
        insert->release();

        auto* copy = static_cast<PluxOpPatcher*>(original->clone());
        ASSERT_EQ(copy->getInnerOperator(), insert);
        // The insert has one parent in the object tree. The copy keeps it alive without becoming a
        // second parent.
        EXPECT_TRUE(original->containsChild(insert)) << "the operator stays the original's child";
        EXPECT_FALSE(copy->containsChild(insert));
        PluxOpPatcher* first = c.originalFirst ? original : copy;
        PluxOpPatcher* last = c.originalFirst ? copy : original;
        first->release();
        EXPECT_FALSE(gone) << "the operator went while a patcher still named it";
        ASSERT_EQ(last->getInnerOperator(), insert);
        // Goes through the pointer instead of only comparing it, so a freed operator would be
        // touched here and not merely named.
        EXPECT_EQ(last->getInnerOperator()->getLatencySamples(), 16);
        last->release();
        EXPECT_TRUE(gone) << "the operator goes with the last of them";
        before->release();
    }
}

// A copy links to the original's neighbours and its tables name the next patcher's insert; the
// neighbours link to the original only. Whatever the chain does after the copy was made, what
// the copy names lives until the copy goes (before, the neighbours and the insert went with the
// chain and the copy's rewire, stored form and end reached freed patchers), and goes with it.
TEST(PatcherLifetime, aCopyKeepsTheNeighboursItLinksToAliveUntilItGoes) {
    struct Case {
        const char* what;
        // With the replacement, the next patcher gives its insert up while the copy's output table
        // still names it. The copy alone has to keep it alive then.
        bool replaceNextInsert;
        bool chainBackToFront;
    };
    const Case cases[] = {
        {"the chain goes front to back", false, false},
        {"the chain goes back to front", false, true},
        {"the next patcher's insert is replaced, then the chain goes", true, false},
    };
    const ASpeakerArrangement stereo = arrangementOfTypes({kLeft, kRight});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool beforeGone = false, afterGone = false, insertGone = false;
        auto* before = new GoneWatched<PluxOpPatcher>(beforeGone, String(u"before"));
        auto* original = new PluxOpPatcher(String(u"original"));
        auto* after = new GoneWatched<PluxOpPatcher>(afterGone, String(u"after"));
        before->setArrangement(stereo, false);
        const auto link = [](PluxOpPatcher* a, PluxOpPatcher* b) {
            a->setNext(b);
            b->setPrevious(a);
            b->setArrangement(*a->getOutputArrangement(0), false);
            b->matchArrangements(ASpeakerArrangement(), ASpeakerArrangement(), true);
        };
        link(before, original);
        link(original, after);
        auto* insert = patcherCopyWatchedInsert(insertGone);
        after->setInnerOperator(insert, false, true);
        insert->release();
        // The original's output must name the insert before it is cloned, or the copy would have
        // nothing of the insert to keep.
        ASSERT_FALSE(original->getOutputEntry(0)->isEmpty());

        auto* copy = static_cast<PluxOpPatcher*>(original->clone());
        ASSERT_EQ(copy->getPrevious(), before);
        ASSERT_EQ(copy->getNext(), after);
        // Done after the clone: the original's table follows the change, while the copy's still
        // names the old insert.
        if (c.replaceNextInsert) after->setInnerOperator(nullptr, false, false);
        std::vector<PluxOpPatcher*> chain = {before, original, after};
        if (c.chainBackToFront) std::reverse(chain.begin(), chain.end());
        // The chain's own references are gone after this loop, so the three flags below can stay
        // false only through what the copy holds.
        for (PluxOpPatcher* p : chain) p->release();
        EXPECT_FALSE(beforeGone);
        EXPECT_FALSE(afterGone);
        EXPECT_FALSE(insertGone);

        // The copy still works with what it names (under ASan these reached freed memory).
        copy->rewire();
        auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
        EXPECT_TRUE(copy->storeAttributes(*attributes));
        copy->release();
        // The other half of the rule: what the copy kept alive must go with it. Neighbours that
        // stayed would mean a reference nobody gives back.
        EXPECT_TRUE(beforeGone);
        EXPECT_TRUE(afterGone);
        EXPECT_TRUE(insertGone);
    }
}

// --- wiring -----------------------------------------------------------------------------------

// The chain source -> first -> p (inner of innerSpeakers, fixed layout) -> output -> bus on
// chainSpeakers; extraDirect lists speakers that reach p's input both through the inner
// operator and directly from the first patcher.
struct WiringCase {
    // Becomes part of the generated test name, so it has to be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<int32> chainSpeakers;
    // Speakers of the chain that are not listed here go round the inner operator.
    std::vector<int32> innerSpeakers;
    int32 latency;
    bool active;
    std::vector<int32> extraDirect;
    // One for each input speaker of p with more than one source.
    int32 mergers;
    int32 delayPins; // -1: no input delay
    // One for each output speaker of the first patcher with more than one destination.
    int32 splittersOfFirst;
    // What p itself reports: the inner operator's latency, or 0 while p is inactive.
    int32 reportedLatency;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const WiringCase& c, std::ostream* out) {
    *out << c.name;
}

class PatcherWiring : public PatcherTables, public ::testing::WithParamInterface<WiringCase> {};

TEST_P(PatcherWiring, makesTheMergersSplittersAndInputDelayTheTablesCallFor) {
    const WiringCase& c = GetParam();
    ASpeakerArrangement chain;
    for (int32 type : c.chainSpeakers) chain.appendSpeaker(type);
    ASpeakerArrangement innerArrangement;
    for (int32 type : c.innerSpeakers) innerArrangement.appendSpeaker(type);

    beginChain(chain);
    PluxOpPatcher* p = patcher(u"p");
    p->setActive(c.active);
    inner = new LatentInsert(innerArrangement, c.latency, kBlock, false);
    p->setInnerOperator(inner, false, true);
    inner->release();
    for (int32 type : c.extraDirect) {
        const ASpeakerProperty speaker(type);
        // The insert is already in place, so this adds a second path for the speaker and does not
        // replace the one through the insert. Both tables get the entry, as they mirror each
        // other.
        first->addOutputConnection(speaker, p, 0, speaker);
        p->addInputConnection(speaker, first, 0, speaker);
    }
    p->rewire();
    endChain(chain);

    EXPECT_EQ(p->getLatencySamples(), c.reportedLatency);
    EXPECT_EQ(p->countMergers(), c.mergers);
    EXPECT_EQ(first->countSplitters(), c.splittersOfFirst);
    for (int32 i = 0; i < p->countMergers(); ++i) {
        EXPECT_TRUE(p->getMerger(i)->isTypeOf("PluxOpMerger"));
        EXPECT_EQ(p->getMerger(i)->getName(), String(u"patcher merger"));
    }
    for (int32 i = 0; i < first->countSplitters(); ++i)
        EXPECT_EQ(first->getSplitter(i)->getName(), String(u"patcher splitter"));
    if (c.delayPins < 0) {
        EXPECT_EQ(p->getInputDelay(), nullptr);
    } else {
        ASSERT_NE(p->getInputDelay(), nullptr);
        EXPECT_EQ(p->getInputDelay()->getName(), String(u"patcher input delay "));
        // The delay has one channel for each direct path into p. Speakers that arrive through the
        // insert are already late by its latency and take no channel.
        EXPECT_EQ(p->getInputDelay()->getInputChannelCount(), c.delayPins);
        EXPECT_EQ(p->getInputDelay()->getDelay(), c.latency);
    }
}

// In the case of the delayed direct source, left reaches p through the 64-sample insert and
// straight from the first patcher. The first patcher's left output has two destinations, hence one
// splitter; the direct branch gets one delay channel of 64 samples; the two paths then meet in one
// merger. Right goes through the insert only and needs none of these.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatcherWiring,
    ::testing::Values(
        WiringCase{"noLatencyNoDelay", {kLeft, kRight}, {kLeft}, 0, true, {}, 0, -1, 0, 0},
        WiringCase{"latencyDelaysThePassingSpeaker", {kLeft, kRight}, {kLeft}, 512, true, {}, 0, 1, 0, 512},
        WiringCase{"twoPassingSpeakersShareOneDelay",
                   {kLeft, kRight, kCenter},
                   {kLeft},
                   512,
                   true,
                   {},
                   0,
                   2,
                   0,
                   512},
        WiringCase{"inactivePatcherReportsNoLatencyAndDelaysNothing",
                   {kLeft, kRight},
                   {kLeft},
                   512,
                   false,
                   {},
                   0,
                   -1,
                   0,
                   0},
        WiringCase{"twoSourcesOnOneInputMeetInAMerger",
                   {kLeft, kRight},
                   {kLeft, kRight},
                   0,
                   true,
                   {kLeft},
                   1,
                   -1,
                   1,
                   0},
        WiringCase{"theDirectSourceOfAMergedInputIsDelayed",
                   {kLeft, kRight},
                   {kLeft, kRight},
                   64,
                   true,
                   {kLeft},
                   1,
                   1,
                   1,
                   64},
        WiringCase{"oneMergerPerMergedInput",
                   {kLeft, kRight},
                   {kLeft, kRight},
                   0,
                   true,
                   {kLeft, kRight},
                   2,
                   -1,
                   2,
                   0}),
    [](const ::testing::TestParamInfo<WiringCase>& info) { return std::string(info.param.name); });

TEST_F(PatcherTables, aThirdSourceAddsAPinToTheSameMerger) {
    beginChain(arrangementOfTypes({kLeft}));
    PluxOpPatcher* p = patcher(u"p");
    inner = new LatentInsert(arrangementOfTypes({kLeft}), 0, kBlock, false);
    p->setInnerOperator(inner, false, true);
    inner->release();
    // A second and a third source on p's left input, besides the inner operator.
    auto* side = add(new TestSignalSource(arrangementOfTypes({kLeft})));
    const ASpeakerProperty left(kLeft);
    // The side source is noted in p's input table alone. The first patcher is a patcher with an
    // output table of its own, so its connection is added on both sides.
    p->addInputConnection(left, side, 0, left);
    first->addOutputConnection(left, p, 0, left);
    p->addInputConnection(left, first, 0, left);
    p->rewire();

    ASSERT_EQ(p->countMergers(), 1);
    // Three pins for three sources: the inner operator, the side source and the first patcher. A
    // merger per added source would show as a count of 2 above.
    EXPECT_EQ(p->getMerger(0)->getInputChannelCount(), 3);
    EXPECT_EQ(p->getInputConnection(0, left)->getPeer(), p->getMerger(0));
}

TEST_F(PatcherTables, anInactivePatcherPassesEachCommonSpeakerStraightOn) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    inner = new LatentInsert(arrangementOfTypes({kLeft, kRight}), 0, kBlock);
    p->setInnerOperator(inner, false, true);
    inner->release();
    p->setActive(false);
    // The wires are made again after the switch, from the inactive state. Each input of p then
    // leads straight to the first patcher's speaker of the same type, with the insert left out.
    p->rewire();
    for (int32 type : {kLeft, kRight}) {
        const PluxSpeakerConnection* wire = p->getInputConnection(0, ASpeakerProperty(type));
        EXPECT_EQ(wire->getPeer(), first);
        EXPECT_EQ(wire->getPeerSpeaker().getType(), type);
        EXPECT_FALSE(inner->isInputConnected(0, ASpeakerProperty(type)));
    }
}

// --- delay compensation on the block road -------------------------------------------------------

struct CompensationCase {
    const char* name;
    int32 latency;
    int32 block;
    // Blocks times block size has to exceed the latency, or no sample with sound would be reached.
    // The long delay runs 12 * 64 = 768 samples for a latency of 512.
    int32 blocks;
};

void PrintTo(const CompensationCase& c, std::ostream* out) {
    *out << c.name;
}

class PatcherCompensation : public PatcherTables, public ::testing::WithParamInterface<CompensationCase> {
protected:
    // The block size is needed while the base fixture is being built; GoogleTest sets the
    // parameter before it constructs the fixture, so it can be read here.
    PatcherCompensation() : PatcherTables(GetParam().block) {}
};

// Left runs through an insert of the case's latency, right passes it: both reach the bus
// delayed by exactly that latency, sample for sample, whatever the block boundaries.
TEST_P(PatcherCompensation, aPathPastALatentInsertLinesUpWithThePathThroughIt) {
    const CompensationCase& c = GetParam();
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    // The insert covers left only, which leaves right as the path that the patcher has to delay
    // itself.
    inner = new LatentInsert(arrangementOfTypes({kLeft}), c.latency, c.block, false);
    p->setInnerOperator(inner, false, true);
    inner->release();
    endChain(arrangementOfTypes({kLeft, kRight}));
    start();
    ASSERT_NE(p->getInputDelay(), nullptr);
    EXPECT_EQ(p->getInputDelay()->getBlockSize(), c.block);

    int64 checked = 0;
    for (int32 b = 0; b < c.blocks; ++b) {
        block();
        const int64 blockStart = int64(b) * c.block;
        for (int32 k = 0; k < c.block; ++k) {
            // The source frame due at this position. With latency 150 and blocks of 64, block 2
            // starts at 128: sample 21 gives -1 and must be silent, sample 22 gives frame 0.
            const int64 frame = blockStart + k - c.latency;
            for (int32 channel = 0; channel < 2; ++channel) {
                if (frame < 0) {
                    ASSERT_EQ(busSample(channel, k), 0.0f)
                        << "channel " << channel << " sample " << blockStart + k;
                } else {
                    // Both channels are compared with the same frame number, so an error of one
                    // sample on either path shows, as does a shift that affects both alike.
                    ASSERT_EQ(busFrame(channel, k, channel), frame)
                        << "channel " << channel << " sample " << blockStart + k;
                    ++checked;
                }
            }
        }
    }
    // Guards against a case that runs too few blocks: the loop would then compare silence only and
    // pass without testing the delay.
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatcherCompensation,
                         ::testing::Values(CompensationCase{"withinOneBlock", 16, 64, 4},
                                           CompensationCase{"exactlyOneBlock", 64, 64, 4},
                                           CompensationCase{"acrossSeveralBlocks", 150, 64, 8},
                                           CompensationCase{"longDelay", 512, 64, 12},
                                           CompensationCase{"sixtyFourAtBlock256", 64, 256, 3},
                                           CompensationCase{"moreThanABlockOf256", 300, 256, 4}),
                         [](const ::testing::TestParamInfo<CompensationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PatcherTables, aChangedInnerLatencyRebuildsTheInputDelayAtEndSetup) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    auto* insert = new LatentInsert(arrangementOfTypes({kLeft}), 32, kBlock, false);
    p->setInnerOperator(insert, false, true);
    insert->release();
    endChain(arrangementOfTypes({kLeft, kRight}));
    start();
    ASSERT_NE(p->getInputDelay(), nullptr);
    EXPECT_EQ(p->getInputDelay()->getDelay(), 32);

    // The change is made between graph.edit() and the next start, with a full setup pass after it.
    // Changing the insert does not tell the patcher; the delay is expected to be right after
    // endSetup().
    graph.edit();
    insert->setDelay(96);
    graph.root.beginSetup();
    graph.root.endSetup();
    graph.root.applyPendingResumes();
    start();
    EXPECT_EQ(p->getInnerLatency(), 96);
    ASSERT_NE(p->getInputDelay(), nullptr);
    EXPECT_EQ(p->getInputDelay()->getDelay(), 96);

    // The new delay lines the paths up again.
    for (int32 b = 0; b < 4; ++b) block();
    // The last of the four blocks starts at 3 * kBlock, and its sample 10 carries the frame from
    // 96 samples earlier. If the old delay of 32 were still in use, right would be 64 frames ahead
    // of left.
    const int64 frame = 3 * kBlock + 10 - 96;
    EXPECT_EQ(busFrame(0, 10, 0), frame);
    EXPECT_EQ(busFrame(1, 10, 1), frame);
}

// An edit after blocks have run changes what the patcher runs each block (the input delay, the
// mergers, the previous patcher's splitters): the blocks after it run the parts the chain has
// then, and none of those it had before. Left runs through a 32-sample insert, right passes it
// (an input delay); after each edit both reach the bus undelayed, in step.
struct ChainEditCase {
    const char* name;
    // A plain function pointer, so the lambdas in the list cannot capture anything; what they need
    // comes in as arguments.
    void (*edit)(PluxOpPatcher* p, int32 block);
};

void PrintTo(const ChainEditCase& c, std::ostream* out) {
    *out << c.name;
}

class PatcherChainEdit : public PatcherTables, public ::testing::WithParamInterface<ChainEditCase> {};

TEST_P(PatcherChainEdit, theBlocksAfterAnEditRunTheChainAsItIsNow) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    PluxOpPatcher* p = patcher(u"p");
    auto* insert = new LatentInsert(arrangementOfTypes({kLeft}), 32, kBlock, false);
    p->setInnerOperator(insert, false, true);
    insert->release();
    endChain(arrangementOfTypes({kLeft, kRight}));
    start();
    // Blocks have to run before the edit, so that the parts about to be dropped have been in use
    // and the delay holds samples of the right channel.
    for (int32 b = 0; b < 3; ++b) block();
    ASSERT_NE(p->getInputDelay(), nullptr);
    // Shows that right was really delayed before the edit: block 2, sample 10, 32 samples late.
    // Without this the test could pass on a chain that never had a delay.
    ASSERT_EQ(busFrame(1, 10, 1), 2 * kBlock + 10 - 32);

    graph.edit();
    GetParam().edit(p, kBlock);
    // The setup pass and the pending resumes come before the restart, so the blocks below run on
    // what the edited chain calls for.
    graph.root.beginSetup();
    graph.root.endSetup();
    graph.root.applyPendingResumes();
    start();
    EXPECT_EQ(p->getInputDelay(), nullptr);
    for (int32 b = 0; b < 3; ++b) {
        block();
        // Compares the two channels with each other. If a delay from before the edit still ran,
        // right would trail left by 32 samples.
        ASSERT_EQ(busFrame(0, 10, 0), busFrame(1, 10, 1)) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PatcherChainEdit,
                         ::testing::Values(ChainEditCase{"insertRemoved",
                                                         [](PluxOpPatcher* p, int32) {
                                                             p->setInnerOperator(nullptr, false, true);
                                                         }},
                                           ChainEditCase{"insertWithoutLatency",
                                                         [](PluxOpPatcher* p, int32 block) {
                                                             // The new insert still takes left, so right still
                                                             // goes round it; with a latency of 0 there is
                                                             // nothing left to compensate and the delay has to
                                                             // go.
                                                             auto* plain =
                                                                 new LatentInsert(arrangementOfTypes({kLeft}),
                                                                                  0, block, false);
                                                             p->setInnerOperator(plain, false, true);
                                                             plain->release();
                                                         }},
                                           ChainEditCase{"patcherInactive",
                                                         [](PluxOpPatcher* p, int32) {
                                                             // The insert is not removed here. The patcher goes
                                                             // inactive and the new wires lead both speakers past
                                                             // the insert, so its 32 samples no longer count.
                                                             p->setActive(false);
                                                             p->rewire();
                                                         }}),
                         [](const ::testing::TestParamInfo<ChainEditCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
