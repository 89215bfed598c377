// MIDI events: kinds and their names, values in their 7- and 14-bit places, copies (a note-off
// copy drops its attachment, serials kept only on request), note ids, the classes created by
// name with their defaults, and the block pool that keeps up to 2000 freed blocks.
#include "sequencer/base/containers/fblockpool.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/midi/events/pscoreevents.h"
#include "sequencer/mixer/midi/events/psysexevent.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the value semantics of MIDI events and the memory they live in. Most tests walk a table
// of cases, build an event from raw status and data bytes, change or copy it and read it back
// through its getters. The attachment class declared here adds nothing to its base, so its
// reference count shows exactly who holds it. The pool tests share one process-wide block pool
// with the other tests that create events on the heap, so they either force the pool into a known
// state or compare it with a count taken beforehand.
class MidiEventAttachment : public CmObject {};

TEST(PMidiEventTest, kindsNamesKeysAndNoteOffs) {
    struct Case {
        uint8 status;
        uint8 data1;
        uint8 data2;
        // For channel messages the kind is the status without its channel, so 0x93 gives 0x90.
        // From 0xF0 up the whole status is the kind, so 0xF8 stays 0xF8.
        uint8 kind;
        const char* name; // null: no name
        bool noteOff;
        // The status sits in the top byte of the key. Only poly pressure and controllers add
        // data1, so controller 7 on status 0xB2 gives 0xB2000007, while a note-on gives 0x93000000
        // whatever its pitch. Statuses from 0x80 up set the sign bit, hence the casts from
        // unsigned.
        int32 key;
    } cases[] = {
        {0x93, 60, 100, 0x90, "Note On", false, int32(0x93000000u)},
        {0x93, 60, 0, 0x90, "Note On", true, int32(0x93000000u)},
        {0x85, 60, 64, 0x80, "Note Off", true, int32(0x85000000u)},
        {0xA1, 60, 10, 0xA0, "PolyPress", false, int32(0xA1000000u + 60)},
        {0xB2, 7, 100, 0xB0, "Controller", false, int32(0xB2000000u + 7)},
        {0xC0, 5, 0, 0xC0, "PrgChange", false, int32(0xC0000000u)},
        {0xD0, 5, 0, 0xD0, "Aftertouch", false, int32(0xD0000000u)},
        {0xEF, 0x7F, 0x3F, 0xE0, "Pitchbend", false, int32(0xEF000000u)},
        {0xF0, 0, 0, 0xF0, "SysEx", false, int32(0xF0000000u)},
        {0xF1, 0, 0, 0xF1, "QuarterFrame", false, int32(0xF1000000u)},
        {0xF2, 0, 0, 0xF2, "MIDI SongPtr", false, int32(0xF2000000u)},
        {0xF8, 0, 0, 0xF8, "MIDI Clock", false, int32(0xF8000000u)},
        {0xFB, 0, 0, 0xFB, "MIDI Cnt", false, int32(0xFB000000u)},
        {0xFE, 0, 0, 0xFE, "Active Sensing", false, int32(0xFE000000u)},
        {0xF4, 0, 0, 0xF4, nullptr, false, int32(0xF4000000u)},
        {0x40, 0, 0, 0x40, "PLX3 Event", false, 0x40000000},
        {0x60, 0, 0, 0x60, "Score Dynamic", false, 0x60000000},
        {0x30, 0, 0, 0x30, nullptr, false, 0x30000000},
        {0x20, 0, 0, 0x20, nullptr, false, 0x20000000},
    };
    for (const Case& c : cases) {
        PMidiEvent event(c.status, c.data1, c.data2);
        SCOPED_TRACE(testing::Message() << std::hex << int(c.status));
        EXPECT_EQ(event.getKind(), c.kind);
        EXPECT_EQ(event.isNoteOff(), c.noteOff);
        EXPECT_EQ(event.getKey(), c.key);
        // Events with a status below 0x80 are not MIDI messages, yet they carry the kMidiEvent
        // flag like the others. The flag marks the class family, not the wire format.
        EXPECT_EQ(event.isMidiMessage(), c.status >= 0x80);
        EXPECT_TRUE(event.hasFlag(PEvent::kMidiEvent));
        // A kind without a name must leave the caller's string untouched. The preset text tells
        // that apart from a name that was set to empty.
        String name("unchanged");
        event.getKindName(name);
        EXPECT_EQ(text8(name), c.name ? c.name : "unchanged");
    }
}

// A 14-bit value is stored low seven bits first: 300 becomes data1 44 and data2 2, and 2 * 128 +
// 44 reads back as 300.
TEST(PMidiEventTest, valuesLiveInTheirKindsPlaces) {
    struct Case {
        uint8 status;
        int32 value;
        uint8 data1;
        uint8 data2;
    } cases[] = {
        {0xB0, 100, 7, 100}, // controller: data2, the controller number stays
        {0xA0, 33, 7, 33},   // poly pressure: data2
        {0xC0, 12, 12, 9},   // program change: data1
        {0xD0, 90, 90, 9},   // aftertouch: data1
        {0xE0, 8191, 0x7F, 0x3F}, {0xE0, 16383, 0x7F, 0x7F},
        {0xE0, 8192, 0x00, 0x40}, {0x90, 300, 300 & 0x7F, 300 >> 7}, // every other kind: 14 bits
    };
    for (const Case& c : cases) {
        // The starting bytes 7 and 9 differ from the values set, so a byte that setValue must
        // leave alone is recognisable: 7 stays in data1 for a controller, 9 stays in data2 for a
        // program change.
        PMidiEvent event(c.status, 7, 9);
        event.setValue(c.value);
        EXPECT_EQ(event.getData1(), c.data1) << std::hex << int(c.status);
        EXPECT_EQ(event.getData2(), c.data2) << std::hex << int(c.status);
        EXPECT_EQ(event.getValue(), c.value) << std::hex << int(c.status);
    }
    // Reads the value from constructor bytes, without setValue before it: 0x3F * 128 + 0x7F is
    // 8191.
    EXPECT_EQ(PMidiEvent(0xE0, 0x7F, 0x3F).getValue(), 8191);
}

TEST(PMidiEventTest, channelAndKindChangesKeepSystemMessagesWhole) {
    PMidiEvent note(0x90, 60, 100);
    // Only the low four bits of the channel count, so 0x13 gives channel 3 and status 0x93.
    note.setChannel(0x13);
    EXPECT_EQ(note.getStatus(), 0x93);
    note.setKind(0xB0);
    EXPECT_EQ(note.getStatus(), 0xB3) << "the channel stays";
    note.setKind(0xF8);
    EXPECT_EQ(note.getStatus(), 0xF8);
    note.setChannel(5);
    EXPECT_EQ(note.getStatus(), 0xF8) << "system messages have no channel";

    auto* attached = new MidiEventAttachment;
    PMidiEvent on(0x92, 60, 100);
    on.setAttachment(attached);
    // One reference belongs to this test and one to the event.
    EXPECT_EQ(attached->getRefCount(), 2);
    // Turning the event into a note-off keeps channel 2 but releases the attachment at once, which
    // brings the count back to the test's own reference.
    on.setKind(0x80);
    EXPECT_EQ(on.getStatus(), 0x82);
    EXPECT_EQ(on.getAttachment(), nullptr) << "a note-off carries no attachment";
    EXPECT_EQ(attached->getRefCount(), 1);
    attached->release();

    String hex;
    // The text shows the kind rather than the full status: channel 10 of 0x9A is left out and the
    // first byte prints as 90.
    PMidiEvent(0x9A, 0x3C, 0x7F).toHexText(hex);
    EXPECT_EQ(text8(hex), "90 3C 7F");
}

TEST(PMidiEventTest, noteIdsBelongToNoteOnsWithVelocity) {
    struct Case {
        const char* name;
        uint8 status;
        uint8 velocity;
        int32 id;
        int32 answered;
    } cases[] = {
        {"note-on", 0x90, 100, 42, 42},
        {"velocity 0", 0x90, 0, 42, 0},
        {"note-off", 0x80, 100, 42, 0},
        {"id 0", 0x90, 100, 0, 0},
    };
    for (const Case& c : cases) {
        PMidiEvent event(c.status, 60, c.velocity);
        event.setNoteId(c.id);
        EXPECT_EQ(event.getNoteId(), c.answered) << c.name;
        // The flag follows the answer, not the call: setting an id on a note-off, on velocity 0,
        // or setting id 0 leaves it clear.
        EXPECT_EQ(event.hasFlag(PEvent::kHasNoteId), c.answered != 0) << c.name;
    }
    // The flag alone makes no note id once the note-on has become a note-off.
    PMidiEvent event(0x90, 60, 100);
    event.setNoteId(7);
    event.setData2(0);
    EXPECT_EQ(event.getNoteId(), 0);
}

TEST(PMidiEventTest, copiesShareAttachmentsExceptOnNoteOffsAndDrawNewSerials) {
    struct Case {
        const char* name;
        uint8 status;
        uint8 data2;
        bool keepsAttachment;
    } cases[] = {
        {"note-on", 0x90, 100, true},
        {"note-on of velocity 0", 0x90, 0, false},
        {"note-off", 0x80, 64, false},
        {"controller", 0xB0, 1, true},
    };
    for (const Case& c : cases) {
        auto* attached = new MidiEventAttachment;
        auto* aux = new MidiEventAttachment;
        PMidiEvent source(c.status, 60, c.data2);
        source.setStart(1.5);
        source.setOffset(0.25);
        source.setAttachment(attached);
        source.setAuxAttachment(aux);
        source.setUserValue(99);
        auto* copy = static_cast<PMidiEvent*>(source.clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getAttachment(), c.keepsAttachment ? attached : nullptr) << c.name;
        // The test and the source hold one reference each, even when the source is a note-off; a
        // copy that keeps the attachment makes it three. The auxiliary attachment is shared
        // whatever the kind.
        EXPECT_EQ(attached->getRefCount(), c.keepsAttachment ? 3 : 2) << c.name;
        EXPECT_EQ(copy->getAuxAttachment(), aux) << c.name;
        EXPECT_EQ(aux->getRefCount(), 3) << c.name;
        EXPECT_EQ(copy->getStatus(), c.status);
        EXPECT_EQ(copy->getData2(), c.data2);
        EXPECT_EQ(copy->getUserValue(), 99);
        EXPECT_DOUBLE_EQ(copy->getStart(), 1.5);
        EXPECT_DOUBLE_EQ(copy->getOffset(), 0.25);
        EXPECT_TRUE(copy->hasFlag(PEvent::kMidiEvent));
        EXPECT_NE(copy->getSerial(), source.getSerial()) << c.name;
        copy->release();
        // The source lives until the end of the loop body, so its references are dropped by hand.
        // A count of 1 afterwards proves that the released copy gave back its own.
        source.setAttachment(nullptr);
        source.setAuxAttachment(nullptr);
        EXPECT_EQ(attached->getRefCount(), 1) << c.name;
        EXPECT_EQ(aux->getRefCount(), 1) << c.name;
        attached->release();
        aux->release();
    }

    PMidiEvent kept(0x90, 60, 100);
    // The flag is copied along with the serial, so a copy of the copy keeps the same serial too.
    kept.addFlags(PEvent::kKeepSerial);
    PMidiEvent copy(kept);
    EXPECT_EQ(copy.getSerial(), kept.getSerial());
    EXPECT_TRUE(copy.hasFlag(PEvent::kKeepSerial));
}

TEST(PMidiEventTest, serialsStayUniqueAcrossThreads) {
    constexpr int32 kPerThread = 5000;
    // Each thread fills its own vector, so the vectors need no lock; they are read only after both
    // joins.
    std::vector<int32> serials[2];
    auto make = [](std::vector<int32>& out) {
        for (int32 i = 0; i < kPerThread; ++i) {
            auto* event = new PMidiEvent(0x90, 60, 100);
            out.push_back(event->getSerial());
            // Releasing at once makes both threads allocate and free events concurrently. Serials
            // must stay distinct even when a block is used again.
            event->release();
        }
    };
    std::thread a(make, std::ref(serials[0]));
    std::thread b(make, std::ref(serials[1]));
    a.join();
    b.join();
    // The set collapses duplicates, so a single serial drawn twice would leave fewer than 10000
    // entries.
    std::set<int32> all(serials[0].begin(), serials[0].end());
    all.insert(serials[1].begin(), serials[1].end());
    EXPECT_EQ(all.size(), size_t(2 * kPerThread));
}

// The value is scaled to the kind's maximum and the fraction cut off: 0.5 * 16383 is 8191.5 and
// gives 8191, 0.5 * 127 gives 63. Out-of-range input is clamped, and NaN gives 0.
TEST(PMidiEventTest, valueFromNormalizedIsLimitedToTheKindsRange) {
    struct Case {
        double x;
        uint8 kind;
        int32 value;
    } cases[] = {
        {1.5, 0xE0, 16383},
        {1.0, 0xE0, 16383},
        {0.5, 0xE0, 8191},
        {-0.5, 0xE0, 0},
        {0.5, 0xB0, 63},
        {1.0, 0x90, 127},
        {-1.0, 0xB0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0xB0, 0},
        {std::numeric_limits<double>::infinity(), 0xB0, 127},
    };
    for (const Case& c : cases) EXPECT_EQ(PMidiEvent::valueFromNormalized(c.x, c.kind), c.value) << c.x;
}

TEST(PMidiEventTest, everyClassIsMadeByNameWithItsDefaults) {
    struct Case {
        const char* name;
        uint8 status;
        bool midiFamily;
    } cases[] = {
        {"PMidiEvent", 0, true},     {"PLyric", 0x20, true},    {"PDirection", 0, true},
        {"PDynamic", 0x30, true},    {"PCrescendo", 0, true},   {"PNoteChangeEvent", 0, true},
        {"PSysexEvent", 0xF0, true}, {"PMidiString", 0, true},  {"PChordEvent", 0, false},
        {"PSmfEvent", 0, false},     {"PSysexChunk", 0, false}, {"NoteContextInfo", 0, false},
    };
    for (const Case& c : cases) {
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        CmObject* object = castToCmObject(made);
        EXPECT_STREQ(object->getClassName(), c.name);
        EXPECT_EQ(object->isTypeOf("PMidiEvent"), c.midiFamily) << c.name;
        // The cast to PMidiEvent is valid only for the family; the other classes are checked by
        // name and type alone.
        if (c.midiFamily) {
            auto* event = static_cast<PMidiEvent*>(object);
            EXPECT_EQ(event->getStatus(), c.status) << c.name;
            EXPECT_TRUE(event->hasFlag(PEvent::kMidiEvent)) << c.name;
        }
        object->release();
    }
    EXPECT_EQ(ClassFactory::instance()->createInstance("PMidiStringBase"), nullptr) << "abstract";

    PDynamic dynamic;
    EXPECT_EQ(dynamic.getValue(), 60);
    PCrescendo crescendo;
    EXPECT_EQ(crescendo.fromPercent, 100);
    EXPECT_EQ(crescendo.toPercent, 100);
    PSmfEvent smf;
    EXPECT_EQ(smf.getMetaType(), 0x2F);
    EXPECT_EQ(smf.getData(), nullptr);
    PSysexEvent sysex;
    EXPECT_EQ(sysex.getChunk(), nullptr);
}

// Blocks have one size for the whole family. A class that outgrows it takes heap memory instead,
// as the larger derived class below does.
TEST(PMidiEventPoolTest, everyClassOfTheFamilyFitsABlock) {
    for (size_t size :
         {sizeof(PMidiEvent), sizeof(PLyric), sizeof(PDirection), sizeof(PDynamic), sizeof(PCrescendo),
          sizeof(PNoteChangeEvent), sizeof(PNoteTextEvent), sizeof(PMidiString), sizeof(PSysexEvent)})
        EXPECT_LE(size, PMidiEvent::getBlockSize());
}

TEST(PMidiEventPoolTest, freedBlocksAreReusedAndAtMost2000AreKept) {
    FBlockPool& pool = PMidiEvent::getPool();
    // A freed block is the next one handed out, whatever the class of the family.
    auto* first = new PMidiEvent(0x90, 60, 100);
    // Only the address is kept for the comparison, since the event itself is gone after the
    // release.
    void* block = first;
    first->release();
    auto* again = new PDynamic(1, 0.0, 1.0, 64);
    EXPECT_EQ(static_cast<void*>(again), block);
    again->release();

    std::vector<PMidiEvent*> events;
    // All 2100 events are alive together, so their release fills the pool to its limit whatever
    // earlier tests left in it.
    for (int32 i = 0; i < 2100; ++i) events.push_back(new PMidiEvent(0x90, uint8(i & 0x7F), 1));
    for (PMidiEvent* event : events) event->release();
    EXPECT_EQ(pool.getCount(), 2000) << "blocks beyond 2000 go back to the heap";

    // Steady traffic takes its blocks from the pool.
    for (int32 i = 0; i < 100; ++i) events[size_t(i)] = new PMidiEvent(0xB0, 7, 1);
    // The 100 new events took 100 of the 2000 kept blocks.
    EXPECT_EQ(pool.getCount(), 1900);
    // Only the first 100 slots hold live events again; the rest still point to released ones and
    // must not be touched.
    for (int32 i = 0; i < 100; ++i) events[size_t(i)]->release();
    EXPECT_EQ(pool.getCount(), 2000);
}

// A class of the family derived elsewhere that does not fit a block.
class LargeEvent : public PMidiEvent {
public:
    // Without this override, clone would come from the base class and not yield a LargeEvent with
    // its payload.
    CmObject* clone() const override { return new LargeEvent(*this); }
    char payloadBytes[512] = {};
};

TEST(PMidiEventPoolTest, aLargerDerivedClassTakesHeapMemory) {
    const int32 before = PMidiEvent::getPool().getCount();
    auto* event = new LargeEvent;
    // Writes the last payload byte, so the memory must really reach to the end of the larger
    // object.
    event->payloadBytes[511] = 1;
    EXPECT_EQ(PMidiEvent::getPool().getCount(), before);
    event->release();
    EXPECT_EQ(PMidiEvent::getPool().getCount(), before) << "its memory does not join the pool";
}

} // namespace
