// Part events: shared content nodes, splitting a part with the events it shows, gluing two parts,
// the vertical position in the attribute form, and adding events on a thread that reads its root.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/model/edit/onetrackproject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr double kPartEps = 1e-9;

// A part that gives a copy without content (kind 1), as split needs.
class SplitTestPart : public MPartEvent {
public:
    CMOBJECT_CLASS(SplitTestPart, MPartEvent)
    SplitTestPart() = default;
    SplitTestPart(const SplitTestPart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new SplitTestPart(*this); }
    int32 getStackingKind() const override { return kStackByVertical; }
    MEvent* duplicate(int32 mode) override {
        if (mode != 1) return MPartEvent::duplicate(mode);
        auto* copy = new SplitTestPart(*this);
        copy->setContentNode(nullptr);
        return copy;
    }
};

CMOBJECT_REGISTER(SplitTestPart, MPartEvent, 0)

// A part class without a kind-1 copy.
class PlainPart : public MPartEvent {
public:
    FOBJECT_TYPE(PlainPart, MPartEvent)
    PlainPart() = default;
    PlainPart(const PlainPart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new PlainPart(*this); }
    int32 getStackingKind() const override { return kStackByVertical; }
};

// An event that gives no copy.
class UncopyableEvent : public AttributeTestEvent {
public:
    FOBJECT_TYPE(UncopyableEvent, AttributeTestEvent)
    CmObject* clone() const override { return nullptr; }
};

// Rejects every event.
class RejectAll : public MEventFilter {
public:
    bool accepts(MEvent*) override { return false; }
};

// A track that counts the write warnings of the parts it records into.
class PartRecordingTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(PartRecordingTrack, MTrackEvent)
    explicit PartRecordingTrack(MDataNode* node) : MTrackEvent(node) {}
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(MTrackEvent::kWriteAccessInRecord)) ++warnings;
        return MTrackEvent::handleMessage(message);
    }
    int32 warnings = 0;
};

// A project with one seconds track whose node holds the parts under test.
class PartTest : public ::testing::Test, protected OneTrackProject {
protected:
    // A part on the track from start to start + length holding events given as (local start,
    // length) pairs.
    template <class Part = SplitTestPart>
    Part* addPart(double start, double length, std::vector<std::pair<double, double>> events) {
        auto* part = new Part;
        part->setStart(start);
        part->setLength(length);
        auto* content = new MPartNode(u"Content");
        part->setContentNode(content);
        content->release();
        for (auto [s, l] : events) {
            auto* event = new AttributeTestEvent;
            event->start = s;
            event->length = l;
            content->addEvent(event);
        }
        trackNode->addEvent(part);
        return part;
    }

    // The (absolute start, absolute end) of each event the part shows, ordered by start.
    std::vector<std::pair<double, double>> spans(MPartEvent* part) {
        MContext inner(trackContext, part);
        std::vector<std::pair<double, double>> out;
        MDataNode* node = part->getContentNode();
        for (int32 i = 0; i < node->getEventCount(); ++i) {
            MEvent* event = node->getEventAt(i);
            out.emplace_back(inner.getEventStart(event), inner.getEventEnd(event));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void expectSpans(MPartEvent* part, std::vector<std::pair<double, double>> expected) {
        auto got = spans(part);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, expected[i].first, kPartEps) << "event " << i;
            EXPECT_NEAR(got[i].second, expected[i].second, kPartEps) << "event " << i;
        }
    }
};

TEST_F(PartTest, splitRefusesPositionsOutsideThePartsInterior) {
    SplitTestPart* part = addPart(10.0, 10.0, {{1.0, 2.0}});
    for (double at : {10.0, 20.0, 5.0, 25.0}) {
        MEvent* left = track;
        MEvent* right = track;
        EXPECT_FALSE(part->split(trackContext, at, &left, &right)) << at;
        EXPECT_EQ(left, nullptr) << at;
        EXPECT_EQ(right, nullptr) << at;
    }
    EXPECT_EQ(part->getContentNode()->getEventCount(), 1);
}

// Around the split position: an event starting 5e-6 s before it counts as starting there; one
// starting 2e-5 s before it and reaching past it is cut in two; the part split stays unchanged.
TEST_F(PartTest, splitDistributesTheEventsBetweenTwoNewNodes) {
    SplitTestPart* part =
        addPart(10.0, 10.0, {{1.0, 2.0}, {5.0 - 0.000005, 1.0}, {5.0 - 0.00002, 2.0}, {7.0, 1.0}});
    MEvent* left = nullptr;
    MEvent* right = nullptr;
    ASSERT_TRUE(part->split(trackContext, 15.0, &left, &right));
    auto* l = static_cast<MPartEvent*>(left);
    auto* r = static_cast<MPartEvent*>(right);
    EXPECT_NEAR(trackContext->getEventStart(l), 10.0, kPartEps);
    EXPECT_NEAR(trackContext->getEventEnd(l), 15.0, kPartEps);
    EXPECT_NEAR(trackContext->getEventStart(r), 15.0, kPartEps);
    EXPECT_NEAR(trackContext->getEventEnd(r), 20.0, kPartEps);
    EXPECT_NE(l->getContentNode(), part->getContentNode());
    EXPECT_NE(r->getContentNode(), l->getContentNode());
    EXPECT_TRUE(l->getContentNode()->isTypeOf("MPartNode", false));
    expectSpans(l, {{11.0, 13.0}, {15.0 - 0.00002, 15.0}});
    expectSpans(r, {{15.0 - 0.000005, 16.0 - 0.000005}, {15.0, 17.0 - 0.00002}, {17.0, 18.0}});
    EXPECT_EQ(part->getContentNode()->getEventCount(), 4);
    EXPECT_EQ(l->getRoot(), root);
    left->release();
    right->release();
}

TEST_F(PartTest, aRejectingFilterKeepsAnEventAcrossThePositionWholeOnTheLeft) {
    SplitTestPart* part = addPart(10.0, 10.0, {{4.0, 2.0}});
    RejectAll filter;
    MEvent* left = nullptr;
    MEvent* right = nullptr;
    ASSERT_TRUE(part->split(trackContext, 15.0, &left, &right, &filter));
    expectSpans(static_cast<MPartEvent*>(left), {{14.0, 16.0}});
    EXPECT_EQ(static_cast<MPartEvent*>(right)->getContentNode()->getEventCount(), 0);
    left->release();
    right->release();
}

TEST_F(PartTest, splitFailsWithoutChangeForAPartClassWithoutAContentlessCopy) {
    PlainPart* part = addPart<PlainPart>(10.0, 10.0, {{1.0, 2.0}});
    MEvent* left = nullptr;
    MEvent* right = nullptr;
    EXPECT_FALSE(part->split(trackContext, 15.0, &left, &right));
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(right, nullptr);
    EXPECT_EQ(part->getContentNode()->getEventCount(), 1);
}

// A (0-10 s) glued with B (8-20 s): A's events before 10 s, cut at 10 s, then B's events that
// end after 8 s, starting no earlier than 8 s.
TEST_F(PartTest, glueJoinsTwoOverlappingPartsWithTrimming) {
    SplitTestPart* a = addPart(0.0, 10.0, {{1.0, 2.0}, {8.0, 4.0}, {10.0, 1.0}});
    SplitTestPart* b = addPart(8.0, 12.0, {{-1.0, 2.0}, {0.0, 1.0}, {5.0, 2.0}, {-3.0, 1.0}});
    MEvent* joined = b->glue(trackContext, a);
    ASSERT_NE(joined, nullptr);
    auto* part = static_cast<MPartEvent*>(joined);
    EXPECT_NEAR(trackContext->getEventStart(part), 0.0, kPartEps);
    EXPECT_NEAR(trackContext->getEventEnd(part), 20.0, kPartEps);
    expectSpans(part, {{1.0, 3.0}, {8.0, 9.0}, {8.0, 9.0}, {8.0, 10.0}, {13.0, 15.0}});
    // The joined part has a node of its own: the parts glued keep their events.
    EXPECT_NE(part->getContentNode(), a->getContentNode());
    EXPECT_EQ(a->getContentNode()->getEventCount(), 3);
    EXPECT_EQ(b->getContentNode()->getEventCount(), 4);
    joined->release();
}

// The pieces of a split and a joined part replace the parts they come from: an event that
// cannot be copied into them makes the whole operation fail, with every part as it was.
TEST_F(PartTest, anEventThatCannotBeCopiedMakesSplitAndGlueFail) {
    struct Case {
        const char* where;
        bool glue;
        bool inLater; // glue: the event lies in the later part
        double localStart;
    };
    const Case cases[] = {{"split, left piece", false, false, 1.0},
                          {"split, right piece", false, false, 7.0},
                          {"glue, earlier part", true, false, 1.0},
                          {"glue, later part", true, true, 5.0}};
    for (const Case& c : cases) {
        SplitTestPart* a = addPart(0.0, 10.0, {{2.0, 1.0}});
        SplitTestPart* b = addPart(8.0, 12.0, {{6.0, 1.0}});
        auto* stuck = new UncopyableEvent;
        stuck->start = c.localStart;
        stuck->length = 1.0;
        ASSERT_TRUE((c.inLater ? b : a)->getContentNode()->addEvent(stuck)) << c.where;
        if (c.glue) {
            EXPECT_EQ(b->glue(trackContext, a), nullptr) << c.where;
            EXPECT_EQ(a->glue(trackContext, b), nullptr) << c.where;
        } else {
            MEvent* left = track;
            MEvent* right = track;
            EXPECT_FALSE(a->split(trackContext, 5.0, &left, &right)) << c.where;
            EXPECT_EQ(left, nullptr) << c.where;
            EXPECT_EQ(right, nullptr) << c.where;
        }
        EXPECT_EQ(a->getContentNode()->getEventCount(), c.inLater ? 1 : 2) << c.where;
        EXPECT_EQ(b->getContentNode()->getEventCount(), c.inLater ? 2 : 1) << c.where;
        trackNode->removeEvent(a);
        trackNode->removeEvent(b);
        a->release();
        b->release();
    }
}

// On a track whose connection keeps events whole the same glue cuts nothing and moves nothing:
// A's events that start before 10 s stay whole, B's events that start at or after 8 s come over
// where they are.
TEST_F(PartTest, glueOnATrackThatKeepsEventsWholeNeitherTrimsNorMoves) {
    auto* connection = new MTrack(root, PDeviceConnection());
    connection->setGlueKeepsEvents(true);
    ASSERT_TRUE(track->setTrack(connection));
    SplitTestPart* a = addPart(0.0, 10.0, {{1.0, 2.0}, {8.0, 4.0}, {10.0, 1.0}});
    SplitTestPart* b = addPart(8.0, 12.0, {{-1.0, 2.0}, {0.0, 1.0}, {5.0, 2.0}, {-3.0, 1.0}});
    MEvent* joined = b->glue(trackContext, a);
    ASSERT_NE(joined, nullptr);
    auto* part = static_cast<MPartEvent*>(joined);
    EXPECT_NEAR(trackContext->getEventEnd(part), 20.0, kPartEps);
    std::vector<std::pair<double, double>> got = spans(part);
    std::sort(got.begin(), got.end());
    const std::vector<std::pair<double, double>> expected = {
        {1.0, 3.0}, {8.0, 9.0}, {8.0, 12.0}, {13.0, 15.0}};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, kPartEps) << "event " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, kPartEps) << "event " << i;
    }
    joined->release();
}

TEST_F(PartTest, glueRefusesOtherClassesAndPartsWithoutContent) {
    SplitTestPart* a = addPart(0.0, 10.0, {{1.0, 2.0}});
    PlainPart* other = addPart<PlainPart>(10.0, 10.0, {{1.0, 2.0}});
    auto* empty = new SplitTestPart;
    empty->setStart(10.0);
    empty->setLength(5.0);
    EXPECT_EQ(a->glue(trackContext, other), nullptr);
    EXPECT_EQ(a->glue(trackContext, nullptr), nullptr);
    EXPECT_EQ(a->glue(trackContext, empty), nullptr);
    EXPECT_EQ(empty->glue(trackContext, a), nullptr);
    empty->release();
}

TEST_F(PartTest, aCopySharesTheNodeAndCountsAsAnotherInstance) {
    SplitTestPart* part = addPart(0.0, 10.0, {{1.0, 2.0}});
    MDataNode* node = part->getContentNode();
    const int32 before = node->countInstances();
    auto* copy = static_cast<SplitTestPart*>(part->clone());
    EXPECT_EQ(copy->getContentNode(), node);
    trackNode->addEvent(copy);
    EXPECT_EQ(node->countInstances(), before + 1);
    trackNode->removeEvent(copy);
    copy->release();
    EXPECT_EQ(node->countInstances(), before);
}

// A part is registered without a creator (it is abstract) and answers as a part with content
// that can be edited; its node class makes nodes.
TEST(PartAttributes, registrationAndPartQueries) {
    EXPECT_EQ(MPartEvent::metaClass.createInstance(), nullptr);
    EXPECT_EQ(MPartEvent::metaClass.getParent(), &MEvent::metaClass);
    FUnknown* made = MPartNode::metaClass.createInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(castToCmObject(made)->isTypeOf("MPartNode", false));
    made->release();
    SplitTestPart part;
    EXPECT_TRUE(part.isPart());
    EXPECT_TRUE(part.hasEditableContent());
}

TEST(PartAttributes, verticalIsStoredOnlyWhenSet) {
    struct Case {
        int32 vertical;
        bool stored;
    };
    for (Case c : {Case{0, false}, Case{3, true}, Case{-2, true}}) {
        SplitTestPart part;
        part.setVertical(c.vertical);
        FAttributes tree;
        ASSERT_TRUE(part.storeAttributes(tree));
        int32 value = 0;
        EXPECT_EQ(tree.getInt("Vertical", value), c.stored) << c.vertical;
        SplitTestPart back;
        back.setVertical(99);
        EXPECT_TRUE(back.restoreAttributes(tree));
        EXPECT_EQ(back.getVertical(), c.vertical);
    }
}

// The binary form carries the vertical position as an ID attribute only while it is written and
// read: neither the part written nor the part read keeps the entry.
TEST(PartAttributes, binaryFormCarriesTheVerticalPosition) {
    for (int32 vertical : {0, 7}) {
        SplitTestPart part;
        part.setLength(4.0);
        part.setVertical(vertical);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            EXPECT_TRUE(writer.writeObject(&part));
        }
        EXPECT_EQ(part.findAttribute(MPartEvent::kVerticalKey), nullptr);
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        CmObject* object = reader.readObject("MPartEvent");
        ASSERT_NE(object, nullptr) << vertical;
        ASSERT_TRUE(object->isTypeOf("SplitTestPart", false));
        auto* back = static_cast<SplitTestPart*>(object);
        EXPECT_EQ(back->getVertical(), vertical);
        EXPECT_DOUBLE_EQ(back->getLength(), 4.0);
        EXPECT_EQ(back->findAttribute(MPartEvent::kVerticalKey), nullptr);
        object->release();
    }
    // An archive without a stream gives nothing to read: the load fails.
    SplitTestPart part;
    CmBinaryArchive empty(nullptr, false);
    EXPECT_FALSE(part.load(empty));
}

// A thread that reads a node of the project through a read accessor may add events to another
// node of the same project: the write lock lets in a thread whose own reads are the only ones.
TEST_F(PartTest, aReaderAddsToTheSameRootWithoutWaitingForItself) {
    SplitTestPart* part = addPart(0.0, 10.0, {{1.0, 2.0}});
    ASSERT_EQ(part->getContentNode()->getRoot(), root) << "the accessors must lock the root";
    MAccessor* reading = part->getContentNode()->newAccessor(MAccessor::kRead);
    ASSERT_NE(reading, nullptr);
    auto* event = new AttributeTestEvent;
    event->start = 3.0;
    event->length = 1.0;
    EXPECT_TRUE(part->getContentNode()->addEvent(event));
    reading->release();
    EXPECT_EQ(part->getContentNode()->getEventCount(), 2);
}

TEST_F(PartTest, writingAPartThatRecordsWarnsItsTrack) {
    auto* node = new MListNode(u"Recording");
    auto* recorder = new PartRecordingTrack(node);
    trackList->addEvent(recorder);
    auto* part = new SplitTestPart;
    part->setLength(10.0);
    auto* content = new MPartNode(u"Content");
    part->setContentNode(content);
    content->release();
    node->addEvent(part);
    struct Case {
        bool recording;
        int32 mode;
        int32 warnings;
    };
    for (Case c : {Case{false, MAccessor::kWrite, 0}, Case{true, MAccessor::kRead, 0},
                   Case{true, MAccessor::kWrite, 1}}) {
        recorder->warnings = 0;
        part->setFlag(MEvent::kRecording, c.recording);
        MAccessor* accessor = content->newAccessor(c.mode);
        ASSERT_NE(accessor, nullptr);
        accessor->release();
        EXPECT_EQ(recorder->warnings, c.warnings) << c.recording << " " << c.mode;
    }
    part->setFlag(MEvent::kRecording, false);
    node->release();
}

} // namespace
