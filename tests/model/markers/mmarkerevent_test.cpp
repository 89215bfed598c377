// The marker events: their kinds, lengths and flags, the copy mark, the user attributes read
// and written through the event interface, and both stored forms.
#include "sequencer/model/markers/mmarkerevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "tests/support/model/markerproject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using markertest::Kind;
using markertest::MarkerProject;

namespace {

// The types the marker tests give their user-attribute keys: "User:Text", "User:Number" and
// "User:Check"; every other key has none.
int32 markerEventTestTypes(MRoot*, const char8* key) {
    if (std::strcmp(key, "User:Text") == 0) return MMarkerEvent::kTextType;
    if (std::strcmp(key, "User:Number") == 0) return MMarkerEvent::kNumberType;
    if (std::strcmp(key, "User:Check") == 0) return MMarkerEvent::kCheckBoxType;
    return MMarkerEvent::kNoType;
}

// The lookup is static and shared by all markers, so tests that read typed values must derive from
// this fixture. SetUp has to fetch the old function before it installs its own, or TearDown would
// have nothing to put back.
class MarkerEventUserAttributes : public ::testing::Test {
protected:
    // The program's own lookup (the attribute table's) comes back afterwards.
    void SetUp() override {
        previousLookup = MMarkerEvent::getUserAttributeTypeLookup();
        MMarkerEvent::setUserAttributeTypeLookup(&markerEventTestTypes);
    }
    void TearDown() override { MMarkerEvent::setUserAttributeTypeLookup(previousLookup); }

    MMarkerEvent::UserAttributeTypeLookup previousLookup = nullptr;
};

// The marker's event interface with one reference.
IEventObject* queriedEventObject(MMarkerEvent* marker) {
    // The reference that queryInterface adds belongs to the caller, who must release it in
    // addition to any reference held on the marker itself.
    void* part = nullptr;
    EXPECT_EQ(marker->queryInterface(IEventObject::iid, &part), kResultOk);
    return static_cast<IEventObject*>(part);
}

// Checks the kind and the pointer before reading, so a value of another kind shows up as a
// readable mismatch instead of a read through the wrong union member. The lent text is copied at
// once and does not depend on the marker afterwards.
std::string markerEventText(const FTaggedValue& value) {
    if (value.getKind() != FTaggedValue::kString16 || !value.value.string16) return "<not text>";
    return String(value.value.string16).text8();
}

} // namespace

TEST(MarkerEvent, kindsLengthsAndFlags) {
    struct Case {
        const char* behaviour;
        Kind kind;
        uint32 flags;
        bool range;
        double lengthAfterSet;
    };
    // The flags of the cycle kind differ from those of the other two in bit 0x80 alone. The older
    // kind behaves as a position marker throughout.
    for (const Case& c : {Case{"a position marker", Kind::Position, 0x2380, false, 0.0},
                          Case{"a cycle marker", Kind::Cycle, 0x2300, true, 4.0},
                          Case{"the older kind", Kind::Older, 0x2380, false, 0.0}}) {
        MMarkerEvent* marker = markertest::makeMarker(c.kind, 1.0, 0);
        EXPECT_EQ(marker->getFlags(), c.flags) << c.behaviour;
        // Kinds without a length ignore the call: after setLength(4.0) a position marker still has
        // length 0, a cycle marker has 4.
        marker->setLength(4.0);
        EXPECT_DOUBLE_EQ(marker->getLength(), c.lengthAfterSet) << c.behaviour;
        IEventObject* object = queriedEventObject(marker);
        // Kind names match without regard to case. A cycle marker answers to "marker" as well as
        // to "RANGE"; the others answer to "marker" but not to "RANGE".
        EXPECT_TRUE(object->isKind("marker")) << c.behaviour;
        EXPECT_TRUE(object->isKind("MARKER")) << c.behaviour;
        EXPECT_EQ(object->isKind("RANGE"), c.range) << c.behaviour;
        EXPECT_EQ(isCycleMarker(marker), c.range) << c.behaviour;
        // Two references are given back: the one from the query and the one from makeMarker, since
        // this marker was never put into a track.
        object->release();
        marker->release();
    }
}

TEST(MarkerEvent, theClassIdsMakeMarkersAndAnswerTheirInterface) {
    for (const TUID* id : {&MMarkerEvent::classId, &MRangeMarkerEvent::classId}) {
        FUnknown* made = ClassFactory::instance()->createInstance(*id);
        ASSERT_NE(made, nullptr);
        // The factory's pointer is cast straight to IMarkerEvent, without a query, so both class
        // IDs have to create objects that hand out that interface. A fresh marker has ID 0, which
        // counts as having none.
        auto* marker = static_cast<IMarkerEvent*>(made);
        EXPECT_EQ(marker->getID(), 0);
        marker->release();
    }
}

// A copy keeps the ID and carries the copy mark, which is never stored and goes at its first
// taking.
TEST(MarkerEvent, theCopyMarkIsTakenOnceAndNeverStored) {
    MarkerProject p;
    // put() leaves the marker with the project's node, so the source is not released here, unlike
    // its clones.
    MMarkerEvent* source = p.put(Kind::Position, 1.0, 4);
    source->ensureUserAttributes()->setString("User:1", u"kept");
    auto* copy = static_cast<MMarkerEvent*>(source->clone());
    EXPECT_EQ(copy->getID(), 4);
    // The copy holds a tree of its own with the source's values.
    ASSERT_NE(copy->ensureUserAttributes(), source->ensureUserAttributes());
    String copied;
    EXPECT_TRUE(copy->getUserAttributeText("User:1", copied));
    EXPECT_EQ(copied, String(u"kept"));
    EXPECT_TRUE(copy->hasCopyMark());
    EXPECT_FALSE(source->hasCopyMark());
    // The copy still carries its mark when it is stored, so a mark written into the tree would
    // come back in the restored marker.
    FAttributes stored;
    copy->storeAttributes(stored);
    auto* restored = new MMarkerEvent;
    restored->restoreAttributes(stored);
    EXPECT_FALSE(restored->hasCopyMark());
    restored->release();
    // Position marker 4 exists: the copy's ID is not unique there.
    EXPECT_FALSE(copy->takeCopyMark(p.node()));
    EXPECT_FALSE(copy->hasCopyMark());
    EXPECT_FALSE(copy->takeCopyMark(p.node()));
    copy->release();
    auto* lone = static_cast<MMarkerEvent*>(source->clone());
    // Changing the ID directly leaves the mark in place. With 9 unused in the node, the first
    // taking answers true and the second false, because the mark is gone by then.
    lone->setIDDirect(9);
    EXPECT_TRUE(lone->takeCopyMark(p.node()));
    EXPECT_FALSE(lone->takeCopyMark(p.node()));
    lone->release();
}

// "User:" values read in the type their key has; texts lend the stored text.
TEST_F(MarkerEventUserAttributes, valuesReadInTheTypeOfTheirKey) {
    struct Case {
        const char* key;
        const char16* stored;
        int16 kind;
        double number;
    };
    // Values are stored as text and get their type when read. A number accepts a decimal comma, so
    // "1,5" gives 1.5, and text that is no number gives 0. A check box reads "0 no" as 0 and "yes"
    // as 1.
    const Case cases[] = {
        {"User:Number", u"1,5", FTaggedValue::kFloat, 1.5},
        {"User:Number", u"word", FTaggedValue::kFloat, 0.0},
        {"User:Check", u"", FTaggedValue::kInteger, 0},
        {"User:Check", u"0 no", FTaggedValue::kInteger, 0},
        {"User:Check", u"yes", FTaggedValue::kInteger, 1},
        {"User:Text", u"Intro", FTaggedValue::kString16, 0},
    };
    for (const Case& c : cases) {
        // Each row has a project of its own, so no value from an earlier row can be found under
        // the same key.
        MarkerProject p;
        MMarkerEvent* marker = p.put(Kind::Position, 1.0, 1);
        marker->ensureUserAttributes()->setString(c.key, c.stored);
        IEventObject* object = queriedEventObject(marker);
        FTaggedValue out;
        // A failed read leaves the test here, before the union is looked at.
        ASSERT_EQ(object->getAttribute(c.key, out), kResultOk) << c.key;
        EXPECT_EQ(out.getKind(), c.kind) << c.key;
        if (c.kind == FTaggedValue::kFloat) {
            EXPECT_DOUBLE_EQ(out.value.floatValue, c.number) << c.key;
        } else if (c.kind == FTaggedValue::kInteger) {
            // The table keeps integers in the same double column, so the expected number is
            // converted back before comparing.
            EXPECT_EQ(out.value.intValue, int64(c.number)) << c.key;
        } else {
            EXPECT_EQ(markerEventText(out), "Intro");
        }
        object->release();
    }
}

TEST_F(MarkerEventUserAttributes, missingKeysUnknownTypesAndMarkersOutsideATrackAreNotFound) {
    MarkerProject p;
    MMarkerEvent* inTrack = p.put(Kind::Position, 1.0, 1);
    // The value is stored, but the lookup knows no type for this key, and that is enough for the
    // read to fail.
    inTrack->ensureUserAttributes()->setString("User:Other", u"x");
    // This marker has both a typed key and a stored value; what it lacks is a track. It belongs to
    // the test, which has to release it, while inTrack belongs to the project.
    MMarkerEvent* alone = markertest::makeMarker(Kind::Position, 1.0, 1);
    alone->ensureUserAttributes()->setString("User:Text", u"x");
    struct Case {
        const char* behaviour;
        MMarkerEvent* marker;
        const char* key;
    };
    for (const Case& c :
         {Case{"a missing key", inTrack, "User:Text"}, Case{"a key without a type", inTrack, "User:Other"},
          Case{"a marker in no track", alone, "User:Text"}}) {
        IEventObject* object = queriedEventObject(c.marker);
        FTaggedValue out;
        EXPECT_EQ(object->getAttribute(c.key, out), kResultFalse) << c.behaviour;
        // A read that finds nothing must also leave the caller's value empty, not half filled.
        EXPECT_EQ(out.getKind(), FTaggedValue::kEmpty) << c.behaviour;
        object->release();
    }
    alone->release();
}

// Setting and removing a "User:" name act on the tree its readers look at: a set value reads
// back, a removed one is gone, and other names stay with the event's own attributes.
TEST_F(MarkerEventUserAttributes, setAndRemoveActOnTheTreeTheReadersUse) {
    MarkerProject p;
    MMarkerEvent* marker = p.put(Kind::Position, 1.0, 1);
    IEventObject* object = queriedEventObject(marker);
    EXPECT_EQ(object->setAttribute("User:Text", FTaggedValue(u"Verse"), true), kResultOk);
    // The number goes in as a float and comes back through the typed read as 2.5, the same route a
    // stored text takes.
    EXPECT_EQ(object->setAttribute("User:Number", FTaggedValue(2.5), false), kResultOk);
    EXPECT_TRUE(object->hasAttribute("User:Text"));
    FTaggedValue out;
    ASSERT_EQ(object->getAttribute("User:Text", out), kResultOk);
    EXPECT_EQ(markerEventText(out), "Verse");
    FTaggedValue number;
    ASSERT_EQ(object->getAttribute("User:Number", number), kResultOk);
    EXPECT_DOUBLE_EQ(number.value.floatValue, 2.5);
    String text;
    // Reads past the event interface, straight from the marker, which shows that the interface
    // wrote to the user tree and not to a second place.
    EXPECT_TRUE(marker->getUserAttributeText("User:Text", text));

    EXPECT_EQ(object->removeAttribute("User:Text"), kResultOk);
    EXPECT_FALSE(object->hasAttribute("User:Text"));
    FTaggedValue gone;
    EXPECT_EQ(object->getAttribute("User:Text", gone), kResultFalse);
    EXPECT_FALSE(marker->getUserAttributeText("User:Text", text));
    // Removing a name that is already gone answers kResultFalse, the same code as a failed read,
    // not an error.
    EXPECT_EQ(object->removeAttribute("User:Text"), kResultFalse);

    // A name without the prefix is one of the event's own.
    EXPECT_EQ(object->setAttribute("Note", FTaggedValue(int64(3)), true), kResultOk);
    // The prefix decides where a name lives: "Note" is found through the event interface, but the
    // user-attribute reader does not see it.
    EXPECT_FALSE(marker->getUserAttributeText("Note", text));
    EXPECT_TRUE(object->hasAttribute("Note"));
    object->release();
}

// Both stored forms keep name, ID, start, length and the user attributes (under "tAMA"); the
// zero-length flag follows the kind whatever was stored.
TEST(MarkerEvent, bothStoredFormsKeepWhatAMarkerHolds) {
    for (Kind kind : {Kind::Position, Kind::Cycle}) {
        // A length of 1.5 is asked for with both kinds; the position marker drops it, so 0 is
        // expected for it in the tree and after loading.
        MMarkerEvent* marker = markertest::makeMarker(kind, 2.5, 7, 1.5);
        marker->setName(u"Chorus");
        marker->ensureUserAttributes()->setString("User:1", u"loud");

        FAttributes tree;
        marker->storeAttributes(tree);
        int64 id = 0;
        EXPECT_TRUE(tree.getInt(MMarkerEvent::kIdKey, id));
        EXPECT_EQ(id, 7);
        // Starts at a value no marker here has, so a length that was not read cannot pass for a
        // stored 0.
        double length = -1;
        EXPECT_TRUE(tree.getFloat(MEvent::kLengthKey, length));
        EXPECT_DOUBLE_EQ(length, kind == Kind::Cycle ? 1.5 : 0.0);

        FMemoryStream stream;
        {
            // The writer lives in its own block so that it is finished before the stream is
            // rewound and read from the start.
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(marker));
        }
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        // The base class name is asked for with both kinds. A cycle marker still comes back with
        // its length of 1.5, so the archive restores the class that was written and the cast below
        // fits either one.
        CmObject* object = reader.readObject("MMarkerEvent");
        ASSERT_NE(object, nullptr);
        auto* loaded = static_cast<MMarkerEvent*>(object);

        // The attribute tree fills an existing object and does not choose its class, so the
        // matching class has to be created first.
        MMarkerEvent* restored = kind == Kind::Cycle ? new MRangeMarkerEvent : new MMarkerEvent;
        // The flag starts out opposite to what the kind calls for: set on the cycle marker,
        // cleared on the position marker. The check below holds only if restoring sets it
        // according to the kind.
        restored->setFlag(MEvent::kNotTrimmable, kind == Kind::Cycle);
        restored->restoreAttributes(tree);
        // Both ways back are held to the same expectations, so a value kept by one form and lost
        // by the other fails here.
        for (MMarkerEvent* back : {loaded, restored}) {
            EXPECT_EQ(back->getID(), 7);
            EXPECT_EQ(String(back->getName()), String(u"Chorus"));
            EXPECT_DOUBLE_EQ(back->getStart(), 2.5);
            EXPECT_DOUBLE_EQ(back->getLength(), kind == Kind::Cycle ? 1.5 : 0.0);
            EXPECT_EQ((back->getFlags() & MEvent::kNotTrimmable) != 0, kind != Kind::Cycle);
            String text;
            EXPECT_TRUE(back->getUserAttributeText("User:1", text));
            EXPECT_EQ(text, String(u"loud"));
        }
        loaded->release();
        restored->release();
        marker->release();
    }
}

TEST(MarkerEvent, aRestoredMarkerWithoutAStoredTreeStillHasOne) {
    FAttributes tree;
    // The tree holds nothing but the ID, so name, times and user attributes are all absent when it
    // is restored.
    tree.setInt(MMarkerEvent::kIdKey, 3);
    auto* marker = new MMarkerEvent;
    EXPECT_TRUE(marker->restoreAttributes(tree));
    EXPECT_NE(marker->ensureUserAttributes(), nullptr);
    EXPECT_EQ(marker->getID(), 3);
    // A stored entry under 'AMAt' that is no tree is replaced by an empty tree.
    auto* forged = new MMarkerEvent;
    // Puts an integer where the user tree belongs. ensureUserAttributes() has to look at the type
    // of the entry, not just at its presence, or it would hand out something that is no tree.
    forged->setAttributeInt(MMarkerEvent::kUserAttributesId, 5);
    FAttributes* made = forged->ensureUserAttributes();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("FAttributes"));
    forged->release();
    marker->release();
}

// setID needs an edit context on a marker track; with a command target the edit goes to it,
// without one it is made at once.
TEST(MarkerEvent, setIdGoesThroughTheTrackOrIsRefused) {
    MarkerProject p;
    MMarkerEvent* three = p.put(Kind::Position, 1.0, 3);
    MMarkerEvent* five = p.put(Kind::Position, 2.0, 5);
    // A context with neither track nor node. The casts tell the compiler which constructor is
    // meant, since a bare nullptr carries no type.
    auto* none = new MEditContext(static_cast<MEvent*>(nullptr), static_cast<MDataNode*>(nullptr));
    // A missing context and one without a marker track get the same answer, and the ID stays 3.
    EXPECT_EQ(three->setID(nullptr, 5, nullptr), kInvalidArgument);
    EXPECT_EQ(three->setID(static_cast<FObject*>(none), 5, nullptr), kInvalidArgument);
    EXPECT_EQ(three->getID(), 3);
    auto* context = new MEditContext(p.track, p.node());
    // Asking for an ID that another marker of the kind holds swaps the two: marker three takes 5
    // and marker five gets 3, so no ID appears twice.
    EXPECT_EQ(three->setID(static_cast<FObject*>(context), 5, nullptr), kResultOk);
    EXPECT_EQ(three->getID(), 5);
    EXPECT_EQ(five->getID(), 3);
    auto* target = new MCommandTarget;
    // In collect mode the target gathers edits and holds them back. setID answers kResultOk
    // although the ID still reads 5; the swap back to 3 and 5 happens at commit.
    target->setMode(MCommandTarget::kCollect);
    EXPECT_EQ(three->setID(static_cast<FObject*>(context), 3, static_cast<FObject*>(target)), kResultOk);
    EXPECT_EQ(three->getID(), 5);
    target->commit(static_cast<FObject*>(p.root), u"Set ID");
    EXPECT_EQ(three->getID(), 3);
    EXPECT_EQ(five->getID(), 5);
    target->release();
    context->release();
    none->release();
}
