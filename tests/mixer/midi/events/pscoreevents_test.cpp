// Score and file events: crescendo percentages and scaled velocities, dynamic directions, note
// changes made into MIDI messages, MIDI strings whose copies own their items, and the chord and
// SMF events' shared and copied contents.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/mixer/midi/events/pscoreevents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// An object with nothing of its own beyond CmObject, used as the chord so that only its reference
// count matters.
class ScoreEventAttachment : public CmObject {};

TEST(PCrescendoTest, percentagesAndVelocitiesAlongTheStretch) {
    PCrescendo crescendo(50, 100);
    EXPECT_EQ(crescendo.getStatus(), 0x60);
    // Without a position and a length there is no stretch to place the point on, so the answer is
    // the neutral 100 and not the start value 50.
    EXPECT_EQ(crescendo.getPercentAt(0.0), 100) << "unset position and length";
    crescendo.position = 0.0;
    crescendo.length = 4.0;
    struct Case {
        double x;
        int32 percent;
    } cases[] = {{-0.5, 100}, {0.0, 50},  {1.0, 62},  {2.0, 75},
                 {3.9, 99},   {4.0, 100}, {9.0, 100}, {std::numeric_limits<double>::quiet_NaN(), 100}};
    // Before the start the answer is 100, not the start value 50. Inside the stretch it is start +
    // span * (x - position) / length, rounded to the nearest: at 3.9 that is 50 + 50 * 3.9 / 4 =
    // 98.75, so 99, but the exact half at 1.0, 62.5, goes to 62. Cutting the fraction or rounding
    // halves up would each fail a row. NaN is neither below nor above a limit, so it needs a path
    // that ends at 100.
    for (const Case& c : cases) EXPECT_EQ(crescendo.getPercentAt(c.x), c.percent) << c.x;

    PCrescendo diminuendo(100, 20);
    diminuendo.position = 1.0;
    diminuendo.length = 2.0;
    // Positions are absolute, not counted from the start of the stretch: 2.0 is halfway through
    // 1.0 to 3.0, so 100 - 80 / 2 = 60.
    EXPECT_EQ(diminuendo.getPercentAt(2.0), 60);
    EXPECT_EQ(diminuendo.getPercentAt(5.0), 20);
    EXPECT_EQ(diminuendo.scaleVelocity(0.0, 90), 90) << "100 % leaves the velocity";
    EXPECT_EQ(diminuendo.scaleVelocity(2.0, 100), 60);
    // 20 % of 2 is 0.4 and would round to 0. A MIDI note-on with velocity 0 means note-off, so the
    // result is held at 1.
    EXPECT_EQ(diminuendo.scaleVelocity(5.0, 2), 1) << "never below 1";

    PCrescendo loud(100, 400);
    loud.position = 0.0;
    loud.length = 1.0;
    EXPECT_EQ(loud.scaleVelocity(2.0, 100), 127) << "never above 127";

    PCrescendo wide(-2000000000, 2000000000);
    wide.position = 0.0;
    wide.length = 4.0;
    // The span is 4000000000, above the int32 maximum of 2147483647, so the difference has to be
    // taken in a wider type. Halfway, -2000000000 + 2000000000 gives 0.
    EXPECT_EQ(wide.getPercentAt(2.0), 0) << "the span of the percentages does not overflow";

    PCrescendo flat(70, 70);
    flat.position = 10.0;
    flat.length = 1.0;
    // Equal start and end values are no shortcut: before position 10 the 70 % does not apply yet.
    EXPECT_EQ(flat.getPercentAt(5.0), 100);
    EXPECT_EQ(flat.getPercentAt(10.5), 70);
}

TEST(PDynamicTest, keepsItsValueIn14BitsAndTellsItsDirection) {
    PDynamic dynamic(3, 1.0, 2.0, 300);
    EXPECT_EQ(dynamic.getStatus(), 0x30);
    // The public field holds the first argument, while getValue() answers the last one, so the two
    // must not be confused.
    EXPECT_EQ(dynamic.value, 3);
    // 300 is 2 * 128 + 44: data1 holds the low seven bits, 44, and data2 the next seven, 2.
    // getValue() puts them together again.
    EXPECT_EQ(dynamic.getData1(), 300 & 0x7F);
    EXPECT_EQ(dynamic.getData2(), 300 >> 7);
    EXPECT_EQ(dynamic.getValue(), 300);
    // The direction compares the two middle arguments: 0 when the second is greater, 1 when it is
    // smaller, 2 when both are equal.
    EXPECT_EQ(dynamic.getDirection(), 0);
    EXPECT_EQ(PDynamic(0, 2.0, 1.0, 0).getDirection(), 1);
    EXPECT_EQ(PDynamic(0, 1.0, 1.0, 0).getDirection(), 2);
    PDirection direction(12, 3, 4);
    EXPECT_EQ(direction.getStatus(), 0x50);
    EXPECT_EQ(direction.getExtra(), 12);
}

TEST(PNoteChangeEventTest, becomesTheMidiMessageOfItsType) {
    // A target of 0 leaves the choice of message to the type. Types from 0x80 up name a controller
    // directly, as in 0x94 - 0x80 = 0x14. Pitch bend spreads its value over 14 bits, so 0.5 is
    // 0x40 * 128 = 8192, the centre.
    struct Case {
        const char* name;
        int32 type;
        uint8 target;
        uint8 data1;
        double value;
        bool converted;
        uint8 status;
        uint8 data1After;
        uint8 data2After;
    } cases[] = {
        {"volume", 0, 0, 0, 1.0, true, 0xB3, 7, 127},
        {"pan", 1, 0, 0, 0.5, true, 0xB3, 10, 64},
        {"modulation", 3, 0, 0, 0.0, true, 0xB3, 1, 0},
        {"expression", 4, 0, 0, 1.0, true, 0xB3, 11, 127},
        {"timbre", 5, 0, 0, 1.0, true, 0xB3, 71, 127},
        {"another controller", 0x94, 0, 0, 1.0, true, 0xB3, 0x14, 127},
        {"pitch bend", 2, 0, 0, 0.5, true, 0xE3, 0x00, 0x40},
        {"pitch bend top", 2, 0, 0, 1.0, true, 0xE3, 0x7F, 0x7F},
        {"chosen aftertouch", 9, 0xD0, 5, 0.5, true, 0xD3, 64, 0},
        {"chosen poly pressure", 9, 0xA0, 60, 1.0, true, 0xA3, 60, 127},
        {"a chosen target with data1 0xFF is chosen again", 0, 0xD0, 0xFF, 1.0, true, 0xB3, 7, 127},
        {"a target without value", 9, 0xC0, 5, 1.0, false, 0xC3, 5, 0},
    };
    for (const Case& c : cases) {
        PNoteChangeEvent change;
        change.setChannel(3);
        change.type = c.type;
        // A chosen status is combined with channel 3, as 0xD0 becomes 0xD3. Aftertouch has one
        // data byte, so the value lands in data1; poly pressure keeps the key 60 there and puts
        // the value in data2.
        change.targetStatus = c.target;
        change.setData1(c.data1);
        change.value = c.value;
        // A false answer does not mean an untouched event: the 0xC0 row still gets the channel
        // status 0xC3.
        EXPECT_EQ(change.toMidiMessage(), c.converted) << c.name;
        EXPECT_EQ(change.getStatus(), c.status) << c.name;
        EXPECT_EQ(change.getData1(), c.data1After) << c.name;
        EXPECT_EQ(change.getData2(), c.data2After) << c.name;
        // The type outlives the conversion, although status and data bytes are rewritten.
        EXPECT_EQ(change.getKey(), c.type) << c.name;
    }
}

TEST(PNoteTextEventTest, keepsItsKindTextAndNoteIdThroughACopy) {
    const struct {
        uint8 status;
        const char16* text;
        uint8 kind;
        uint32 length;
    } cases[] = {
        {PNoteTextEvent::kText, u"ah", PNoteTextEvent::kText, 2},
        {PNoteTextEvent::kPhonetic, u"a:", PNoteTextEvent::kPhonetic, 2},
        // Any other status would be read as a MIDI message of that kind: taken as a text.
        {0x90, u"oh", PNoteTextEvent::kText, 2},
        {PNoteTextEvent::kText, nullptr, PNoteTextEvent::kText, 0},
    };
    for (const auto& c : cases) {
        PNoteTextEvent event(c.status, c.text, 12);
        auto* copy = static_cast<PNoteTextEvent*>(event.clone());
        for (const PNoteTextEvent* e :
             {static_cast<const PNoteTextEvent*>(&event), static_cast<const PNoteTextEvent*>(copy)}) {
            EXPECT_EQ(e->getKind(), c.kind);
            EXPECT_EQ(e->getTextLength(), c.length);
            // The string is built straight from the pointer, so getText() has to give an empty
            // text, not null, for the row made with a null text.
            EXPECT_EQ(std::u16string(e->getText()), std::u16string(c.text ? c.text : u""));
            EXPECT_TRUE(e->hasFlag(PEvent::kHasNoteId));
            EXPECT_EQ(e->getId(), 12);
            EXPECT_TRUE(e->isMidiMessage());
        }
        // This holds for the empty text as well: even then the two events may not answer the same
        // pointer.
        EXPECT_NE(copy->getText(), event.getText()) << "a copy has a text of its own";
        copy->release();
    }
}

TEST(PMidiStringTest, ownsItsItemsAndCopiesThem) {
    PMidiString string;
    EXPECT_EQ(string.getStatus(), 0);
    EXPECT_FALSE(string.add(nullptr));
    // add() takes over the reference that new created, so the test does not release the items.
    EXPECT_TRUE(string.add(new CmString("one")));
    EXPECT_TRUE(string.add(new CmString("two")));
    ASSERT_EQ(string.count(), 2);

    auto* copy = static_cast<PMidiString*>(string.clone());
    ASSERT_EQ(copy->count(), 2);
    EXPECT_NE(copy->at(0), string.at(0)) << "the copy holds clones";
    EXPECT_TRUE(copy->at(0)->isEqual(string.at(0)));

    CmObject* taken = string.takeFirst();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->getRefCount(), 1) << "the caller has the list's reference";
    EXPECT_EQ(string.count(), 1);
    // An index past the end answers null and removes nothing.
    EXPECT_EQ(string.take(5), nullptr);
    taken->release();
    // The original's change leaves the copy whole; each releases its own items.
    EXPECT_EQ(copy->count(), 2);
    copy->release();
}

TEST(PChordAndSmfEventTest, chordsAreSharedAndSmfBytesCopied) {
    auto* chord = new ScoreEventAttachment;
    {
        PChordEvent event(chord);
        auto* copy = static_cast<PChordEvent*>(event.clone());
        EXPECT_EQ(copy->getChord(), chord);
        // One reference each for the test, the event and its copy. The copy's goes with release(),
        // the event's at the end of the block, which leaves the test's own.
        EXPECT_EQ(chord->getRefCount(), 3);
        copy->release();
    }
    EXPECT_EQ(chord->getRefCount(), 1);
    chord->release();

    const char text[] = "Verse";
    PSmfEvent meta(0x05, text, 5, 3);
    meta.setLength(2.0);
    // An SMF event takes no length: the 2.0 set before is dropped.
    EXPECT_EQ(meta.getLength(), 0.0);
    auto* copy = static_cast<PSmfEvent*>(meta.clone());
    ASSERT_EQ(copy->getDataLength(), 5);
    EXPECT_NE(copy->getData(), meta.getData());
    EXPECT_EQ(std::memcmp(copy->getData(), text, 5), 0);
    EXPECT_EQ(copy->getMetaType(), 0x05);
    EXPECT_EQ(copy->getValue(), 3);
    copy->release();

    // Without data the given length of 12 is not believed; otherwise a reader would run through a
    // null pointer.
    PSmfEvent none(0x2F, nullptr, 12, 0);
    EXPECT_EQ(none.getData(), nullptr);
    EXPECT_EQ(none.getDataLength(), 0);
    PSmfEvent negative(0x01, text, -4, 0);
    EXPECT_EQ(negative.getData(), nullptr);
}

} // namespace
