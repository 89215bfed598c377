#include "sequencer/plugins/device/pluxnoteexpressionvalue.h"

#include "sequencer/plugins/device/pluxmidiports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace noteexpressiontest {

void copyText(char16* to, const char16* from) {
    int32 n = 0;
    for (; from[n] && n < 127; ++n) to[n] = from[n];
    to[n] = 0;
}

// A plug-in's note-expression controller with a few types on every channel of bus 0; its texts
// are the normalised value with three decimals.
class FakeNoteExpressions : public IPluxNoteExpressionController {
public:
    std::vector<Plux::NoteExpressionTypeInfo> types;
    int32 lastBus = -1;

    void add(uint32 typeId, int32 steps, double defaultValue, double minimum = 0., double maximum = 1.,
             const char16* title = u"  Volume ", const char16* units = u"dB") {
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
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getNoteExpressionCount(int32 bus, int16) override {
        lastBus = bus;
        return static_cast<int32>(types.size());
    }
    tresult getNoteExpressionInfo(int32, int16, int32 index, Plux::NoteExpressionTypeInfo& info) override {
        if (index < 0 || index >= static_cast<int32>(types.size())) return kResultFalse;
        info = types[static_cast<size_t>(index)];
        return kResultOk;
    }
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

class NoteExpressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = new PluxMidiInput(nullptr, "Event In", 3, 16);
        plugin.add(0, 0, 0.25);             // continuous volume
        plugin.add(2, 0, 0.5, -120., 120.); // tuning
        plugin.add(10, 1, 1.0);             // a switch
        plugin.add(11, 4, 0.5);             // four steps
        plugin.add(12, 4, 1.5);             // a default outside 0..1
        plugin.add(13, 0, -0.5);            // likewise, continuous
        port->setNoteExpressionSource(&plugin);
    }
    void TearDown() override {
        if (port) port->release();
    }
    FakeNoteExpressions plugin;
    PluxMidiInput* port = nullptr;
};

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
        PluxNoteExpressionValue* value = port->getNoteExpressionValue(1, c.typeId);
        ASSERT_NE(value, nullptr) << c.typeId;
        EXPECT_TRUE(value->isStepwise()) << c.typeId;
        EXPECT_EQ(value->getMaximum(), c.maximum) << c.typeId;
        EXPECT_FLOAT_EQ(value->getDefaultValue(), c.defaultValue) << c.typeId;
        EXPECT_EQ(value->getStyle(), c.style) << c.typeId;
        EXPECT_EQ(value->getControlKind(), c.kind) << c.typeId;
        EXPECT_FLOAT_EQ(value->getIncrement(), c.increment) << c.typeId;
        value->updateIncrement(true);
        EXPECT_FLOAT_EQ(value->getIncrement(), c.fine) << c.typeId;
        value->updateIncrement(false);
        EXPECT_FLOAT_EQ(value->getIncrement(), c.increment) << c.typeId;
    }
    EXPECT_EQ(plugin.lastBus, 3);
}

TEST_F(NoteExpressionTest, AValueAnEditorKeepsPastItsPortAsksThePortNoMore) {
    PluxNoteExpressionValue* tuning = port->getNoteExpressionValue(0, 2);
    ASSERT_NE(tuning, nullptr);
    ASSERT_TRUE(tuning->hasSource());
    EXPECT_EQ(tuning->getPlainMaximum(), 120.);
    tuning->addRef(); // the editor's
    port->release();
    port = nullptr;
    EXPECT_FALSE(tuning->hasSource());
    // Answered by the value alone: the range without a source, its own text.
    EXPECT_EQ(tuning->getPlainMaximum(), 127.);
    String text;
    tuning->toString(text);
    EXPECT_FALSE(text.isEmpty());
    tuning->release();
}

TEST_F(NoteExpressionTest, AValueIsMadeOnceAndAMissingTypeIsRemembered) {
    PluxNoteExpressionValue* first = port->getNoteExpressionValue(0, 11);
    EXPECT_EQ(port->getNoteExpressionValue(0, 11), first);
    EXPECT_NE(port->getNoteExpressionValue(1, 11), first);
    EXPECT_EQ(first->getTitleText(), String(u"Volume"));
    EXPECT_EQ(first->getIndex(), 3);
    EXPECT_EQ(port->getNoteExpressionValue(0, 99), nullptr);
    plugin.add(99, 2, 0.);
    EXPECT_EQ(port->getNoteExpressionValue(0, 99), nullptr);
}

TEST_F(NoteExpressionTest, TextsComeFromThePlugInWithTheUnitsWhenAsked) {
    PluxNoteExpressionValue* value = port->getNoteExpressionValue(0, 11);
    value->setValueFloat(1.f);
    String text;
    value->toString(text);
    EXPECT_EQ(text, String(u"0.250"));
    value->setUnitsFollowText(true);
    value->toString(text);
    EXPECT_EQ(text, String(u"0.250 dB"));
}

TEST_F(NoteExpressionTest, StepsStayInsideTheRange) {
    PluxNoteExpressionValue* value = port->getNoteExpressionValue(0, 11);
    value->setValueFloat(3.f);
    value->increment();
    EXPECT_EQ(value->getValueFloat(), 4.f);
    value->increment();
    EXPECT_EQ(value->getValueFloat(), 4.f);
    for (int32 i = 0; i < 6; ++i) value->decrement();
    EXPECT_EQ(value->getValueFloat(), 0.f);
}

TEST(NoteExpressionPort, WithoutAPlugInControllerThereIsNothingToAsk) {
    auto* port = new PluxMidiInput(nullptr, "Event In", 0, 16);
    EXPECT_EQ(port->getNoteExpressionCount(0), 0);
    Plux::NoteExpressionTypeInfo info{};
    EXPECT_EQ(port->getNoteExpressionInfo(0, 0, info), kResultFalse);
    EXPECT_EQ(port->getNoteExpressionValue(0, 0), nullptr);
    EXPECT_EQ(port->getKeyswitchCount(0), 0);
    EXPECT_EQ(port->getKeyswitchInfo(0, 0, nullptr), kResultFalse);
    port->release();
    // A value without a source: 0..127 in steps of 1.
    PluxNoteExpressionValue plain(nullptr, 0, 0);
    EXPECT_EQ(plain.getMaximum(), 127.f);
    EXPECT_EQ(plain.getIncrement(), 1.f);
    EXPECT_EQ(plain.getPlainMaximum(), 127.);
}

} // namespace noteexpressiontest
