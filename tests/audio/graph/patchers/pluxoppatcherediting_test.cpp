// Editing a patcher's remembered connections, as the connections window does: toggling the
// direct path of a speaker, rotating entries, resetting. The tables change, a parent process
// channel is asked to rebuild, and nothing changes where nothing can.
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "tests/audio/graph/patchertesting.h"

using namespace patchertesting;

namespace {

// Stands in for the process channel: counts the rebuild requests of its patchers.
class FakeProcessChannel : public PluxProcessUnit {
public:
    FakeProcessChannel() : PluxProcessUnit(String(u"channel")) {}
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "PluxProcessChannel") ||
               PluxProcessUnit::isTypeOf(name, checkBases);
    }
    void notify(CmObject* sender, int32 message) override {
        if (message == PluxOpPatcher::kRebuildRequest && sender) ++rebuilds;
    }
    int32 rebuilds = 0;
};

// first -> p, children of a fake process channel.
class PatcherEditing : public ::testing::Test {
protected:
    void build(const std::vector<int32>& chainSpeakers, const std::vector<int32>& innerSpeakers) {
        chain.build(chainSpeakers, innerSpeakers, true, channel);
        first = chain.first;
        p = chain.p;
        inner = chain.inner;
        channel->rebuilds = 0;
    }
    void TearDown() override { channel->release(); }

    std::vector<Entry> out(int32 speaker) const { return chain.out(speaker); }
    std::vector<Entry> in(int32 speaker) const { return chain.in(speaker); }
    std::vector<std::vector<Entry>> tables() const { return chain.tables(); }

    FakeProcessChannel* channel = new FakeProcessChannel;
    TwoPatchers chain;
    PluxOpPatcher* first = nullptr;
    PluxOpPatcher* p = nullptr;
    PluxOperator* inner = nullptr;
};

TEST_F(PatcherEditing, togglingTheDirectPathSwitchesBothEndsAndAsksTheChannelToRebuild) {
    build({kLeft, kRight, kCenter}, {kLeft, kRight});
    const ASpeakerProperty center(kCenter);
    ASSERT_TRUE(p->isConnectedFromPrevious(center));

    EXPECT_TRUE(p->toggleConnection(center));
    EXPECT_TRUE(out(kCenter).empty());
    EXPECT_TRUE(in(kCenter).empty());
    EXPECT_FALSE(p->isConnectedFromPrevious(center));
    EXPECT_EQ(channel->rebuilds, 1);

    EXPECT_TRUE(p->toggleConnection(center));
    EXPECT_EQ(out(kCenter), (std::vector<Entry>{{"p", 0, kCenter}}));
    EXPECT_EQ(in(kCenter), (std::vector<Entry>{{"first", 0, kCenter}}));
    EXPECT_EQ(channel->rebuilds, 2);
}

struct RefusedToggle {
    const char* name;
    int32 speaker;
};

class PatcherToggleRefused : public PatcherEditing, public ::testing::WithParamInterface<RefusedToggle> {};

TEST_P(PatcherToggleRefused, changesNothingAndAnswersFalse) {
    build({kLeft, kRight, kCenter}, {kLeft, kRight});
    // Lfe is a speaker of p only (its base widens it), not of the previous patcher.
    p->PluxOpPatcher::setArrangement(arrangementOfTypes({kLeft, kRight, kCenter, kLfe}), false);
    channel->rebuilds = 0;
    const auto before = tables();
    EXPECT_FALSE(p->toggleConnection(ASpeakerProperty(GetParam().speaker)));
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(channel->rebuilds, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatcherToggleRefused,
                         ::testing::Values(RefusedToggle{"carriedByTheInnerOperatorOnBothSides", kLeft},
                                           RefusedToggle{"notAnOutputOfThePreviousPatcher", kLfe},
                                           RefusedToggle{"notAnInputOfThePatcher", kLeftSurround}),
                         [](const ::testing::TestParamInfo<RefusedToggle>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PatcherEditing, toggleWithoutAPreviousPatcherAnswersFalse) {
    build({kLeft, kRight}, {});
    EXPECT_FALSE(first->toggleConnection(ASpeakerProperty(kLeft)));
}

struct RotationCase {
    const char* name;
    std::vector<int32> chain;
    std::vector<int32> inner;
    int32 outputSteps;
    int32 inputSteps;
    bool moved;
    // Lists of first's output table, then of p's input table, speaker by speaker (when moved).
    std::vector<std::vector<Entry>> after;
};

void PrintTo(const RotationCase& c, std::ostream* out) {
    *out << c.name;
}

class PatcherRotation : public PatcherEditing, public ::testing::WithParamInterface<RotationCase> {};

// Only the previous patcher's side rotated by one on left, right, centre around a stereo insert:
// the insert is fed by right and centre, its outputs stay where they were, and left passes it
// into p's left.
const std::vector<std::vector<Entry>> kOutputSideRotated = {
    {{"p", 0, kLeft}},      {{"inner", 0, kLeft}},
    {{"inner", 0, kRight}}, {{"inner", 0, kLeft}, {"first", 0, kLeft}},
    {{"inner", 0, kRight}}, {}};

TEST_P(PatcherRotation, rotatesFreeEntriesOnly) {
    const RotationCase& c = GetParam();
    build(c.chain, c.inner);
    const auto before = tables();

    EXPECT_EQ(p->rotateEntries(c.outputSteps, c.inputSteps), c.moved);
    EXPECT_EQ(channel->rebuilds, c.moved ? 1 : 0);
    EXPECT_EQ(tables(), c.moved ? c.after : before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatcherRotation,
    ::testing::Values(
        RotationCase{"oneInputDoesNothing", {kLeft}, {}, 1, 1, false, {}},
        RotationCase{"entriesTheInsertCarriesStay", {kLeft, kRight}, {kLeft, kRight}, 1, 1, false, {}},
        // The free centre entry moves to the front on both sides: right and centre now enter
        // the insert's left and right, left passes it.
        RotationCase{"bothSidesTogether",
                     {kLeft, kRight, kCenter},
                     {kLeft, kRight},
                     1,
                     1,
                     true,
                     {{{"p", 0, kLeft}},
                      {{"inner", 0, kLeft}},
                      {{"inner", 0, kRight}},
                      {{"first", 0, kLeft}},
                      {{"inner", 0, kLeft}},
                      {{"inner", 0, kRight}}}},
        RotationCase{
            "outputSideAlone", {kLeft, kRight, kCenter}, {kLeft, kRight}, 1, 0, true, kOutputSideRotated},
        // Different steps rotate one side alone: the input side stays as it was.
        RotationCase{"differentStepsMoveTheOutputSideAlone",
                     {kLeft, kRight, kCenter},
                     {kLeft, kRight},
                     1,
                     2,
                     true,
                     kOutputSideRotated},
        RotationCase{"backwardsMovesTheFirstFreeEntryToTheEnd",
                     {kCenter, kLeft, kRight},
                     {kLeft, kRight},
                     -1,
                     -1,
                     true,
                     {{{"inner", 0, kLeft}},
                      {{"inner", 0, kRight}},
                      {{"p", 0, kRight}},
                      {{"inner", 0, kLeft}},
                      {{"inner", 0, kRight}},
                      {{"first", 0, kRight}}}}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

TEST_F(PatcherEditing, refreshMatchesTheTablesAnew) {
    build({kLeft, kRight, kCenter}, {kLeft, kRight});
    const auto matched = tables();
    ASSERT_TRUE(p->toggleConnection(ASpeakerProperty(kCenter)));
    ASSERT_NE(tables(), matched);
    channel->rebuilds = 0;
    p->refreshConnections();
    EXPECT_EQ(tables(), matched);
    EXPECT_EQ(channel->rebuilds, 1);
}

TEST_F(PatcherEditing, editsOnAPatcherOutsideAChannelAskNobody) {
    build({kLeft, kRight, kCenter}, {kLeft, kRight});
    auto* loose = new PluxOpPatcher(String(u"loose"));
    loose->setPrevious(first);
    loose->setArrangement(arrangementOfTypes({kLeft, kRight, kCenter}), false);
    EXPECT_TRUE(loose->toggleConnection(ASpeakerProperty(kCenter)));
    EXPECT_EQ(channel->rebuilds, 0);
    loose->release();
}

TEST_F(PatcherEditing, clearingTheTablesKeepsOneEmptyListPerSpeaker) {
    build({kLeft, kRight}, {kLeft, kRight});
    p->clearInputConnections();
    first->clearOutputConnections();
    EXPECT_EQ(tables(), (std::vector<std::vector<Entry>>(4)));
}

} // namespace
