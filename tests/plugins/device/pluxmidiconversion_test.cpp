/*
 * Checks how a PluxMidiInput turns queued sequencer events into what a plug-in reads for one audio
 * block. Each test hands events stamped in seconds to receiveEvent, or a reset message to
 * handleMessage, then asks for a block with fillEvents and inspects the resulting event list or
 * parameter queues. Event payloads are read by byte offset, so the record layout is pinned down
 * along with the values. Several tests also follow references: an event whose data is pointed at
 * stays alive for the block, moves to the release ring at the next fill and is let go in idle. The
 * last test exercises a parameter queue alone.
 */
#include "sequencer/plugins/device/pluxmidiports.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/midi/events/pmidireset.h"
#include "sequencer/mixer/midi/events/pscoreevents.h"
#include "sequencer/mixer/midi/events/psysexevent.h"
#include "sequencer/plugins/device/pluxparamtransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace midiconversiontest {

// Samples per second; with it a note length of 0.5 seconds becomes 24000 samples.
constexpr double kRate = 48000.;
// Samples per block, so valid offsets inside a block run from 0 to 255.
constexpr int32 kBlock = 256;

// Reads a field out of the raw bytes of a record. The offset counts from the start of the record,
// not of its payload, which begins at 24 in these tests. T must have the exact width of the field,
// since sizeof(T) bytes are copied; memcpy keeps the read valid whatever the alignment or declared
// type there.
template <class T> T payloadAt(const Plux::Event& record, int32 recordOffset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8*>(&record) + recordOffset, sizeof(T));
    return value;
}

// Controller 1 and 7 of channel 0 and the channel's pressure and bend are mapped (1 to the
// plug-in parameter 101, 7 only on channel 1, pressure 128, bend 129); the program-change
// parameter of every channel is 300 with 10 steps.
class Assignments : public PluxMidiInput::IMidiAssignments {
public:
    // Pressure and bend are asked for through the same call as controllers, under their own
    // numbers. On false the id stays unwritten, and the tests expect a message without a mapping
    // to produce no point.
    bool controllerParameter(int32, int16 channel, int16 number, int32& id) override {
        if (number == 1)
            id = 101;
        else if (number == 7 && channel == 1)
            id = 107;
        else if (number == PluxMidiInput::kMapChannelPressure)
            id = 128;
        else if (number == PluxMidiInput::kMapPitchBend)
            id = 129;
        else
            return false;
        return true;
    }
    // With 10 steps, program 5 becomes 5 / 10 = 0.5 and program 10 becomes 1.0; program 11 lies
    // beyond the range and is expected to give no point.
    bool programParameter(int32, int16, int32& id, int32& steps) override {
        id = 300;
        steps = 10;
        return true;
    }
};

// Holds one input port for bus 2 with 4 channels, plus the list and parameter changes it fills.
// The helpers send one event, fill one block and look up one parameter, so a test reads as send,
// fill, check.
class MidiConversionTest : public ::testing::Test {
protected:
    // The capacity is set before any test fills a block with parameter changes, and the maps are
    // built here so that the mapped cases find their parameters from the first event on.
    void SetUp() override {
        port = new PluxMidiInput(nullptr, "Event In", 2, 4);
        port->setSampleRate(kRate);
        changes.setCapacity(16);
        port->updateControllerMaps(&assignments, 2);
    }
    // Runs before the fixture's members are destroyed, so the port goes while the assignments
    // object it was given still exists.
    void TearDown() override { port->release(); }

    // Queues one event at the sample of the block that starts at blockStart.
    void send(uint8 status, uint8 data1, uint8 data2, int64 sample, int32 noteId = 0, double length = 0.) {
        // A noteId of 0 means the event carries none: the flag stays off and the id is not set.
        auto* event = new PMidiEvent(status, data1, data2);
        event->addFlags(PEvent::kLive);
        // Events are timed in seconds, so the sample is divided by the rate; the port has to find
        // the same sample again when it fills the block.
        event->setStart(sample / kRate);
        event->setLength(length);
        if (noteId) {
            event->addFlags(PEvent::kHasNoteId);
            event->setId(noteId);
        }
        port->receiveEvent(event);
        // Drops the creator's reference. A queued event lives on through the reference the port
        // holds, so the pointer must not be used after this line.
        event->release();
    }
    // Fills the block that starts at sample start.
    void fill(int64 start, bool withChanges) {
        // Both outputs are emptied first, so that a check sees the results of this block and not
        // those of an earlier one.
        list.clear();
        changes.clear();
        // Passing null for the changes makes mapped messages arrive as events in the list instead
        // of parameter points.
        port->fillEvents(2, start / kRate, (start + kBlock) / kRate, list, withChanges ? &changes : nullptr);
    }
    // Returns the value of the last point in the parameter's queue, and its offset if asked for.
    // No queue and an empty queue both give nullopt, and the offset is then left untouched.
    std::optional<double> pointOf(int32 parameterId, int32* offset = nullptr) {
        PluxParamValueQueue* queue = changes.findQueue(static_cast<Plux::ParamID>(parameterId));
        if (!queue || queue->getPointCount() < 1) return std::nullopt;
        int32 at = 0;
        Plux::ParamValue value = 0.;
        queue->getPoint(queue->getPointCount() - 1, &at, &value);
        if (offset) *offset = at;
        return value;
    }

    PluxMidiInput* port = nullptr;
    Assignments assignments;
    PluxEventList list;
    PluxParameterChanges changes;
};

TEST_F(MidiConversionTest, NotesBecomeRecordsWithTheirVelocityAndNoteId) {
    // Expected types are 0 for note-on and 1 for note-off. A note-on with velocity 0 counts as a
    // note-off, hence type 1 in the third row. Status 0x96 names channel index 6, which is clamped
    // to index 3 on this bus; 0xBC & 0x7F is 0x3C and 0x81 & 0x7F is 1.
    const struct {
        uint8 status;
        uint8 data1;
        uint8 data2;
        uint16 type;
        int16 channel;
        int16 pitch;
        float velocity;
        int32 noteId;
    } cases[] = {
        {0x90, 60, 64, 0, 0, 60, 64.f / 127.f, 5},
        {0x90, 60, 127, 0, 0, 60, 1.f, 5},
        {0x90, 60, 0, 1, 0, 60, 0.f, -1},
        {0x80, 61, 64, 1, 0, 61, 64.f / 127.f, 5},
        {0x96, 62, 1, 0, 3, 62, 1.f / 127.f, 5},        // channel 7 of a 4-channel bus: the last
        {0x93, 0xBC, 0x81, 0, 3, 0x3C, 1.f / 127.f, 5}, // bytes above 127 masked to 7 bits
    };
    for (const auto& c : cases) {
        // The velocity-0 row is sent without a note id, and only rows expected as note-ons get a
        // length.
        send(c.status, c.data1, c.data2, 10, c.data2 ? 5 : 0, c.type == 0 ? 0.5 : 0.);
        fill(0, true);
        ASSERT_EQ(list.getEventCount(), 1) << int(c.status);
        Plux::Event record{};
        list.getEvent(0, &record);
        EXPECT_EQ(record.busIndex, 2);
        EXPECT_EQ(record.sampleOffset, 10);
        // The position is in samples on the timeline, while the offset counts from the block's
        // start; they agree here because the block starts at 0.
        EXPECT_EQ(record.position, 10.);
        EXPECT_EQ(record.flags, 1);
        EXPECT_EQ(record.type, c.type) << int(c.status);
        EXPECT_EQ(payloadAt<int16>(record, 24), c.channel) << int(c.status);
        EXPECT_EQ(payloadAt<int16>(record, 26), c.pitch) << int(c.status);
        // The two record types differ after the pitch: a note-on has its velocity at 32, then
        // length and note id, while a note-off has its velocity already at 28.
        if (c.type == 0) {
            EXPECT_FLOAT_EQ(payloadAt<float>(record, 32), c.velocity);
            EXPECT_EQ(payloadAt<int32>(record, 36), 24000);
            EXPECT_EQ(payloadAt<int32>(record, 40), c.noteId);
        } else {
            EXPECT_FLOAT_EQ(payloadAt<float>(record, 28), c.velocity) << int(c.status);
        }
        port->getReleaseRing().releaseAll();
        // The note-off of a split note-on is still queued: out of the way.
        port->drainQueue();
    }
}

TEST_F(MidiConversionTest, MappedMessagesBecomeParameterPointsAndUnmappedOnesNothing) {
    // Seven-bit values are divided by 127. A bend joins two 7-bit halves, low one first: data 0
    // and 64 give 64 * 128 = 8192, and 127 and 127 give 16383, which is 1.0. The centre is
    // therefore slightly above one half.
    const struct {
        const char* name;
        uint8 status;
        uint8 data1;
        uint8 data2;
        int32 parameterId; // -1: no point
        double value;
    } cases[] = {
        {"controller 1", 0xB0, 1, 127, 101, 1.},
        {"controller 1 half", 0xB0, 1, 64, 101, 64. / 127.},
        {"controller 7 unmapped on channel 0", 0xB0, 7, 100, -1, 0.},
        {"controller 7 mapped on channel 1", 0xB1, 7, 100, 107, 100. / 127.},
        {"controller byte masked", 0xB0, 0x81, 127, 101, 1.},
        {"pressure", 0xD0, 32, 0, 128, 32. / 127.},
        {"bend centre", 0xE0, 0, 64, 129, 8192. / 16383.},
        {"bend top", 0xE0, 127, 127, 129, 1.},
        {"program 5 of 10", 0xC0, 5, 0, 300, 0.5},
        {"program 10 of 10", 0xC0, 10, 0, 300, 1.},
        {"program 11 of 10", 0xC0, 11, 0, -1, 0.},
        {"quarter frame", 0xF1, 0x23, 0, -1, 0.},
    };
    for (const auto& c : cases) {
        send(c.status, c.data1, c.data2, 20);
        fill(0, true);
        // With parameter changes present the list stays empty for every row: a mapped message
        // becomes a point, and an unmapped one is dropped rather than passed on as an event.
        EXPECT_EQ(list.getEventCount(), 0) << c.name;
        std::optional<double> found;
        int32 offset = -1;
        // Looks through all the parameters the assignments can name, not just the expected one, so
        // a point that lands on the wrong parameter is noticed too.
        for (int32 id : {101, 107, 128, 129, 300})
            if (auto point = pointOf(id, &offset)) {
                EXPECT_EQ(id, c.parameterId) << c.name;
                found = point;
            }
        if (c.parameterId < 0) {
            EXPECT_FALSE(found.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.name;
        EXPECT_DOUBLE_EQ(*found, c.value) << c.name;
        EXPECT_EQ(offset, 20) << c.name;
    }
}

TEST_F(MidiConversionTest, WithoutParameterChangesMessagesStayEvents) {
    // Messages that are not controllers get numbers from 128 up. The bend keeps its halves apart,
    // low 7 bits in the first value and high 7 bits in the second, so the centre is 0 and 64. Poly
    // pressure puts the pitch first and the pressure second.
    const struct {
        const char* name;
        uint8 status;
        uint8 data1;
        uint8 data2;
        uint8 number;
        int8 value;
        int8 second; // -1: not written
    } cases[] = {
        {"controller 7", 0xB0, 7, 100, 7, 100, -1},   {"pressure", 0xD0, 33, 0, 128, 33, -1},
        {"bend centre", 0xE0, 0, 64, 129, 0, 64},     {"program", 0xC0, 5, 0, 130, 5, -1},
        {"poly pressure", 0xA0, 60, 70, 131, 60, 70}, {"quarter frame", 0xF1, 0x23, 0, 132, 0x23, -1},
    };
    for (const auto& c : cases) {
        send(c.status, c.data1, c.data2, 0);
        fill(0, false);
        ASSERT_EQ(list.getEventCount(), 1) << c.name;
        Plux::Event record{};
        list.getEvent(0, &record);
        // Type 0xFFFF marks the controller-style record: number at 24, channel at 25, then the two
        // values at 26 and 27.
        EXPECT_EQ(record.type, 0xFFFF) << c.name;
        EXPECT_EQ(payloadAt<uint8>(record, 24), c.number) << c.name;
        EXPECT_EQ(payloadAt<int8>(record, 25), 0) << c.name;
        EXPECT_EQ(payloadAt<int8>(record, 26), c.value) << c.name;
        // Where a message has no second value the byte must still read 0, not leftover data.
        EXPECT_EQ(payloadAt<int8>(record, 27), c.second == -1 ? 0 : c.second) << c.name;
        port->getReleaseRing().releaseAll();
    }
}

TEST_F(MidiConversionTest, PolyPressureCarriesTheSoundingNoteId) {
    // Note 60 sounds with id 42 from sample 0 to sample 2. The pressure at sample 1 falls inside
    // it and takes the id; the one at sample 3 comes after the note-off and gets -1, although
    // pitch and channel are the same.
    send(0x90, 60, 100, 0, 42);
    send(0xA0, 60, 50, 1);
    send(0x80, 60, 0, 2);
    send(0xA0, 60, 50, 3);
    fill(0, true);
    ASSERT_EQ(list.getEventCount(), 4);
    Plux::Event record{};
    list.getEvent(1, &record);
    EXPECT_EQ(record.type, 3);
    EXPECT_FLOAT_EQ(payloadAt<float>(record, 28), 50.f / 127.f);
    EXPECT_EQ(payloadAt<int32>(record, 32), 42);
    list.getEvent(3, &record);
    EXPECT_EQ(payloadAt<int32>(record, 32), -1);
}

TEST_F(MidiConversionTest, AnEventBeforeTheBlockPlaysAtItsStartLate) {
    auto* event = new PMidiEvent(0xB0, 7, 1);
    // Ten samples before the block starts. The event is still played, at offset 0, but its record
    // keeps the true position 990 and the event itself is told it was 10 samples late.
    event->setStart((1000 - 10) / kRate);
    event->addRef();
    port->receiveEvent(event);
    fill(1000, false);
    ASSERT_EQ(list.getEventCount(), 1);
    Plux::Event record{};
    list.getEvent(0, &record);
    EXPECT_EQ(record.sampleOffset, 0);
    EXPECT_EQ(record.position, 990.);
    EXPECT_EQ(event->getLateness(), 10);
    event->release();
}

TEST_F(MidiConversionTest, BlocksTimedInSecondsOfTheirSampleKeepEveryEventOnItsSample) {
    // The engine asks for a block as seconds of its sample position (position / rate, then
    // + block / rate). Notes on the block's first and last sample, sent as seconds of their
    // sample, play at offsets 0 and 255 of that block: none is moved into the next one.
    const struct {
        // Dividing a position by the rate and multiplying back need not give the exact integer, so
        // a conversion that simply truncates could land one sample early. The last row sits
        // minutes into the timeline, where neighbouring doubles in seconds lie further apart.
        double rate;
        int64 position;
    } cases[] = {
        {44100., 512},  {44100., 768},  {44100., 3840}, {48000., 768},
        {48000., 6912}, {96000., 1280}, {96000., 6912}, {96000., 256 * 100003},
    };
    for (const auto& c : cases) {
        port->setSampleRate(c.rate);
        // The first and last sample are the ones a rounding slip would push into a neighbouring
        // block.
        for (int64 sample : {c.position, c.position + kBlock - 1}) {
            auto* event = new PMidiEvent(0x90, 60, 100);
            event->addFlags(PEvent::kLive);
            event->setStart(static_cast<double>(sample) / c.rate);
            port->receiveEvent(event);
            event->release();
        }
        list.clear();
        // The end is built as start plus block length, which can differ in its last bits from
        // (position + block) / rate. It must still round to position + 256, as the check of
        // getLastBlockEnd requires.
        port->fillEvents(2, static_cast<double>(c.position) / c.rate,
                         static_cast<double>(c.position) / c.rate + kBlock / c.rate, list, nullptr);
        ASSERT_EQ(list.getEventCount(), 2) << c.rate << " at " << c.position;
        Plux::Event first{};
        Plux::Event last{};
        list.getEvent(0, &first);
        list.getEvent(1, &last);
        EXPECT_EQ(first.sampleOffset, 0) << c.rate << " at " << c.position;
        EXPECT_EQ(first.position, static_cast<double>(c.position)) << c.rate << " at " << c.position;
        EXPECT_EQ(last.sampleOffset, kBlock - 1) << c.rate << " at " << c.position;
        EXPECT_EQ(port->getLastBlockEnd(), c.position + kBlock) << c.rate << " at " << c.position;
        port->getReleaseRing().releaseAll();
        port->drainQueue();
    }
}

TEST_F(MidiConversionTest, AFullEventListLeavesTheRestForTheNextBlock) {
    // 3000 events in one block: the list holds 2047, the rest comes with the next block at its
    // start, late by the time it waited; none is lost and no note hangs.
    std::vector<PMidiEvent*> sent;
    for (int32 i = 0; i < 3000; ++i) {
        // Even and odd events pair up as note-on and note-off of the same pitch, i / 2 % 128, and
        // the start times wrap around within the 256 samples of the first block.
        auto* event =
            new PMidiEvent(static_cast<uint8>(i % 2 ? 0x80 : 0x90), static_cast<uint8>(i / 2 % 128), 100);
        event->setStart((i % kBlock) / kRate);
        event->addFlags(PEvent::kLive);
        port->receiveEvent(event);
        // The creator's reference is kept here, so the lateness can still be read after the port
        // has let the events go.
        sent.push_back(event);
    }
    fill(0, true);
    EXPECT_EQ(list.getEventCount(), PluxEventList::kMaxEvents - 1);
    Plux::Event record{};
    // A list that is full refuses another event with an error instead of overwriting one.
    EXPECT_EQ(list.addEvent(&record), kOutOfMemory);
    int32 total = list.getEventCount();
    fill(kBlock, true);
    // 3000 - 2047 leaves 953 events for the second block.
    EXPECT_EQ(list.getEventCount(), 3000 - (PluxEventList::kMaxEvents - 1));
    total += list.getEventCount();
    for (int32 i = 0; i < list.getEventCount(); ++i) {
        list.getEvent(i, &record);
        EXPECT_EQ(record.sampleOffset, 0);
    }
    int32 late = 0;
    for (PMidiEvent* event : sent) {
        // The leftovers start at sample 255 at the latest and play at 256, so each is at least one
        // sample late; those of the first block were on time and have lateness 0.
        if (event->getLateness() > 0) ++late;
        event->release();
    }
    EXPECT_EQ(late, 3000 - (PluxEventList::kMaxEvents - 1));
    EXPECT_EQ(total, 3000);
    EXPECT_EQ(port->getTimeQueue().countUsed(), 0);
}

TEST_F(MidiConversionTest, SystemExclusiveDataIsPointedAtAndKeptForTheBlock) {
    // The casts are needed where char8 is signed: 0xF0 and 0xF7 do not fit and would be a
    // narrowing error inside braces.
    const char8 bytes[] = {char8(0xF0), 0x43, 0x10, 0x4C, char8(0xF7)};
    auto* sysex = new PSysexEvent(bytes, 5);
    sysex->setStart(5 / kRate);
    port->receiveEvent(sysex);
    fill(0, true);
    ASSERT_EQ(list.getEventCount(), 1);
    Plux::Event record{};
    list.getEvent(0, &record);
    EXPECT_EQ(record.type, 2);
    EXPECT_EQ(payloadAt<uint32>(record, 24), 5u);
    EXPECT_EQ(payloadAt<uint32>(record, 28), 0u);
    // The record holds the address of the event's own bytes. The port must therefore keep the
    // event while the plug-in may read it, which is why one event is kept and the release ring is
    // still empty.
    EXPECT_EQ(payloadAt<const void*>(record, 32), sysex->getData().getMemory());
    EXPECT_EQ(port->countKeptEvents(), 1);
    EXPECT_EQ(port->getReleaseRing().countPending(), 0);
    // The next block hands it back; the idle step releases it.
    fill(kBlock, true);
    EXPECT_EQ(port->countKeptEvents(), 0);
    EXPECT_EQ(port->getReleaseRing().countPending(), 1);
    port->idle(0);
    // The one reference left is the creator's, so the port has given up its own exactly once.
    EXPECT_EQ(sysex->getRefCount(), 1);
    sysex->release();
}

TEST_F(MidiConversionTest, NoteTextsArePointedAtAndKeptForTheBlock) {
    // The kind tells plain text (6) from phonetic text (7). The size is counted in characters
    // without the terminator, so "la" gives 2.
    const struct {
        uint8 status;
        const char16* text;
        int32 noteId;
        uint32 kind;
    } cases[] = {
        {PNoteTextEvent::kText, u"la", 7, 6},
        {PNoteTextEvent::kPhonetic, u"l a:", 8, 7},
        {PNoteTextEvent::kText, u"", 9, 6},
    };
    for (const auto& c : cases) {
        auto* text = new PNoteTextEvent(c.status, c.text, c.noteId);
        text->setStart(3 / kRate);
        ASSERT_EQ(port->receiveEvent(text), PluxMidiInput::kQueued);
        fill(0, true);
        ASSERT_EQ(list.getEventCount(), 1);
        Plux::Event record{};
        list.getEvent(0, &record);
        EXPECT_EQ(record.type, 5);
        EXPECT_EQ(record.sampleOffset, 3);
        EXPECT_EQ(payloadAt<uint32>(record, 24), c.kind);
        EXPECT_EQ(payloadAt<int32>(record, 28), c.noteId);
        EXPECT_EQ(payloadAt<uint32>(record, 32), std::char_traits<char16>::length(c.text));
        // The pointer sits at 40 rather than right after the 4-byte size at 32, leaving it aligned
        // to 8 bytes.
        const char16* pointed = payloadAt<const char16*>(record, 40);
        EXPECT_EQ(pointed, text->getText()) << "the event's own text, not a copy";
        EXPECT_EQ(std::u16string(pointed), std::u16string(c.text));
        EXPECT_EQ(port->countKeptEvents(), 1) << "alive for the block";
        fill(kBlock, true);
        EXPECT_EQ(port->countKeptEvents(), 0);
        port->idle(0);
        EXPECT_EQ(text->getRefCount(), 1);
        text->release();
    }
}

// The message counts channels from 1, so 3 means channel index 2; 0 stands for all sixteen, and 17
// and -1 match none. The full reset sends seven messages per channel, 112 for all channels, and
// the reduced one just 121 and 123, 32 in total.
TEST(MidiReset, TheResetControllersReachThePlugInAtTheNextBlock) {
    struct Message {
        uint8 number;
        int8 channel;
        int8 value;
        int8 second;
        bool operator==(const Message& o) const {
            return number == o.number && channel == o.channel && value == o.value && second == o.second;
        }
    };
    // The channel in these rows is a placeholder that is replaced for each expected channel. The
    // last row is the bend, whose centre is low half 0 and high half 64.
    const std::vector<Message> fullRows = {{1, 0, 0, 0},   {2, 0, 0, 0},   {64, 0, 0, 0},  {121, 0, 0, 0},
                                           {123, 0, 0, 0}, {128, 0, 0, 0}, {129, 0, 0, 64}};
    const std::vector<Message> reducedRows = {{121, 0, 0, 0}, {123, 0, 0, 0}};
    const struct {
        int64 channel;
        bool reduced;
        bool portOn;
        std::vector<int8> channels; // in order
        const std::vector<Message>* rows;
    } cases[] = {
        {3, true, true, {2}, &reducedRows},
        {3, false, true, {2}, &fullRows},
        {16, false, true, {15}, &fullRows},
        {0, true, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, &reducedRows},
        {0, false, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, &fullRows},
        {17, false, true, {}, &fullRows},
        {-1, false, true, {}, &fullRows},
        {0, false, false, {}, &fullRows},
    };
    for (const auto& c : cases) {
        auto* port = new PluxMidiInput(nullptr, "Event In", 0, 16);
        port->setSampleRate(kRate);
        port->setOn(c.portOn);
        auto* message = new FMessage(PMidiReset::kMessage);
        message->setInt(PMidiReset::kChannelAttribute, c.channel);
        message->setInt(PMidiReset::kReducedAttribute, c.reduced ? 1 : 0);
        // The message counts as handled even when the channel is out of range or the port is off;
        // those cases simply queue no events.
        EXPECT_EQ(port->handleMessage(message), 1);
        message->release();
        PluxEventList list;
        // Without parameter changes the resets arrive as controller-style records, which can be
        // compared one by one.
        port->fillEvents(0, 1024 / kRate, (1024 + kBlock) / kRate, list, nullptr);
        std::vector<Message> expected;
        for (int8 channel : c.channels)
            for (Message row : *c.rows) {
                row.channel = channel;
                expected.push_back(row);
            }
        std::vector<Message> heard;
        for (int32 i = 0; i < list.getEventCount(); ++i) {
            Plux::Event record{};
            list.getEvent(i, &record);
            EXPECT_EQ(record.type, 0xFFFF);
            EXPECT_EQ(record.sampleOffset, 0) << "at the block's start";
            EXPECT_EQ(record.flags & 1, 1) << "live";
            heard.push_back(Message{payloadAt<uint8>(record, 24), payloadAt<int8>(record, 25),
                                    payloadAt<int8>(record, 26), payloadAt<int8>(record, 27)});
        }
        // Comparing the vectors also fixes the order: all messages of one channel come before
        // those of the next.
        EXPECT_EQ(heard, expected) << "channel " << c.channel << (c.reduced ? " reduced" : "");
        // The count that PMidiReset announces must match what is really delivered, including 0 for
        // channels out of range. It knows nothing of the port's state, so a switched-off port is
        // handled here.
        EXPECT_EQ(static_cast<int32>(expected.size()),
                  c.portOn ? PMidiReset::countEvents(static_cast<int32>(c.channel), c.reduced) : 0);
        port->release();
    }
}

TEST_F(MidiConversionTest, NothingIsFetchedWhileTheQueueIsLocked) {
    send(0xB0, 1, 1, 0);
    // The test holds the lock itself, so the fill has to skip the queue and return rather than
    // wait for it.
    ASSERT_TRUE(port->getTimeQueue().tryLock());
    fill(0, true);
    EXPECT_FALSE(pointOf(101).has_value());
    port->getTimeQueue().unlock();
    // The skipped event was not lost: it is still queued and reaches the plug-in with the next
    // block.
    fill(kBlock, true);
    EXPECT_TRUE(pointOf(101).has_value());
}

TEST(ParamValueQueue, AFullQueueOverwritesItsLastPoint) {
    PluxParamValueQueue queue;
    queue.reset(5);
    int32 index = -1;
    // Fills the queue exactly to capacity with rising offsets, so the last index is kMaxPoints -
    // 1.
    for (int32 i = 0; i < PluxParamValueQueue::kMaxPoints; ++i) queue.addPoint(i, i * 0.001, &index);
    EXPECT_EQ(index, PluxParamValueQueue::kMaxPoints - 1);
    EXPECT_EQ(queue.addPoint(999, 0.75, &index), kResultOk);
    // The reported index is one past the last stored point, while the new point lies at kMaxPoints
    // - 1, where it replaced the previous last one. The latest value of a crowded block thus
    // survives and the count does not grow.
    EXPECT_EQ(index, PluxParamValueQueue::kMaxPoints);
    EXPECT_EQ(queue.getPointCount(), PluxParamValueQueue::kMaxPoints);
    int32 offset = 0;
    Plux::ParamValue value = 0.;
    queue.getPoint(PluxParamValueQueue::kMaxPoints - 1, &offset, &value);
    EXPECT_EQ(offset, 999);
    EXPECT_EQ(value, 0.75);
}

} // namespace midiconversiontest
