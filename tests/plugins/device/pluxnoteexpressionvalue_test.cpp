/*
 * Checks the note-expression values and key-switch answers that a MIDI input port makes from what
 * a plug-in tells it. The fakes stand in for the plug-in: one is handed straight to the port as a
 * source of note-expression types, the other is wrapped in an edit controller and bound together
 * with a bus index. The tests reach the port's parts by interface id, as an editor would, and then
 * compare ranges, texts, steps and reference counts. Ports and edit controllers are heap objects
 * ended by release, while the fakes belong to the test and have to outlive the port's use of them.
 */
#include "sequencer/plugins/device/pluxnoteexpressionvalue.h"

#include "sequencer/mixer/ports/pport.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace noteexpressiontest {

// Copies at most 127 characters and then the terminator, so the target needs room for 128 and a
// longer text is cut. The source must end in a zero.
void copyText(char16* to, const char16* from) {
    int32 n = 0;
    for (; from[n] && n < 127; ++n) to[n] = from[n];
    to[n] = 0;
}

// A plug-in's note-expression controller with a few types on every channel of bus 0; its texts
// are the normalised value with three decimals.
class FakeNoteExpressions : public IPluxNoteExpressionController {
public:
    // The position in this list is the index the port asks with, which is not the type id: the
    // fixture's type 11 sits at index 3.
    std::vector<Plux::NoteExpressionTypeInfo> types;
    // Written by the count query alone, so a test can see which bus index the port passed on; -1
    // means it was not asked yet.
    int32 lastBus = -1;

    // The default title has spaces on both sides on purpose: a later test expects the port's value
    // to show it as "Volume".
    void add(uint32 typeId, int32 steps, double defaultValue, double minimum = 0., double maximum = 1.,
             const char16* title = u"  Volume ", const char16* units = u"dB") {
        // Zeroed first, so the fields that are not set below have a known value.
        Plux::NoteExpressionTypeInfo info{};
        info.typeId = typeId;
        copyText(info.title, title);
        copyText(info.units, units);
        info.stepCount = steps;
        info.defaultValue = defaultValue;
        info.minimum = minimum;
        info.maximum = maximum;
        types.push_back(info);
    }
    // Refuses every id, so this fake serves only through the pointer given to
    // setNoteExpressionSource.
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The fake is a member of the fixture and is never deleted through its count, so both calls
    // answer a constant that never looks like the last release.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getNoteExpressionCount(int32 bus, int16) override {
        lastBus = bus;
        return static_cast<int32>(types.size());
    }
    tresult getNoteExpressionInfo(int32, int16, int32 index, Plux::NoteExpressionTypeInfo& info) override {
        // A refused index leaves the caller's record untouched.
        if (index < 0 || index >= static_cast<int32>(types.size())) return kResultFalse;
        info = types[static_cast<size_t>(index)];
        return kResultOk;
    }
    // Ignores bus, channel and type, so the text shows exactly which normalised number the port's
    // value handed over. The digits are plain ASCII and are widened one by one.
    tresult getNoteExpressionStringByValue(int32, int16, uint32, double normalized, char16* string) override {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", normalized);
        int32 n = 0;
        for (; buffer[n]; ++n) string[n] = static_cast<char16>(buffer[n]);
        string[n] = 0;
        return kResultOk;
    }
    tresult getNoteExpressionValueByString(int32, int16, uint32, const char16*, double&) override {
        return kResultFalse;
    }
};

// The port's part of the interface, reached as the editors reach it: by its id.
template <class Part> Part* partOf(PluxMidiInput* port) {
    // Gives back a borrowed pointer: the reference taken by the query is dropped at once, so the
    // part is usable only as long as the caller keeps the port alive.
    void* answer = nullptr;
    if (port->queryInterface(Part::iid, &answer) != kResultOk) return nullptr;
    auto* part = static_cast<Part*>(answer);
    part->release();
    return part;
}

// The port has six types to work with, chosen so that each way of deriving a range occurs:
// continuous, with a wide plain range, a switch, stepped, and defaults that lie outside 0..1.
class NoteExpressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bus index 3 is what the fake should later find in lastBus.
        port = new PluxMidiInput(nullptr, "Event In", 3, 16);
        plugin.add(0, 0, 0.25);             // continuous volume
        plugin.add(2, 0, 0.5, -120., 120.); // tuning
        plugin.add(10, 1, 1.0);             // a switch
        plugin.add(11, 4, 0.5);             // four steps
        plugin.add(12, 4, 1.5);             // a default outside 0..1
        plugin.add(13, 0, -0.5);            // likewise, continuous
        port->setNoteExpressionSource(&plugin);
        expressions = partOf<IPluxMidiNoteExpressions>(port);
        ASSERT_NE(expressions, nullptr);
    }
    void TearDown() override {
        // A test that ends the port itself sets the pointer to null, which prevents a second
        // release here.
        if (port) port->release();
    }
    FakeNoteExpressions plugin;
    PluxMidiInput* port = nullptr;
    IPluxMidiNoteExpressions* expressions = nullptr;
};

// Continuous types run over 0..32767, so a default of 0.25 becomes 8191.75 and a step is a
// hundredth of the range, 327.67, or a tenth of that when fine. Tuning spans 240 plain units, so
// its step is 32767 / 240, one unit, and the fine step a hundredth of a unit. With four steps the
// maximum is 4 and a default of 0.5 becomes 2. A default outside 0..1 is not scaled: the stepped
// type falls back to 0, the continuous one to 16384.
TEST_F(NoteExpressionTest, TheRecordShapesTheValuesRange) {
    const struct {
        uint32 typeId;
        float maximum;
        float defaultValue;
        int32 style;
        int32 kind;
        float increment;
        float fine;
    } cases[] = {
        {0, 32767.f, 8191.75f, PluxNoteExpressionValue::kStyleSteps, 2, 327.67f, 32.767f},
        {2, 32767.f, 16383.5f, PluxNoteExpressionValue::kStyleSteps, 2, 32767.f / 240.f, 32767.f / 24000.f},
        {10, 1.f, 1.f, PluxNoteExpressionValue::kStyleSwitch, 0, 1.f, 1.f},
        {11, 4.f, 2.f, PluxNoteExpressionValue::kStyleSteps, 1, 1.f, 1.f},
        {12, 4.f, 0.f, PluxNoteExpressionValue::kStyleSteps, 1, 1.f, 1.f},
        {13, 32767.f, 16384.f, PluxNoteExpressionValue::kStyleSteps, 2, 327.67f, 32.767f},
    };
    for (const auto& c : cases) {
        PluxNoteExpressionValue* value = expressions->getNoteExpressionValue(1, c.typeId);
        ASSERT_NE(value, nullptr) << c.typeId;
        // True for the continuous types as well, since they too move in increments.
        EXPECT_TRUE(value->isStepwise()) << c.typeId;
        EXPECT_EQ(value->getMaximum(), c.maximum) << c.typeId;
        EXPECT_FLOAT_EQ(value->getDefaultValue(), c.defaultValue) << c.typeId;
        EXPECT_EQ(value->getStyle(), c.style) << c.typeId;
        EXPECT_EQ(value->getControlKind(), c.kind) << c.typeId;
        EXPECT_FLOAT_EQ(value->getIncrement(), c.increment) << c.typeId;
        // Switching to fine and back has to restore the first increment exactly; for the switch
        // and the stepped types both are 1.
        value->updateIncrement(true);
        EXPECT_FLOAT_EQ(value->getIncrement(), c.fine) << c.typeId;
        value->updateIncrement(false);
        EXPECT_FLOAT_EQ(value->getIncrement(), c.increment) << c.typeId;
    }
    EXPECT_EQ(plugin.lastBus, 3);
}

// An editor may hold a value longer than the port lives. When the port goes, the value has to lose
// its source, or it would go on asking an object that no longer exists.
TEST_F(NoteExpressionTest, AValueAnEditorKeepsPastItsPortAsksThePortNoMore) {
    PluxNoteExpressionValue* tuning = expressions->getNoteExpressionValue(0, 2);
    ASSERT_NE(tuning, nullptr);
    ASSERT_TRUE(tuning->hasSource());
    EXPECT_EQ(tuning->getPlainMaximum(), 120.);
    // Keeps the value alive across the port's release below and is balanced by the release at the
    // end of the test.
    tuning->addRef(); // the editor's
    port->release();
    port = nullptr;
    EXPECT_FALSE(tuning->hasSource());
    // Answered by the value alone: the range without a source, its own text.
    EXPECT_EQ(tuning->getPlainMaximum(), 127.);
    // With no plug-in to ask, the value still has to produce some text; which text is left open.
    String text;
    tuning->toString(text);
    EXPECT_FALSE(text.isEmpty());
    tuning->release();
}

// Values are kept per channel and type, so the same pair gives the same object and another channel
// a different one. A type that was not found is remembered as missing: adding type 99 to the
// plug-in afterwards does not change the answer.
TEST_F(NoteExpressionTest, AValueIsMadeOnceAndAMissingTypeIsRemembered) {
    PluxNoteExpressionValue* first = expressions->getNoteExpressionValue(0, 11);
    EXPECT_EQ(expressions->getNoteExpressionValue(0, 11), first);
    EXPECT_NE(expressions->getNoteExpressionValue(1, 11), first);
    EXPECT_EQ(first->getTitleText(), String(u"Volume"));
    EXPECT_EQ(first->getIndex(), 3);
    EXPECT_EQ(expressions->getNoteExpressionValue(0, 99), nullptr);
    plugin.add(99, 2, 0.);
    EXPECT_EQ(expressions->getNoteExpressionValue(0, 99), nullptr);
}

// Value 1 of 4 steps is 0.25 normalised, which the fake writes as "0.250". The units follow after
// a space once the flag is set.
TEST_F(NoteExpressionTest, TextsComeFromThePlugInWithTheUnitsWhenAsked) {
    PluxNoteExpressionValue* value = expressions->getNoteExpressionValue(0, 11);
    value->setValueFloat(1.f);
    String text;
    value->toString(text);
    EXPECT_EQ(text, String(u"0.250"));
    value->setUnitsFollowText(true);
    value->toString(text);
    EXPECT_EQ(text, String(u"0.250 dB"));
}

// From 3 one step reaches the maximum of 4 and the next stays there. Six steps down are two more
// than needed, so the lower end at 0 is tested too.
TEST_F(NoteExpressionTest, StepsStayInsideTheRange) {
    PluxNoteExpressionValue* value = expressions->getNoteExpressionValue(0, 11);
    value->setValueFloat(3.f);
    value->increment();
    EXPECT_EQ(value->getValueFloat(), 4.f);
    value->increment();
    EXPECT_EQ(value->getValueFloat(), 4.f);
    for (int32 i = 0; i < 6; ++i) value->decrement();
    EXPECT_EQ(value->getValueFloat(), 0.f);
}

// The port's parts exist even without a source. Counts are then 0, records are refused and no
// value is made, so callers need no check of their own beforehand.
TEST(NoteExpressionPort, WithoutAPlugInControllerThereIsNothingToAsk) {
    auto* port = new PluxMidiInput(nullptr, "Event In", 0, 16);
    IPluxMidiNoteExpressions* expressions = partOf<IPluxMidiNoteExpressions>(port);
    IPluxMidiKeyswitches* keyswitches = partOf<IPluxMidiKeyswitches>(port);
    ASSERT_NE(expressions, nullptr);
    ASSERT_NE(keyswitches, nullptr);
    EXPECT_EQ(expressions->getNoteExpressionCount(0), 0);
    Plux::NoteExpressionTypeInfo info{};
    EXPECT_EQ(expressions->getNoteExpressionInfo(0, 0, info), kResultFalse);
    EXPECT_EQ(expressions->getNoteExpressionValue(0, 0), nullptr);
    EXPECT_EQ(keyswitches->getKeyswitchCount(0), 0);
    Plux::KeyswitchInfo keyswitch{};
    EXPECT_EQ(keyswitches->getKeyswitchInfo(0, 0, keyswitch), kResultFalse);
    port->release();
    // A value without a source: 0..127 in steps of 1.
    PluxNoteExpressionValue plain(nullptr, 0, 0);
    EXPECT_EQ(plain.getMaximum(), 127.f);
    EXPECT_EQ(plain.getIncrement(), 1.f);
    EXPECT_EQ(plain.getPlainMaximum(), 127.);
}

// Each interface part shares the port's reference count. A query that is answered raises it by
// one, a refused one must leave it alone, otherwise the port would never be freed.
TEST(NoteExpressionPort, EachPartAnswersUnderItsOwnIdAndHoldsThePort) {
    auto* port = new PluxMidiInput(nullptr, "Event In", 0, 16);
    const struct {
        const TUID* iid;
        FUnknown* expected; // null: no answer
    } cases[] = {
        {&IPluxMidiNoteExpressions::iid, port->getNoteExpressions()},
        {&IPluxMidiKeyswitches::iid, port->getKeyswitches()},
        {&IPort::iid, port->getIPort()},
        // The plug-in's controllers are not the port's.
        {&IPluxKeyswitchController::iid, nullptr},
        {&PluxEditController::kNoteExpressionIid, nullptr},
    };
    for (const auto& c : cases) {
        // Read anew for each row, so that a row is measured only against its own start.
        const int32 before = port->getRefCount();
        void* answer = nullptr;
        const tresult result = port->queryInterface(*c.iid, &answer);
        if (!c.expected) {
            EXPECT_NE(result, kResultOk);
            EXPECT_EQ(port->getRefCount(), before);
            continue;
        }
        ASSERT_EQ(result, kResultOk);
        EXPECT_EQ(answer, static_cast<void*>(c.expected));
        EXPECT_EQ(port->getRefCount(), before + 1);
        // A part answers the other part too, and its release is the port's.
        auto* part = static_cast<FUnknown*>(answer);
        // This second query takes a further reference, so two releases are needed before the count
        // is back at its starting value.
        void* other = nullptr;
        ASSERT_EQ(part->queryInterface(IPluxMidiKeyswitches::iid, &other), kResultOk);
        EXPECT_EQ(other, static_cast<void*>(port->getKeyswitches()));
        static_cast<FUnknown*>(other)->release();
        part->release();
        EXPECT_EQ(port->getRefCount(), before);
    }
    port->release();
}

// A plug-in's edit-controller object that offers only key switches: two on channel 0 of bus 2,
// one on channel 1 of bus 2, none elsewhere.
class KeyswitchPlugin : public IPluxKeyswitchController {
public:
    // Hands out its pointer without counting, which fits the constant answers of addRef and
    // release: the object lives on the test's stack.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluxKeyswitchController::iid || iid == FUnknown::iid) {
            *obj = static_cast<IPluxKeyswitchController*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getKeyswitchCount(int32 bus, int16 channel) override {
        if (bus != 2) return 0;
        return channel == 0 ? 2 : channel == 1 ? 1 : 0;
    }
    tresult getKeyswitchInfo(int32 bus, int16 channel, int32 index, Plux::KeyswitchInfo& info) override {
        // Uses the count of the same bus and channel, so where there are none every index is
        // refused.
        if (index < 0 || index >= getKeyswitchCount(bus, channel)) return kResultFalse;
        info = Plux::KeyswitchInfo{};
        // Makes the id tell where it came from: channel 1, index 0 gives 10, while channel 0,
        // index 1 gives 1.
        info.typeId = static_cast<uint32>(channel * 10 + index);
        info.keyswitchMin = 24 + index;
        info.keyswitchMax = 24 + index;
        info.keyRemapped = -1;
        copyText(info.title, index == 0 ? u"Legato" : u"Staccato");
        return kResultOk;
    }
};

// The edit controller finds the key-switch interface on the plug-in object by query, and the port
// reaches it through that controller. The bus index given to bindController is the one the plug-in
// sees, so only bus 2 yields key switches.
TEST(KeyswitchPort, TheQueriesReachThePlugInThroughTheBoundEditControllerWithTheBusIndex) {
    KeyswitchPlugin plugin;
    auto* holder = new PluxEditController(&plugin, nullptr);
    ASSERT_EQ(static_cast<void*>(holder->getKeyswitchController()), static_cast<void*>(&plugin));
    auto* port = new PluxMidiInput(nullptr, "Event In", 2, 16);
    port->bindController(holder, 2);
    IPluxMidiKeyswitches* keyswitches = partOf<IPluxMidiKeyswitches>(port);
    ASSERT_NE(keyswitches, nullptr);
    EXPECT_EQ(keyswitches->getKeyswitchCount(0), 2) << "read when the port is bound";
    // The rebinding a controller-mapping change makes keeps them.
    port->bindController(holder, 2);
    EXPECT_EQ(keyswitches->getKeyswitchCount(0), 2);

    // Covers the first index past the end, a negative index, and a channel that has no key
    // switches at all.
    const struct {
        int16 channel;
        int32 index;
        int32 count;
        tresult result;
        uint32 typeId;
        int32 key;
        const char16* title;
    } cases[] = {
        {0, 0, 2, kResultOk, 0, 24, u"Legato"}, {0, 1, 2, kResultOk, 1, 25, u"Staccato"},
        {0, 2, 2, kResultFalse, 0, 0, u""},     {1, 0, 1, kResultOk, 10, 24, u"Legato"},
        {1, -1, 1, kResultFalse, 0, 0, u""},    {5, 0, 0, kResultFalse, 0, 0, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyswitches->getKeyswitchCount(c.channel), c.count) << c.channel;
        Plux::KeyswitchInfo info{};
        EXPECT_EQ(keyswitches->getKeyswitchInfo(c.channel, c.index, info), c.result)
            << c.channel << " " << c.index;
        // For a refused query the remaining columns of the row have no meaning.
        if (c.result != kResultOk) continue;
        EXPECT_EQ(info.typeId, c.typeId);
        EXPECT_EQ(info.keyswitchMin, c.key);
        EXPECT_EQ(String(info.title), String(c.title));
    }

    // Another bus of the same plug-in has none; unbound, the port answers as without a plug-in.
    port->bindController(holder, 0);
    // Called after the new bus index is bound and before the count is read, so the count compared
    // is that of bus 0.
    port->reloadNoteExpressions();
    EXPECT_EQ(keyswitches->getKeyswitchCount(0), 0);
    port->bindController(nullptr, 2);
    EXPECT_EQ(port->getKeyswitchSource(), nullptr);
    Plux::KeyswitchInfo info{};
    EXPECT_EQ(keyswitches->getKeyswitchInfo(0, 0, info), kResultFalse);
    port->release();
    holder->release();
}

} // namespace noteexpressiontest
