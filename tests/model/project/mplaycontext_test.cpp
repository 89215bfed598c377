// Play contexts: the chain from the project root down to an event through every container above
// it, each context holding its parent, and the placement each container contributes.
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mplaycontext.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An event with a start of its own.
class PlayContextTestEvent : public MEvent {
public:
    explicit PlayContextTestEvent(double start) : start(start) {}
    CmObject* clone() const override { return new PlayContextTestEvent(*this); }
    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double) override {}
    double getLength() const override { return 0.0; }
    int32 getStackingKind() const override { return kStackByStart; }

private:
    double start;
};

// A part whose own content starts where the part does.
class PlayContextTestPart : public MPartEvent {
public:
    PlayContextTestPart() = default;
    PlayContextTestPart(const PlayContextTestPart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new PlayContextTestPart(*this); }
    int32 getStackingKind() const override { return kStackByStart; }
};

// Root > track list > track "A" > part at 4 s > event at 1 s; and root > folder > inner list >
// track "B" > event at 2 s. A free node of the project (no owner event) holds a loose event.
class PlayContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = new MRoot(nullptr);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();

        auto* content = new MListNode(u"A");
        trackA = new MTrackEvent(content);
        content->release();
        ASSERT_TRUE(list->addEvent(trackA));
        part = new PlayContextTestPart;
        auto* partContent = new MListNode(u"Part");
        part->setContentNode(partContent);
        partContent->release();
        part->setStart(4.0);
        ASSERT_TRUE(content->addEvent(part));
        inPart = new PlayContextTestEvent(1.0);
        ASSERT_TRUE(partContent->addEvent(inPart));

        folder = new MTrackEvent;
        auto* inner = new MTrackList(u"Inner");
        folder->setDataNode(inner);
        inner->release();
        ASSERT_TRUE(list->addEvent(folder));
        auto* contentB = new MListNode(u"B");
        trackB = new MTrackEvent(contentB);
        contentB->release();
        ASSERT_TRUE(inner->addEvent(trackB));
        inB = new PlayContextTestEvent(2.0);
        ASSERT_TRUE(contentB->addEvent(inB));

        loose = new MListNode(u"Loose");
        loose->setRoot(root);
        looseEvent = new PlayContextTestEvent(3.0);
        ASSERT_TRUE(loose->addEvent(looseEvent));
    }
    void TearDown() override {
        loose->setRoot(nullptr);
        loose->release();
        root->release();
    }

    // The objects of the chain, root first.
    static std::vector<MEvent*> chainOf(MPlayContext* context) {
        std::vector<MEvent*> objects;
        for (MPlayContext* c = context; c; c = c->getParent())
            objects.insert(objects.begin(), c->getObject());
        return objects;
    }

    MRoot* root = nullptr;
    MTrackEvent* trackA = nullptr;
    MPartEvent* part = nullptr;
    MEvent* inPart = nullptr;
    MTrackEvent* folder = nullptr;
    MTrackEvent* trackB = nullptr;
    MEvent* inB = nullptr;
    MListNode* loose = nullptr;
    MEvent* looseEvent = nullptr;
};

TEST_F(PlayContextTest, chainsRunFromTheRootDownToTheEvent) {
    MEvent* rootEvent = root;
    struct Case {
        const char* what;
        MEvent* event;
        std::vector<MEvent*> chain;
        // Project seconds of the object's content origin, where its own context starts.
        double start;
    };
    const Case cases[] = {
        {"the root alone", rootEvent, {rootEvent}, 0.0},
        {"a track of the root's list", trackA, {rootEvent, trackA}, 0.0},
        {"a part on a track", part, {rootEvent, trackA, part}, 4.0},
        {"an event in a part", inPart, {rootEvent, trackA, part, inPart}, 5.0},
        {"a track in a folder", trackB, {rootEvent, folder, trackB}, 0.0},
        {"an event on a track in a folder", inB, {rootEvent, folder, trackB, inB}, 2.0},
        {"a node without owner stops the walk", looseEvent, {rootEvent, looseEvent}, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MPlayContext* context = makePlayContext(c.event);
        ASSERT_NE(context, nullptr);
        EXPECT_TRUE(context->isTypeOf("MPlayContext"));
        EXPECT_TRUE(context->isTypeOf("MContext"));
        EXPECT_EQ(chainOf(context), c.chain);
        EXPECT_EQ(context->getRoot(), root);
        EXPECT_DOUBLE_EQ(context->getStart().convertTo(gSecondsDomain), c.start);
        context->release();
    }
}

TEST_F(PlayContextTest, noContextWithoutAnEventOrAProject) {
    EXPECT_EQ(makePlayContext(nullptr), nullptr);
    PlayContextTestEvent alone(1.0);
    EXPECT_EQ(makePlayContext(&alone), nullptr);
    auto* away = new MListNode(u"Away");
    auto* track = new MTrackEvent(away);
    away->release();
    EXPECT_EQ(makePlayContext(track), nullptr);
    track->release();
}

TEST_F(PlayContextTest, theEventsContextKeepsItsParentsAndClonesShareThem) {
    MPlayContext* context = makePlayContext(inPart);
    ASSERT_NE(context, nullptr);
    MPlayContext* parent = context->getParent();
    ASSERT_NE(parent, nullptr);
    auto* copy = static_cast<MPlayContext*>(context->clone());
    context->release();
    // The copy holds the chain on its own.
    EXPECT_TRUE(copy->isTypeOf("MPlayContext"));
    EXPECT_EQ(copy->getParent(), parent);
    EXPECT_EQ(chainOf(copy), (std::vector<MEvent*>{root, trackA, part, inPart}));
    copy->release();
}

} // namespace
