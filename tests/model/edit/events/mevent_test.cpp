// The event base: its flags word and the edit abilities it gives, copying, times and their
// order, the picking order of overlapping events, neighbours of the same class, searches of the
// content tree, and the stored forms (attribute tree and binary archive) with their refusals.
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/onetrackproject.h"
#include "tests/support/nodeuserevent.h"
#include "tests/support/timedtestevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares unequal to everything, itself included, so the tests below check for it with std::isnan
// and never with EXPECT_EQ.
constexpr double kEventNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A four-character attribute id, the first character in the lowest byte.
constexpr int32 id(const char (&text)[5]) {
    // Each character goes through uint8 first, so one above 0x7F cannot sign-extend into its
    // neighbours, and the shifts are unsigned, so the top byte cannot overflow. "Colr" (0x43,
    // 0x6F, 0x6C, 0x72) becomes 0x726C6F43. The parameter is an array of five, the terminating
    // zero included, so a literal of any other length does not compile.
    return int32(uint32(uint8(text[0])) | uint32(uint8(text[1])) << 8 | uint32(uint8(text[2])) << 16 |
                 uint32(uint8(text[3])) << 24);
}

// Walks a fixed list of events, as a node's accessor would.
class ListedAccessor : public MAccessor {
public:
    // The list is taken by value: later changes to the event's content do not disturb a walk in
    // progress. The pointers are not counted, so the events must outlive the accessor.
    explicit ListedAccessor(std::vector<MEvent*> events) : MAccessor(kUnlocked), events(std::move(events)) {}
    // A single pass: at the end position stays where it is, so further calls go on answering null.
    MEvent* next() override { return position < events.size() ? events[position++] : nullptr; }
    // The whole list, not what is left of it: after two calls of next() on three events it still
    // answers 3.
    int32 count() override { return int32(events.size()); }

private:
    std::vector<MEvent*> events;
    size_t position = 0;
};

} // namespace

// A plain event that keeps its times, stacking answers and content as fields. Not in the
// anonymous namespace: it is registered by name so that archives can make it again.
class EventBaseTestEvent : public TimedTestEvent<> {
public:
    CMOBJECT_CLASS(EventBaseTestEvent, MEvent)

    EventBaseTestEvent() = default;
    // Copies the added fields member by member. node and content are plain pointers, so a copy
    // shows the same node and the same content events as its source and owns neither.
    EventBaseTestEvent(const EventBaseTestEvent&) = default;

    CmObject* clone() const override { return new EventBaseTestEvent(*this); }
    int32 getStackingKind() const override { return kind; }
    int32 getPriority() const override { return priority; }
    int32 getVertical() const override { return vertical; }
    bool isPointEvent() const override { return point; }
    uint16 getStorableFlags() const override { return storable; }
    // The test owns the node; no reference is kept.
    bool setDataNode(MDataNode* value) override {
        node = value;
        return true;
    }
    MDataNode* getDataNode() const override { return node; }
    // With no content listed the base answers, which gives null when there is no data node either.
    // With content listed, mode plays no part: the accessor is made unlocked for any request.
    MAccessor* newAccessor(int32 mode) override {
        if (content.empty()) return MEvent::newAccessor(mode);
        return new ListedAccessor(content);
    }

    // The fields from here to storable are set directly by the tests and returned by the virtual
    // getters above. That lets one class stand for any stacking kind, for a point event, or for a
    // track that stores more flags.
    int32 kind = kStackByPriority;
    int32 priority = 0;
    int32 vertical = 0;
    bool point = false;
    uint16 storable = kStorableFlags;
    MDataNode* node = nullptr;
    std::vector<MEvent*> content;
};

CMOBJECT_REGISTER(EventBaseTestEvent, MEvent, 0)

// A second class, for the neighbour walks.
class EventBaseOtherEvent : public EventBaseTestEvent {
public:
    // Gives this class an identity of its own although it derives from EventBaseTestEvent. The
    // neighbour walks need that: they compare the exact class, so an EventBaseTestEvent must not
    // find one of these as its neighbour.
    CMOBJECT_CLASS(EventBaseOtherEvent, EventBaseTestEvent)
    CmObject* clone() const override { return new EventBaseOtherEvent(*this); }
};

CMOBJECT_REGISTER(EventBaseOtherEvent, EventBaseTestEvent, 0)

namespace {

// Events are reference counted; the tests hold theirs in this.
struct EventRef {
    // A new event starts with one reference, and the destructor gives that one back. Anything else
    // that is to keep the event must count its own.
    EventRef() : event(new EventBaseTestEvent) {}
    // Takes over the caller's reference without adding one, which suits the result of clone() or
    // new. A pointer somebody else also releases must not be passed here without an addRef()
    // first.
    explicit EventRef(EventBaseTestEvent* event) : event(event) {}
    // Two holders of one uncounted pointer would release the same reference twice, so copying is
    // ruled out.
    EventRef(const EventRef&) = delete;
    ~EventRef() {
        if (event) event->release();
    }
    EventBaseTestEvent* operator->() const { return event; }
    EventBaseTestEvent* event;
};

TEST(MEventTest, settersGiveTheirFlagBitsAndClearThemAgain) {
    using Apply = std::function<void(MEvent&, bool)>;
    struct Case {
        const char* name;
        Apply apply;
        // The bit the setter sets when given "set".
        uint32 bit;
        // Tells which argument turns the bit on. The last four setters grant an ability while
        // their bit takes it away: setMovable(false) sets kNotMovable and setMovable(true) clears
        // it.
        bool set;
    } cases[] = {
        {"selected", [](MEvent& e, bool on) { e.setSelected(on); }, MEvent::kSelected, true},
        {"muted", [](MEvent& e, bool on) { e.setMuted(on); }, MEvent::kMuted, true},
        {"recording", [](MEvent& e, bool on) { e.setRecording(on); }, MEvent::kRecording, true},
        {"active", [](MEvent& e, bool on) { e.setActive(on); }, MEvent::kActive, true},
        {"not movable", [](MEvent& e, bool on) { e.setMovable(on); }, MEvent::kNotMovable, false},
        {"not sizable", [](MEvent& e, bool on) { e.setSizable(on); }, MEvent::kNotSizable, false},
        {"not trimmable", [](MEvent& e, bool on) { e.setTrimmable(on); }, MEvent::kNotTrimmable, false},
        {"state six off", [](MEvent& e, bool on) { e.setStateSixAllowed(on); }, MEvent::kStateSixOff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef event;
        // A bit that belongs to none of the setters in the table. It has to survive both calls,
        // which shows that a setter changes its own bit and does not rewrite the whole word.
        event->setFlags(0x1000000);
        c.apply(*event.event, c.set);
        EXPECT_EQ(event->getFlags(), 0x1000000 | c.bit);
        c.apply(*event.event, !c.set);
        EXPECT_EQ(event->getFlags(), 0x1000000u);
    }
    EventRef event;
    event->setMuted(true);
    EXPECT_TRUE(event->isMuted());
    EXPECT_FALSE(event->isAudible());
    // The remembered mute has a bit of its own, so it outlives setMuted(false): after that call
    // kRememberedMute is the only flag left, and restoreMute() turns it back into a real mute.
    event->rememberMute();
    event->setMuted(false);
    EXPECT_EQ(event->getFlags(), uint32(MEvent::kRememberedMute));
    event->restoreMute();
    EXPECT_TRUE(event->isMuted());
}

TEST(MEventTest, eachLockBitLocksAndGivesItsEditLockValue) {
    // The edit lock value packs the three lock bits into 1, 2 and 4, although they lie apart in
    // the flags word: the full edit lock is 0x4000 there and 4 here. They add up, so all three
    // give 7. The last case sets every bit except the locks and must still count as unlocked.
    struct Case {
        uint32 flags;
        bool locked;
        int32 value;
    } cases[] = {
        {0, false, 0},
        {MEvent::kPositionLock, true, 1},
        {MEvent::kSizeLock, true, 2},
        {MEvent::kFullEditLock, true, 4},
        {MEvent::kPositionLock | MEvent::kSizeLock | MEvent::kFullEditLock, true, 7},
        {~uint32(MEvent::kEditLockMask), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EventRef event;
        event->setFlags(c.flags);
        EXPECT_EQ(event->isEditLocked(), c.locked);
        EXPECT_EQ(event->getEditLock(), c.value);
    }
}

TEST(MEventTest, flagsDecideWhatMayBeEditedMovedSizedAndTrimmed) {
    // The four answers are not independent. Recording takes canEdit away and the other three fall
    // with it, while each remaining bit takes away one ability and leaves canEdit true. The two
    // "size" bits differ: kNotSizable stops sizing but not trimming, kSizeLock stops trimming but
    // not sizing.
    struct Case {
        const char* name;
        uint32 flags;
        bool point;
        bool edit, move, size, trim;
    } cases[] = {
        {"free", 0, false, true, true, true, true},
        {"recording blocks everything", MEvent::kRecording, false, false, false, false, false},
        {"not movable", MEvent::kNotMovable, false, true, false, true, true},
        {"full edit lock stops moving only", MEvent::kFullEditLock, false, true, false, true, true},
        {"position lock leaves moving to range edits", MEvent::kPositionLock, false, true, true, true, true},
        {"not sizable", MEvent::kNotSizable, false, true, true, false, true},
        {"size lock stops trimming", MEvent::kSizeLock, false, true, true, true, false},
        {"not trimmable", MEvent::kNotTrimmable, false, true, true, true, false},
        {"a point event is never trimmed", 0, true, true, true, true, false},
        {"selection and mute change nothing", MEvent::kSelected | MEvent::kMuted, false, true, true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef event;
        event->setFlags(c.flags);
        event->point = c.point;
        EXPECT_EQ(event->canEdit(), c.edit);
        EXPECT_EQ(event->canMove(), c.move);
        EXPECT_EQ(event->canSize(), c.size);
        EXPECT_EQ(event->canTrim(), c.trim);
    }
}

// An event the open gesture is about to insert cannot be edited until the gesture closes; other
// commands, other events and a root without an open macro leave it editable.
TEST(MEventTest, anEventAnOpenMacroIsAboutToInsertCannotBeEdited) {
    MRoot* root = new MRoot;
    MListNode* content = new MListNode(u"Content");
    // The event finds its root through its data node, and the open macro through the root. Without
    // this link the event would look just like the loose one further down and stay editable.
    content->setRoot(root);
    MListNode* target = new MListNode(u"Target");
    EventRef event;
    EventRef other;
    event->setDataNode(content);
    other->setDataNode(content);
    EXPECT_TRUE(event->canEdit()); // no open macro

    MMacroCommand* macro = root->getOpenMacro(true);
    ASSERT_NE(macro, nullptr);
    // Counts a reference for the insert command besides the one the EventRef gives back when the
    // test ends.
    event->addRef();
    macro->add(new MInsertCommand(event.event, target));
    // Both events are named by a command of the same macro and have the same target. Only the kind
    // of command differs, so the two checks that follow show that canEdit() looks for insertions
    // and not for any mention of the event.
    macro->add(new MRemoveCommand(other.event, target));
    EXPECT_FALSE(event->canEdit());
    EXPECT_TRUE(other->canEdit()); // only removed, not inserted
    EventRef loose;
    EXPECT_TRUE(loose->canEdit()); // no data node, so no root

    root->releaseOpenMacro(macro);
    EXPECT_FALSE(root->hasOpenMacro());
    EXPECT_TRUE(event->canEdit());
    // The test event keeps its node as a plain pointer, and both events live until the end of the
    // scope, after content has been released. Clearing the pointers first leaves none to a node
    // that is gone.
    event->setDataNode(nullptr);
    other->setDataNode(nullptr);
    content->setRoot(nullptr);
    content->release();
    target->release();
    root->release();
}

// Sizing limits in seconds through the context: an event from 10 s to 12 s may start from 0 to
// just before its end and end from just after its start to one hundred days.
TEST(MEventTest, sizeLimitsKeepTheStartBeforeTheEndAndTheEndWithinOneHundredDays) {
    OneTrackProject project;
    EventRef event;
    event->start = 10.0;
    event->length = 2.0;
    double minStart = -1.0, maxStart = -1.0, minEnd = -1.0, maxEnd = -1.0;
    // The event ends at 10 + 2 = 12, and a margin of 0.0001 s keeps it from shrinking to nothing:
    // the start may go up to 12 - 0.0001 = 11.9999 and the end down to 10 + 0.0001 = 10.0001. The
    // latest end is 100 * 86400 = 8640000 s, counted from zero and not from the start of the
    // event.
    EXPECT_TRUE(event->getSizeLimits(project.trackContext, 1, &minStart, &maxStart, &minEnd, &maxEnd));
    EXPECT_EQ(minStart, 0.0);
    EXPECT_DOUBLE_EQ(maxStart, 11.9999);
    EXPECT_DOUBLE_EQ(minEnd, 10.0001);
    EXPECT_EQ(maxEnd, 8640000.0);
    // Each of the four results may be left out by passing null, and the call still succeeds.
    EXPECT_TRUE(event->getSizeLimits(project.trackContext, 0, nullptr, nullptr, nullptr, nullptr));
}

// The stored flags, read back from both stored forms into a fresh event.
uint32 flagsStoredInTree(MEvent& event, bool* written) {
    FAttributes tree;
    event.storeAttributes(tree);
    *written = tree.contains("Flags");
    // Restoring adds the stored flags to those already there, so only an event that starts with
    // none shows exactly which bits came out of the tree.
    EventRef back;
    back->restoreAttributes(tree);
    return back->getFlags();
}

uint32 flagsStoredInArchive(MEvent& event) {
    FMemoryStream stream;
    {
        // The writer lives in a block of its own, so it has ended before the stream is rewound and
        // handed to the reader.
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(&event));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("MEvent");
    EXPECT_NE(object, nullptr);
    // A failed read answers a value no case expects: every expected result is masked with
    // kStorableFlags, which is 0x7BFA and so can never have all 32 bits set.
    if (!object) return 0xFFFFFFFF;
    const uint32 flags = castToMEvent(object)->getFlags();
    object->release();
    return flags;
}

TEST(MEventTest, onlyStorableFlagsAreStored) {
    // Of the low sixteen bits, 0x7BFA leaves out 0x1, 0x4, 0x400 and 0x8000, and nothing above bit
    // 15 is stored at all. A track adds bit 0, its selection, which makes 0x7BFB. Selection,
    // recording and virtual group membership are states of the moment, so an event with only those
    // stores 0.
    struct Case {
        const char* name;
        uint32 flags;
        uint16 storable;
        uint32 stored;
    } cases[] = {
        {"every bit of an event", 0xFFFFFFFF, MEvent::kStorableFlags, 0x7BFA},
        {"every bit of a track, which keeps its selection", 0xFFFFFFFF, 0x7BFB, 0x7BFB},
        {"selected and recording only", MEvent::kSelected | MEvent::kRecording, MEvent::kStorableFlags, 0},
        {"group membership only", MEvent::kVirtualGroupMember, MEvent::kStorableFlags, 0},
        {"muted and locked", MEvent::kMuted | MEvent::kFullEditLock, MEvent::kStorableFlags, 0x4002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef event;
        event->setFlags(c.flags);
        event->storable = c.storable;
        bool written = false;
        // The reading event is no track: a track's bit 0 does not read back into it.
        EXPECT_EQ(flagsStoredInTree(*event.event, &written), c.stored & MEvent::kStorableFlags);
        // The key is left out when no storable bit is set. The check of getIntValue below still
        // holds for those cases, because a missing key reads as 0.
        EXPECT_EQ(written, c.stored != 0);
        FAttributes tree;
        event->storeAttributes(tree);
        EXPECT_EQ(tree.getIntValue("Flags"), int64(c.stored));
        EXPECT_EQ(flagsStoredInArchive(*event.event), c.stored & MEvent::kStorableFlags);
    }
}

TEST(MEventTest, aCopyIsNeitherSelectedRecordingNorGroupedAndStandsAlone) {
    CmIDLinkedList list;
    // A sharing list counts a reference of its own for each link, so the EventRefs and the list
    // can both hold the events.
    list.setOwnership(CmContainer::kSharing);
    EventRef before, event, after;
    list.append(before.event);
    // The source stands in the middle of the list, with a neighbour on either side and a parent
    // node, so every link that the copy must not inherit is set in the source.
    list.append(event.event);
    list.append(after.event);
    MDataNode holder;
    event->setParentNode(&holder);
    event->setFlags(0xFFFFFFFF);
    event->start = 3.0;
    event->setAttributeInt(id("Colr"), 7);
    // The attribute is created as neither stored nor copied, and yet the clone is expected to
    // carry it. The not-copied mark leaves a value out of the archive form in deep copy mode, as
    // copyModesLimitWhatIsStoredAndRestored shows; it does not filter clone().
    event->setAttributeInt(id("CSrc"), 1,
                           FAttributeValue::kCreateNotStored | FAttributeValue::kCreateNotCopied);

    EventRef copy(static_cast<EventBaseTestEvent*>(event->clone()));
    // Exactly three bits are cleared, 0x1, 0x4 and 0x400: selection, recording and group
    // membership. The upper half of the word survives a copy, although it is never stored.
    EXPECT_EQ(copy->getFlags(), 0xFFFFFFFF & ~uint32(0x405));
    EXPECT_EQ(copy->getParentNode(), nullptr);
    EXPECT_EQ(copy->getNext(), nullptr);
    EXPECT_EQ(copy->getPrevious(), nullptr);
    EXPECT_EQ(copy->getList(), nullptr);
    EXPECT_EQ(copy->previousOfSameClass(), nullptr);
    EXPECT_EQ(copy->start, 3.0);
    ASSERT_NE(copy->findAttribute(id("Colr")), nullptr);
    EXPECT_NE(copy->findAttribute(id("CSrc")), nullptr);
    // The copy's list is its own.
    copy->setAttributeInt(id("Colr"), 9);
    EXPECT_EQ(event->findAttribute(id("Colr"))->getInt(), 7);
    EXPECT_EQ(copy->findAttribute(id("Colr"))->getInt(), 9);

    EventRef bare;
    EventRef bareCopy(static_cast<EventBaseTestEvent*>(bare->clone()));
    // An event without attributes has no list at all, and copying it must not create an empty one.
    EXPECT_EQ(bareCopy->getAttributeList(), nullptr);
    list.removeAll();
}

TEST(MEventTest, duplicateFollowsItsModeAndTheDataNode) {
    MDataNode node;
    // Mode 0 copies and lets the copy show the same node. Modes 1 and 2 come to the same plain
    // copy when there is no node, and give null for the plain MDataNode used here. Any other
    // number gives null, with or without a node. Callers must therefore be ready for null.
    struct Case {
        const char* name;
        bool withNode;
        int32 mode;
        bool copied;
        bool copyHasNode;
    } cases[] = {
        {"mode 0 without node", false, 0, true, false},
        {"mode 0 with node", true, 0, true, true},
        {"mode 1 without node", false, 1, true, false},
        {"mode 1 with node", true, 1, false, false},
        {"mode 2 without node is a plain copy", false, 2, true, false},
        {"mode 2 with node", true, 2, false, false},
        {"other modes", false, 3, false, false},
        {"negative modes", true, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef event;
        event->length = 2.0;
        if (c.withNode) event->setDataNode(&node);
        MEvent* copy = event->duplicate(c.mode);
        EXPECT_EQ(copy != nullptr, c.copied);
        if (!copy) continue;
        EXPECT_NE(copy, event.event);
        EXPECT_EQ(copy->getLength(), 2.0);
        EXPECT_EQ(copy->getDataNode() != nullptr, c.copyHasNode);
        // The duplicate arrives with a reference that belongs to the caller.
        copy->release();
    }
}

TEST(MEventTest, startsOrderEventsAndDefaultsAnswerTheirValues) {
    // compare() answers the sign of the difference between the starts. NaN is neither less nor
    // greater than anything, so both directions give 0. A result of 0 therefore does not prove
    // that two events start together: NaN ties with 1.0 and with 2.0, which do not tie with each
    // other.
    struct Case {
        double a, b;
        int32 order;
    } cases[] = {
        {1.0, 2.0, -1},      {2.0, 1.0, 1},       {1.5, 1.5, 0},
        {kEventNaN, 1.0, 0}, {1.0, kEventNaN, 0}, {-kInf, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
        EventRef a, b;
        a->start = c.a;
        b->start = c.b;
        EXPECT_EQ(a->compare(b.event), c.order);
    }
    EventRef event;
    CmIDLink plain;
    // A link that is no event has no start to compare, so it ranks as equal, and so does null.
    EXPECT_EQ(event->compare(&plain), 0);
    EXPECT_EQ(event->compare(nullptr), 0);

    double min = -1.0, max = -1.0;
    event->getLengthLimits(nullptr, &min, &max);
    EXPECT_EQ(min, 0.0);
    // Thirty days in seconds: 30 * 86400 = 2592000. No context is needed to ask for it.
    EXPECT_EQ(max, 2592000.0);
    EXPECT_TRUE(event->getOffsetLimits(nullptr, &min, &max));
    // No real limit: the range is that of all finite doubles, and max() is negated because min()
    // would give the smallest positive value.
    EXPECT_EQ(min, -std::numeric_limits<double>::max());
    EXPECT_EQ(max, std::numeric_limits<double>::max());

    // What the base keeps nothing of answers its default and ignores a setter.
    event->setSnapPoint(1.0);
    event->setSnapOffset(1.0);
    event->setExtraLength(1.0);
    event->setPriority(5);
    event->setVertical(5);
    EXPECT_EQ(event->getSnapPoint(), 0.0);
    EXPECT_EQ(event->getSnapOffset(), 0.0);
    EXPECT_EQ(event->getExtraLength(), 0.0);
    // The qualified call goes round the overrides of the test class, which answer from fields, and
    // reaches the base's own default. A plain getPriority() would only read the test's field.
    EXPECT_EQ(event->MEvent::getOffset(), 0.0);
    EXPECT_EQ(event->MEvent::getPriority(), 0);
    EXPECT_EQ(event->MEvent::getVertical(), 0);
    EXPECT_EQ(event->getRootKey(), -1);
    EXPECT_TRUE(event->canPlayFromInside(true));
}

TEST(MEventTest, withoutDataNodeTheNodeQueriesAnswerTheirDefaults) {
    EventRef event;
    // The event has no place of its own for a name. Without a data node the setter has nowhere to
    // put it, and the getter answers null rather than an empty text.
    event->setName(u"ignored");
    EXPECT_EQ(event->getName(), nullptr);
    EXPECT_EQ(event->getRoot(), nullptr);
    EXPECT_EQ(event->newAccessor(MAccessor::kRead), nullptr);
    // The addresses are compared: without a node the event refers to the one shared seconds domain
    // and does not make a domain of its own.
    EXPECT_EQ(&event->getTimeDomain(), &gSecondsDomain);
    EXPECT_EQ(event->countContentEvents(), 0);
    EXPECT_EQ(event->getInstanceCount(), 0u);
    EXPECT_FALSE(event->refresh());
    EXPECT_FALSE(event->hasContentNode());
    EXPECT_TRUE(event->activate());
    EXPECT_TRUE(event->deactivate());
}

TEST(MEventTest, theDataNodeCarriesNameAndTimeDomain) {
    MDataNode node;
    EventRef event;
    event->setDataNode(&node);
    event->setName(u"Drums");
    EXPECT_EQ(std::u16string(event->getName()), u"Drums");
    EXPECT_EQ(std::u16string(node.getName().text16()), u"Drums");
    event->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    EXPECT_EQ(node.getTimeDomain().type, TTimeDomain::kSamples);
    // The same object and not an equal copy, so a later change of the node's domain is seen
    // through every event that shows the node.
    EXPECT_EQ(&event->getTimeDomain(), &node.getTimeDomain());
    EXPECT_TRUE(event->hasContentNode());
    event->point = true;
    // The node is still set; being a point event is enough to have no content.
    EXPECT_FALSE(event->hasContentNode());
}

TEST(MEventTest, overlappingEventsStackByTheirKind) {
    struct Side {
        int32 kind;
        double start;
        bool muted;
        int32 priority;
        int32 vertical;
    };
    // Kind 0 asks for mute first, then priority, then the later start, so a muted event with
    // priority 9 lies below an unmuted one with priority 1. Kind 1 asks for the start and uses the
    // vertical position only to break a tie. Kind 2 knows the start alone. Two events of different
    // kinds have only the start in common, so that decides, even for a muted event.
    struct Case {
        const char* name;
        Side a, b;
        bool above;
    } cases[] = {
        {"equal priority: the unmuted one is above", {0, 1, false, 3, 0}, {0, 1, true, 3, 0}, true},
        {"a muted one is below even with more priority", {0, 1, true, 9, 0}, {0, 1, false, 1, 0}, false},
        {"the higher priority is above", {0, 5, false, 4, 0}, {0, 1, false, 2, 0}, true},
        {"the lower priority is below although it starts later",
         {0, 5, false, 1, 0},
         {0, 1, false, 2, 0},
         false},
        {"equal priority: the later start", {0, 2, false, 1, 0}, {0, 1, false, 1, 0}, true},
        {"equal rank is not above", {0, 1, false, 1, 0}, {0, 1, false, 1, 0}, false},
        {"equal starts: the higher vertical position", {1, 1, false, 0, 2}, {1, 1, false, 0, 1}, true},
        {"vertical counts only at equal starts", {1, 1, false, 0, 9}, {1, 2, false, 0, 1}, false},
        {"by start only: mute and priority do not count", {2, 1, false, 9, 0}, {2, 2, true, 0, 0}, false},
        {"different kinds: the later start", {0, 3, true, 0, 0}, {1, 2, false, 9, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef a, b;
        for (auto [event, side] : {std::pair{a.event, c.a}, std::pair{b.event, c.b}}) {
            event->kind = side.kind;
            event->start = side.start;
            event->setMuted(side.muted);
            event->priority = side.priority;
            event->vertical = side.vertical;
        }
        EXPECT_EQ(MEvent::isEventAbove(a.event, b.event), c.above);
        // No two events may each lie above the other, or a sort by this order would have no
        // answer. The reverse is checked only where a is above, because events of equal rank
        // answer false both ways.
        if (c.above) {
            EXPECT_FALSE(MEvent::isEventAbove(b.event, a.event));
        }
    }
}

TEST(MEventTest, neighboursOfTheSameClassSkipOtherClasses) {
    CmIDLinkedList list;
    list.setOwnership(CmContainer::kSharing);
    EventRef first, middle, last;
    auto* other1 = new EventBaseOtherEvent;
    auto* other2 = new EventBaseOtherEvent;
    // A link that is no event at all. The walk from first to middle has to pass both this one and
    // an event of another class.
    CmIDLink* plain = new CmIDLink;
    list.append(first.event);
    list.append(other1);
    list.append(plain);
    list.append(middle.event);
    list.append(other2);
    list.append(last.event);
    // From here the list holds the only references to these three, so other1 and other2 may be
    // used until removeAll() and not after it.
    other1->release();
    other2->release();
    plain->release();

    EXPECT_EQ(first->previousOfSameClass(), nullptr);
    EXPECT_EQ(first->nextOfSameClass(), middle.event);
    EXPECT_EQ(middle->previousOfSameClass(), first.event);
    EXPECT_EQ(middle->nextOfSameClass(), last.event);
    EXPECT_EQ(other1->nextOfSameClass(), other2);
    EXPECT_EQ(other2->previousOfSameClass(), other1);
    EXPECT_EQ(other2->nextOfSameClass(), nullptr);
    list.removeAll();
}

// Events a list lets go of all at once (its events held elsewhere, as by an undo step) are in
// no list and so have no neighbours, even while their old neighbours still live.
TEST(MEventTest, eventsAnEmptiedListLetGoHaveNoNeighboursOfTheirClass) {
    EventRef first, middle, last;
    // Emptying the list and destroying it are separate paths, and both must reset the links of the
    // events. The second pass also appends the same three events again, which relies on the first
    // having detached them.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "list destroyed" : "list emptied");
        auto list = std::make_unique<CmIDLinkedList>();
        list->setOwnership(CmContainer::kSharing);
        for (EventBaseTestEvent* event : {first.event, middle.event, last.event}) list->append(event);
        if (destroy)
            list.reset();
        else
            list->removeAll();
        EXPECT_EQ(first->nextOfSameClass(), nullptr);
        EXPECT_EQ(middle->previousOfSameClass(), nullptr);
        EXPECT_EQ(middle->nextOfSameClass(), nullptr);
        EXPECT_EQ(last->previousOfSameClass(), nullptr);
    }
}

TEST(MEventTest, castToMEventFindsEventsOnly) {
    EventRef event;
    CmIDLink plain;
    EXPECT_EQ(castToMEvent(event.event), event.event);
    EXPECT_EQ(castToMEvent(&plain), nullptr);
    EXPECT_EQ(castToMEvent(nullptr), nullptr);
}

// Accepts the events it was given.
class SetFilter : public MEventFilter {
public:
    explicit SetFilter(std::vector<MEvent*> accepted) : accepted(std::move(accepted)) {}
    bool accepts(MEvent* event) override {
        // Events are matched by identity, so a copy with equal values is not accepted.
        for (MEvent* e : accepted)
            if (e == event) return true;
        return false;
    }
    std::vector<MEvent*> accepted;
};

class AllFilter : public MEventFilter {
public:
    bool accepts(MEvent*) override { return true; }
};

// root holds a (holding a1, which holds a11, and a2) and b (holding b1).
class ContentTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content lists hold plain pointers; the EventRef members of the fixture keep the
        // events alive.
        root->content = {a.event, b.event};
        a->content = {a1.event, a2.event};
        a1->content = {a11.event};
        b->content = {b1.event};
    }
    std::vector<MEvent*> collect(MEventFilter& filter, bool depthFirst) {
        // Copies the result into a std::vector so that a whole walk can be compared at once, order
        // included.
        TArray<MEvent*> list;
        root->collectEvents(filter, list, depthFirst);
        std::vector<MEvent*> out;
        for (int32 i = 0; i < list.total(); ++i) out.push_back(list.at(i));
        return out;
    }
    EventRef root, a, b, a1, a2, a11, b1;
};

TEST_F(ContentTreeTest, collectsDepthFirstOrLevelByLevel) {
    AllFilter all;
    EXPECT_EQ(collect(all, true),
              (std::vector<MEvent*>{root.event, a.event, a1.event, a11.event, a2.event, b.event, b1.event}));
    // Level by level within each subtree: a's whole tree is searched before b's.
    EXPECT_EQ(collect(all, false),
              (std::vector<MEvent*>{root.event, a.event, b.event, a1.event, a2.event, a11.event, b1.event}));
    SetFilter none({});
    TArray<MEvent*> list;
    // The result tells whether anything was collected; a walk in which the filter accepts nothing
    // answers false.
    EXPECT_FALSE(root->collectEvents(none, list, true));
}

TEST_F(ContentTreeTest, findStopsAtTheFirstAcceptedEventInWalkOrder) {
    // Each pair of accepted events makes the order of the walk visible. With a2 and b, the
    // depth-first walk is still inside a when it meets a2, while the level walk has passed b among
    // root's children. With a11 and b1 both walks answer a11, because even the level walk finishes
    // a's subtree before it opens b.
    struct Case {
        const char* name;
        std::vector<MEvent*> accepted;
        MEvent* depthFirst;
        MEvent* levels;
    } cases[] = {
        {"the event itself first", {root.event, a1.event}, root.event, root.event},
        {"a deep event before a later sibling", {a2.event, b.event}, a2.event, b.event},
        {"none", {}, nullptr, nullptr},
        {"the last event", {b1.event}, b1.event, b1.event},
        {"a's subtree before b's children", {a11.event, b1.event}, a11.event, a11.event},
        {"a level before the next", {a11.event, a2.event}, a11.event, a2.event},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFilter filter(c.accepted);
        EXPECT_EQ(root->findEvent(filter, true), c.depthFirst);
        EXPECT_EQ(root->findEvent(filter, false), c.levels);
    }
}

TEST_F(ContentTreeTest, aFilterSetAcceptsWhatEveryMemberAccepts) {
    SetFilter left({a.event, a1.event, b1.event});
    SetFilter right({a1.event, b.event, b1.event});
    MEventFilterSet both;
    both.add(&left);
    both.add(&right);
    // A null member is passed over. It neither fails the walk nor makes the set refuse everything.
    both.add(nullptr);
    EXPECT_EQ(collect(both, true), (std::vector<MEvent*>{a1.event, b1.event}));
    MEventFilterSet empty;
    // With no member to object, everything is accepted. A set that somebody forgot to fill thus
    // selects the whole tree and not nothing.
    EXPECT_TRUE(empty.accepts(a.event));
}

TEST(MEventStoreTest, attributeFormKeepsTimesAndLeavesOutAZeroOffset) {
    // The offset is left out when it compares equal to zero, which -0.0 does as well. NaN equals
    // nothing, zero included, so it is written.
    struct Case {
        const char* name;
        double offset;
        bool offsetWritten;
    } cases[] = {
        {"zero offset", 0.0, false},
        {"negative zero offset", -0.0, false},
        {"an offset", 1.25, true},
        {"an offset that is not a number is written", kEventNaN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef event;
        event->start = 10.0;
        event->length = 2.5;
        event->offset = c.offset;
        event->setAttributeInt(id("Colr"), 0x123456);
        // An attribute created as not stored takes no part in the tree, so the last check must not
        // find it in the restored event, while "Colr" comes back.
        event->setAttributeInt(id("THid"), 1, FAttributeValue::kCreateNotStored);
        FAttributes tree;
        EXPECT_TRUE(event->storeAttributes(tree));
        EXPECT_EQ(tree.getFloatValue("Start"), 10.0);
        EXPECT_EQ(tree.getFloatValue("Length"), 2.5);
        EXPECT_EQ(tree.contains("Offset"), c.offsetWritten);
        EXPECT_NE(tree.getAttributes("Additional Attributes"), nullptr);

        EventRef back;
        // A value that differs from every case. When the key is missing, only a real reset to 0
        // can make the check pass; an offset left alone would still read 7.
        back->offset = 7.0;
        EXPECT_TRUE(back->restoreAttributes(tree));
        EXPECT_EQ(back->start, 10.0);
        EXPECT_EQ(back->length, 2.5);
        if (std::isnan(c.offset))
            EXPECT_TRUE(std::isnan(back->offset));
        else
            EXPECT_EQ(back->offset, c.offset);
        ASSERT_NE(back->findAttribute(id("Colr")), nullptr);
        EXPECT_EQ(back->findAttribute(id("Colr"))->getInt(), 0x123456);
        EXPECT_EQ(back->findAttribute(id("THid")), nullptr);
    }
}

TEST(MEventStoreTest, restoringRefusesBadValuesAndKeepsWhatIsThere) {
    using Fill = std::function<void(FAttributes&)>;
    // The values are judged one by one. A bad start gives false and keeps the old 4.0, yet the
    // good length beside it is taken as 1.0; a bad length keeps 3.0 while the start moves to 1.0.
    // A caller that gets false may therefore hold an event that has partly changed.
    struct Case {
        const char* name;
        Fill fill;
        bool ok;
        double start, length;
        uint32 flags;
    } cases[] = {
        {"missing keys keep start and length and add no flags", [](FAttributes&) {}, true, 4.0, 3.0, 0x2},
        {"flags are added to those there",
         [](FAttributes& t) { t.setInt(MEvent::kFlagsKey, MEvent::kSizeLock); }, true, 4.0, 3.0, 0x42},
        {"flags that are never stored are not taken",
         [](FAttributes& t) { t.setInt(MEvent::kFlagsKey, 0xFFFFFFFFll); }, true, 4.0, 3.0, 0x7BFA},
        {"negative flags", [](FAttributes& t) { t.setInt(MEvent::kFlagsKey, -1); }, true, 4.0, 3.0, 0x7BFA},
        {"a start that is not a number",
         [](FAttributes& t) {
             t.setFloat(MEvent::kStartKey, kEventNaN);
             t.setFloat(MEvent::kLengthKey, 1.0);
         },
         false, 4.0, 1.0, 0x2},
        {"an infinite length",
         [](FAttributes& t) {
             t.setFloat(MEvent::kStartKey, 1.0);
             t.setFloat(MEvent::kLengthKey, -kInf);
         },
         false, 1.0, 3.0, 0x2},
        {"a start as text", [](FAttributes& t) { t.setString8("Start", "12.5"); }, true, 12.5, 3.0, 0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef event;
        event->start = 4.0;
        event->length = 3.0;
        event->offset = 9.0;
        // Gives the event flags of 0x2 beforehand, to which the stored ones are added: 0x2 with
        // the size lock 0x40 makes 0x42. With all 32 bits stored the mask leaves 0x7BFA, which
        // already contains 0x2.
        event->setMuted(true);
        FAttributes tree;
        c.fill(tree);
        EXPECT_EQ(event->restoreAttributes(tree), c.ok);
        EXPECT_EQ(event->start, c.start);
        EXPECT_EQ(event->length, c.length);
        EXPECT_EQ(event->getFlags(), c.flags);
        // A missing offset reads as 0.
        EXPECT_EQ(event->offset, 0.0);
    }
}

// An event written alone into a binary archive.
std::string eventArchived(MEvent& event) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(&event));
    }
    // The bytes are copied out with their length, since the stream ends with this function and the
    // data may contain zeros.
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

MEvent* eventReadArchived(const std::string& bytes) {
    FMemoryStream stream;
    if (!bytes.empty()) stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // Null when nothing could be read, because castToMEvent passes null through. Otherwise the
    // caller gets a reference and must release it.
    return castToMEvent(reader.readObject("MEvent"));
}

TEST(MEventStoreTest, binaryFormReadsBackAndEveryCutFailsCleanly) {
    EventRef event;
    event->start = 480.0;
    event->length = 960.5;
    event->offset = -2.0;
    // Three flags go in and two come back: the selection is not storable.
    event->setFlags(MEvent::kMuted | MEvent::kSelected | MEvent::kNotSizable);
    event->setAttributeInt(id("Colr"), 42);
    event->setAttributeFloat(id("Trgo"), 0.5);
    event->setAttributeInt(id("Ctrl"), 1, FAttributeValue::kCreateNotStored);
    const std::string bytes = eventArchived(*event.event);

    MEvent* back = eventReadArchived(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getStart(), 480.0);
    EXPECT_EQ(back->getLength(), 960.5);
    EXPECT_EQ(back->getOffset(), -2.0);
    EXPECT_EQ(back->getFlags(), uint32(MEvent::kMuted | MEvent::kNotSizable));
    ASSERT_NE(back->findAttribute(id("Colr")), nullptr);
    EXPECT_EQ(back->findAttribute(id("Colr"))->getInt(), 42);
    ASSERT_NE(back->findAttribute(id("Trgo")), nullptr);
    EXPECT_EQ(back->findAttribute(id("Trgo"))->getFloat(), 0.5);
    EXPECT_EQ(back->findAttribute(id("Ctrl")), nullptr);
    back->release();

    // Tries every proper prefix, from no bytes at all to one byte short of the whole. Wherever the
    // data ends, the reader has to give null and not an event with some of its fields filled in.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        MEvent* partial = eventReadArchived(bytes.substr(0, cut));
        EXPECT_EQ(partial, nullptr);
        if (partial) partial->release();
    }
}

// A copy's mark of its source ("CSrc") is never written; one that a stored form carries anyway
// (of any type) is forged and not taken, in either form, while the other entries are.
TEST(MEventStoreTest, aStoredCopySourceMarkIsNeverTaken) {
    struct Case {
        // The kind of value is varied because the entry must be refused by its id alone, whatever
        // type it claims to be. "Colr" goes through the same forms to show that its neighbours are
        // kept.
        const char* name;
        bool object;
        bool binary;
    };
    const Case cases[] = {
        {"number, binary form", false, true},
        {"object, binary form", true, true},
        {"number, attribute form", false, false},
        {"object, attribute form", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRef event;
        event->setAttributeInt(id("Colr"), 42);
        // Stored entries under the mark's id, as a forged file would carry them.
        if (c.object)
            event->setAttributeObjectByKind(EventAttributes::kCopySource, new FAttributes,
                                            EventAttributes::kOwnedObject);
        else
            event->setAttributeInt(EventAttributes::kCopySource, 0x1234);
        MEvent* back = nullptr;
        if (c.binary) {
            back = eventReadArchived(eventArchived(*event.event));
        } else {
            FAttributes tree;
            EXPECT_TRUE(event->storeAttributes(tree));
            // Held as a bare pointer and not in an EventRef, since both forms end in back, which
            // is released once at the end of the loop.
            auto* restored = new EventBaseTestEvent;
            EXPECT_TRUE(restored->restoreAttributes(tree));
            back = restored;
        }
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->findAttribute(EventAttributes::kCopySource), nullptr);
        ASSERT_NE(back->findAttribute(id("Colr")), nullptr);
        back->release();
    }
}

TEST(MEventStoreTest, binaryFormRefusesTimesThatAreNotFinite) {
    for (double bad : {kEventNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        // Each bad value is tried in the start and in the length. Writing succeeds, as
        // eventArchived checks; it is the reading that refuses. Unlike the attribute form, which
        // returns false and keeps the good values, the binary form gives no event at all.
        for (bool inStart : {true, false}) {
            EventRef event;
            (inStart ? event->start : event->length) = bad;
            MEvent* back = eventReadArchived(eventArchived(*event.event));
            EXPECT_EQ(back, nullptr);
            if (back) back->release();
        }
    }
    // A non-finite offset is stored and read as it is.
    EventRef event;
    event->offset = kEventNaN;
    MEvent* back = eventReadArchived(eventArchived(*event.event));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(std::isnan(back->getOffset()));
    back->release();
}

// The copy-mode words are process-wide; each case sets them and puts them back.
struct CopyModes {
    // Sets both words for the life of the object, so the modes cannot leak into later tests when
    // an assertion leaves early.
    CopyModes(int32 store, int32 options) {
        CopyModeFlags::storeMode = store;
        CopyModeFlags::restoreMode = options;
    }
    ~CopyModes() {
        // Puts back 0 and not the values found before. Guards therefore do not nest: when an inner
        // one ends, the modes of the outer one are gone as well.
        CopyModeFlags::storeMode = 0;
        CopyModeFlags::restoreMode = 0;
    }
};

TEST(MEventStoreTest, copyModesLimitWhatIsStoredAndRestored) {
    EventRef source;
    source->start = 5.0;
    source->length = 1.0;
    source->setMuted(true);
    source->setAttributeInt(id("Colr"), 1);
    // Created as not copied but still stored, so it should be missing from one combination only:
    // the archive form in deep copy mode.
    source->setAttributeInt(id("TBan"), 1, FAttributeValue::kCreateNotCopied);
    struct Case {
        const char* name;
        int32 store, options;
        bool times;
        bool notCopiedInArchive;
    } cases[] = {
        {"normal", 0, 0, true, true},
        {"attributes only", CopyModeFlags::kAttributesOnly, 0, false, true},
        {"deep copy", 0, CopyModeFlags::kCopy, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyModes modes(c.store, c.options);
        FAttributes tree;
        source->storeAttributes(tree);
        EXPECT_EQ(tree.contains("Start"), c.times);
        EXPECT_EQ(tree.contains("Flags"), c.times);
        EXPECT_NE(tree.getAttributes("Additional Attributes"), nullptr);

        // Restoring keeps times and flags in attributes-only mode and takes only new ids.
        EventRef target;
        target->start = 9.0;
        target->setAttributeInt(id("Colr"), 2);
        FAttributes full;
        {
            // The full tree is written in normal mode whatever the case, so that what follows
            // tests restoring alone and not the gaps left by storing.
            CopyModes normal(0, 0);
            source->storeAttributes(full);
        }
        // The block above left both words at 0, so the modes of the case have to be set anew for
        // the restoring and for the archive round trip below.
        CopyModes again(c.store, c.options);
        EXPECT_TRUE(target->restoreAttributes(full));
        EXPECT_EQ(target->start, c.times ? 5.0 : 9.0);
        EXPECT_EQ(target->isMuted(), c.times);
        // An id that the target already has is overwritten, 2 becoming 1, except in
        // attributes-only mode, where the target's value wins. "TBan" is new to the target and so
        // is taken in every mode.
        EXPECT_EQ(target->findAttribute(id("Colr"))->getInt(), c.times ? 1 : 2);
        EXPECT_NE(target->findAttribute(id("TBan")), nullptr);

        MEvent* back = eventReadArchived(eventArchived(*source.event));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->findAttribute(id("TBan")) != nullptr, c.notCopiedInArchive);
        EXPECT_NE(back->findAttribute(id("Colr")), nullptr);
        back->release();
    }
}

// A sub-event inserted by its container is one edit of the project's history: undo takes it out
// again and redo puts it back. A container without data node inserts nothing.
TEST(MEventTest, aSubEventInsertedIsOneEditOfTheHistory) {
    OneTrackProject project;
    EventRef loose;
    EventRef event;
    EXPECT_FALSE(loose->insertSubEvent(event.event, u"Insert"));
    // Nothing to insert is refused too, even by a container that has a node.
    EXPECT_FALSE(project.track->insertSubEvent(nullptr, u"Insert"));

    ASSERT_TRUE(project.track->insertSubEvent(event.event, u"Insert"));
    // The parent node shows where the event is: it is set while the event is on the track, and
    // null once undo has taken it out.
    EXPECT_EQ(event->getParentNode(), project.trackNode);
    GActionProcessor* history = project.root->getActionProcessor();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(event->getParentNode(), nullptr);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(event->getParentNode(), project.trackNode);
    // Drops the steps of the history, and with them the inserted event, while the project still
    // stands.
    history->clear();
}

// An event that notes every message it is handed, with the object of the context it came with.
class MessageProbeEvent : public EventBaseTestEvent {
public:
    void handleEventMessage(FMessage* message, MContext* context) override {
        // Noted before the message is passed on, so the entries stand in order of arrival. A call
        // without a context is noted as null rather than skipped, and the loop case counts on
        // that.
        heardWith.push_back(context ? context->getObject() : nullptr);
        // The base passes the message on to the content. Without this call the walk would end at
        // the first probe.
        EventBaseTestEvent::handleEventMessage(message, context);
    }
    std::vector<MEvent*> heardWith;
};

// A message handed to an event reaches every event of its content tree, each with a context of
// its container; in a loop of holders the walk ends when it comes round to a node it is inside.
TEST(MEventTest, anEventMessageReachesTheContentTreeWithTheContextOfEachContainer) {
    MListNode topNode(u"Top");
    MListNode partNode(u"Part");
    EventRef top;
    auto* part = new MessageProbeEvent;
    EventRef partRef(part);
    auto* leaf = new MessageProbeEvent;
    EventRef leafRef(leaf);
    // Both holders need a node besides their content, since the walk recognises a loop by the
    // nodes it is inside.
    top->setDataNode(&topNode);
    top->content = {part};
    part->setDataNode(&partNode);
    part->content = {leaf};
    FMessage message("Probe");
    MContext outside(nullptr);
    top->handleEventMessage(&message, &outside);
    // Each event hears the message with its direct container and not with the top of the tree:
    // part with top, leaf with part.
    EXPECT_EQ(part->heardWith, std::vector<MEvent*>{top.event});
    EXPECT_EQ(leaf->heardWith, std::vector<MEvent*>{part});

    auto* first = new MessageProbeEvent;
    EventRef firstRef(first);
    auto* second = new MessageProbeEvent;
    EventRef secondRef(second);
    first->setDataNode(&topNode);
    first->content = {second};
    second->setDataNode(&partNode);
    second->content = {first};
    // The walk runs first, second, first again. The second arrival at first is still delivered,
    // but topNode is already being walked, so its content is not opened again. That is why second
    // hears the message once and first twice.
    first->handleEventMessage(&message, nullptr);
    EXPECT_EQ(second->heardWith, std::vector<MEvent*>{first});
    // The call itself, then once more from the event it contains.
    EXPECT_EQ(first->heardWith, (std::vector<MEvent*>{nullptr, second}));
}

// A part for the domain change: shows a content node (as a user of it) and keeps its times.
class DomainTestPart : public TimedTestEvent<NodeUserEvent> {
public:
    FOBJECT_TYPE(DomainTestPart, NodeUserEvent)
    DomainTestPart(double start, double length) : TimedTestEvent(start, length) {}
    // Carries the times and not the node; a clone starts without content.
    CmObject* clone() const override { return new DomainTestPart(start, length); }
    bool isPart() const override { return true; }
};

// A project of two tracks in seconds at 120 quarter notes a minute (960 ticks a second).
struct DomainChangeProject {
    DomainChangeProject() {
        // Half a second for a quarter note is 120 a minute. At 960 ticks a second a quarter note
        // has 480 ticks.
        tempo->addTempoPoint({0.5f, 0.0, 0.0, 0});
        root->setLength(60.0);
        root->setDataNode(trackList);
        // A reference to the array slot, so that the new node is stored in trackNodes and not only
        // in a loop variable.
        for (MListNode*& node : trackNodes) {
            node = new MListNode(u"Track");
            auto* track = new MTrackEvent(node);
            EXPECT_TRUE(trackList->addEvent(track));
            // addEvent has taken the track over, so this pointer is for use only and is not
            // released by the destructor.
            tracks.push_back(track);
        }
        rootContext = new MContext(root);
    }
    ~DomainChangeProject() {
        // Taken apart from the outside in: the context goes before the root it describes, and the
        // root lets go of the track list before that is released. Tempo and signature go last
        // because the time domains made by ticks() point to them.
        rootContext->release();
        for (MListNode* node : trackNodes) node->release();
        root->setDataNode(nullptr);
        trackList->release();
        root->release();
        signature->release();
        tempo->release();
    }
    TTimeDomain ticks() const { return TTimeDomain(tempo, signature); }
    // The node owns the new event. The pointer returned stays good as long as the event is on the
    // node.
    EventBaseTestEvent* add(MDataNode* node, double start, double length) {
        auto* event = new EventBaseTestEvent;
        event->start = start;
        event->length = length;
        EXPECT_TRUE(node->addEvent(event));
        return event;
    }

    TLocalTempoTrack* tempo = new TLocalTempoTrack;
    TSimpleSignatureTrack* signature = new TSimpleSignatureTrack(4, 4);
    MRoot* root = new MRoot;
    MListNode* trackList = new MListNode(u"Tracks");
    MListNode* trackNodes[2] = {nullptr, nullptr};
    std::vector<MTrackEvent*> tracks;
    MContext* rootContext = nullptr;
};

// A track's content moves into ticks through commands that keep every position and span in
// project seconds, the content of a part on it too; undo gives the seconds back. A node already
// in the domain needs nothing, and a part whose content also shows on another track refuses.
TEST(MEventTest, changingTheTimeDomainKeepsEveryEventWhereItSounds) {
    DomainChangeProject p;
    MEvent* first = p.add(p.trackNodes[0], 1.0, 0.5);
    MEvent* second = p.add(p.trackNodes[0], 3.0, 1.0);
    auto* partNode = new MListNode(u"Part");
    auto* part = new DomainTestPart(2.0, 2.0);
    part->setDataNode(partNode);
    ASSERT_TRUE(p.trackNodes[0]->addEvent(part));
    MEvent* inner = p.add(partNode, 0.5, 0.25);

    auto* macro = new MMacroCommand;
    // Each conversion gets an array of its own, so nothing noted in one call can influence the
    // next.
    CmArray visited;
    // Only gathers commands in the macro. The nodes and events change when the macro is executed,
    // which is what lets a refusal leave everything as it was.
    ASSERT_TRUE(p.tracks[0]->changeTimeDomain(p.rootContext, macro, p.ticks(), &visited));
    ASSERT_TRUE(MCommand::execute(macro));
    EXPECT_TRUE(p.trackNodes[0]->getTimeDomain().isMusical());
    EXPECT_TRUE(partNode->getTimeDomain().isMusical());
    // At 960 ticks a second, 1.0 s becomes 960, the length of 0.5 s becomes 480 and the start at
    // 3.0 s becomes 2880.
    EXPECT_NEAR(first->getStart(), 960.0, 1e-6);
    EXPECT_NEAR(first->getLength(), 480.0, 1e-6);
    EXPECT_NEAR(second->getStart(), 2880.0, 1e-6);
    {
        // The stored numbers are now ticks, but a context still answers in project seconds.
        // Comparing through it shows that nothing has moved in time: second still ends at 3 + 1 =
        // 4.
        MContext track(p.rootContext, p.tracks[0]);
        EXPECT_NEAR(track.getEventStart(first), 1.0, 1e-9);
        EXPECT_NEAR(track.getEventEnd(second), 4.0, 1e-9);
        EXPECT_NEAR(track.getEventStart(part), 2.0, 1e-9);
        MContext inPart(&track, part);
        // The inner event starts 0.5 s into a part that starts at 2.0 s, which makes 2.5 s in the
        // project. This holds only if the part's own node was converted along with the track.
        EXPECT_NEAR(inPart.getEventStart(inner), 2.5, 1e-9);
        EXPECT_NEAR(inPart.getEventLength(inner), 0.25, 1e-9);
    }
    ASSERT_TRUE(MCommand::unexecute(macro));
    EXPECT_EQ(p.trackNodes[0]->getTimeDomain().type, TTimeDomain::kSeconds);
    EXPECT_DOUBLE_EQ(first->getStart(), 1.0);
    EXPECT_DOUBLE_EQ(first->getLength(), 0.5);
    EXPECT_DOUBLE_EQ(inner->getStart(), 0.5);
    macro->release();

    // Already in the domain: nothing to do.
    auto* nothing = new MMacroCommand;
    CmArray none;
    // Set directly on the empty track, without a command, because only the conversion that follows
    // is being tested. It has to succeed and add nothing to the macro.
    p.trackNodes[1]->setTimeDomain(p.ticks());
    EXPECT_TRUE(p.tracks[1]->changeTimeDomain(p.rootContext, nothing, p.ticks(), &none));
    EXPECT_EQ(nothing->countCommands(), 0);
    nothing->release();
    p.trackNodes[1]->setTimeDomain(TTimeDomain());

    // The same content shown on the other track too cannot change for one of them alone.
    auto* shared = new DomainTestPart(5.0, 1.0);
    // The node now has two users, one on each track. Converting it for the first track would
    // change what the second one plays.
    shared->setDataNode(partNode);
    ASSERT_TRUE(p.trackNodes[1]->addEvent(shared));
    auto* refused = new MMacroCommand;
    CmArray seen;
    EXPECT_FALSE(p.tracks[0]->changeTimeDomain(p.rootContext, refused, p.ticks(), &seen));
    // The plain events met before the shared part keep their seconds: nothing of the refused
    // conversion is left to run.
    EXPECT_EQ(refused->countCommands(), 0);
    // Runs the macro of the refused call all the same: even a caller that overlooks the false
    // result must not end up with half a track in ticks.
    MCommand::execute(refused);
    EXPECT_EQ(p.trackNodes[0]->getTimeDomain().type, TTimeDomain::kSeconds);
    EXPECT_DOUBLE_EQ(first->getStart(), 1.0);
    EXPECT_DOUBLE_EQ(second->getStart(), 3.0);
    refused->release();

    // Both parts stay on their tracks until p is destroyed, so they give up the node here, before
    // the test releases its own hold on it.
    part->setDataNode(nullptr);
    shared->setDataNode(nullptr);
    partNode->release();
}

} // namespace
