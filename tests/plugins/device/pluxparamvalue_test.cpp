/*
 * Checks how a plug-in's parameter record becomes a PluxParamValue: its range, default, style,
 * flags, texts and stored normalised value. The records come out of the SDK's own parameter
 * classes through infoOf, and the first tests build values from them with a null owner. The
 * OwnedValues fixture adds the chain from SDK controller to holder to device, so that texts and
 * edits can be followed from the value to the plug-in and back. The objects are reference counted
 * by hand, so the order in which a test releases or detaches them matters.
 */
#include "sequencer/plugins/device/pluxparamvalue.h"

#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/editcontrollerex1.h"
#include "sequencer/plugins/sdk/parameter.h"
#include "sequencer/plugins/sdk/programlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Plux::ParameterInfo;

// A parameter record as the SDK's parameter classes describe themselves.
ParameterInfo infoOf(Plux::Parameter* parameter) {
    // The record is copied out before release, which may drop the last reference. A pointer passed
    // in here is used up and must not be touched by the caller afterwards.
    ParameterInfo info = parameter->getInfo();
    parameter->release();
    return info;
}

// The id is fixed at 7 and the default at 0, so tests that need another default go through
// withDefault.
ParameterInfo plainInfo(int32 stepCount, int32 flags = ParameterInfo::kCanAutomate) {
    return infoOf(new Plux::Parameter(u"P", 7, nullptr, 0., stepCount, flags));
}

// Works on its own copy of the record and does not limit the default, which lets the tests feed in
// values such as 1.5 or -0.5.
ParameterInfo withDefault(ParameterInfo info, double defaultNormalized) {
    info.defaultNormalizedValue = defaultNormalized;
    return info;
}

// Maximum and default are plain values, not normalised ones: 0..stepCount for stepped parameters,
// 0..32767 for continuous ones.
struct RangeCase {
    const char* what;
    ParameterInfo info;
    float max;
    float defaultValue;
    int32 style;
    int32 controlKind;
    float step;
};

TEST(PluxParamValue, takesRangeDefaultAndStyleFromStepCountAndDefault) {
    // The strings have to be appended before the record is taken, because the step count follows
    // from them: three strings give a maximum of 2, and a default of 0.5 gives truncate(3 x 0.5) =
    // 1.
    auto* mode = new Plux::StringListParameter(u"Mode", 1);
    mode->appendString(u"Clean");
    mode->appendString(u"Warm");
    mode->appendString(u"Hard");
    // Building this table hands mode to infoOf, which releases it, so the pointer is not used or
    // released again below.
    const RangeCase cases[] = {
        {"switch, truncate(2 x 0.6)", withDefault(plainInfo(1), 0.6), 1.f, 1.f, PluxParamValue::kStyleSwitch,
         PluxParamValue::kControlSwitch, 1.f},
        {"4 steps, truncate(5 x 1.0) limited to 4", withDefault(plainInfo(4), 1.0), 4.f, 4.f,
         PluxParamValue::kStyleSteps, PluxParamValue::kControlSteps, 1.f},
        {"4 steps, default 0.5", withDefault(plainInfo(4), 0.5), 4.f, 2.f, PluxParamValue::kStyleSteps,
         PluxParamValue::kControlSteps, 1.f},
        {"steps, default outside 0..1", withDefault(plainInfo(4), 1.5), 4.f, 0.f, PluxParamValue::kStyleSteps,
         PluxParamValue::kControlSteps, 1.f},
        {"string list of three", withDefault(infoOf(mode), 0.5), 2.f, 1.f, PluxParamValue::kStyleSteps,
         PluxParamValue::kControlSteps, 1.f},
        {"empty string list", infoOf(new Plux::StringListParameter(u"Empty", 2)), 0.f, 0.f,
         PluxParamValue::kStyleSteps, PluxParamValue::kControlSteps, 0.f},
        {"continuous", withDefault(plainInfo(0), 0.25), 32767.f, 0.25f * 32767.f,
         PluxParamValue::kStyleContinuous, PluxParamValue::kControlContinuous, 0.f},
        {"continuous, default below 0", withDefault(plainInfo(0), -0.5), 32767.f, 16384.f,
         PluxParamValue::kStyleContinuous, PluxParamValue::kControlContinuous, 0.f},
        {"continuous, negative step count other than -1", withDefault(plainInfo(-3), 0.5), 32767.f,
         0.5f * 32767.f, PluxParamValue::kStyleContinuous, PluxParamValue::kControlContinuous, 0.f},
        {"continuous gain in dB", infoOf(new Plux::RangeParameter(u" Gain ", 0, u"dB", -60., 12., -6.)),
         32767.f, static_cast<float>((54. / 72.) * 32767.), PluxParamValue::kStyleContinuous,
         PluxParamValue::kControlContinuous, 0.f},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* value = new PluxParamValue(nullptr, c.info, PluxCtrlEffect::kParamTagBase, 3);
        EXPECT_EQ(value->getMin(), 0);
        EXPECT_FLOAT_EQ(value->plugGetMinFloat(), 0.f);
        EXPECT_FLOAT_EQ(value->plugGetMaxFloat(), c.max);
        // Starts at -1, which no case expects, so a call that reports success without writing the
        // default still fails the comparison.
        float def = -1.f;
        ASSERT_TRUE(value->getDefaultFloat(def));
        EXPECT_FLOAT_EQ(def, c.defaultValue);
        EXPECT_EQ(value->getStyle(), c.style);
        EXPECT_EQ(value->getControlKind(), c.controlKind);
        EXPECT_FLOAT_EQ(value->getStep(), c.step);
        // The tag follows the parameter's id and not its index: id 7 gives 4208 although the index
        // passed in is 3.
        EXPECT_EQ(value->getTag(), 4201 + static_cast<int32>(c.info.id));
        EXPECT_EQ(value->getParameterIndex(), 3);
        value->release();
    }
}

// What the plug-in answers for a parameter is outside data: the value the audio thread hands back
// to the plug-in (the stored normalised value) stays inside 0..1 and agrees with the value shown.
TEST(PluxParamValue, takesThePlugInsValueBoundedToTheNormalisedRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double answered;
        double stored;
        bool changed;
    };
    // The order of the rows matters, since each one starts from the value the previous row left.
    // NaN is stored as 0, so it counts as a change after 0.5 but not after the row that was
    // already limited to 0.
    const Case cases[] = {
        {"inside the range", 0.25, 0.25, true},
        {"the same again", 0.25, 0.25, false},
        {"above 1", 1.7, 1., true},
        {"below 0", -0.2, 0., true},
        {"not a number", nan, 0., false},
        {"not a number after a value", 0.5, 0.5, true},
        {"not a number again", nan, 0., true},
        {"and once more", nan, 0., false},
    };
    // One value serves the whole table; it starts at the record's default of 0, which makes the
    // first 0.25 a change.
    auto* value = new PluxParamValue(nullptr, plainInfo(0), PluxCtrlEffect::kParamTagBase, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(value->takeNormalized(c.answered), c.changed);
        // The stored double must match exactly, because it is what goes back to the plug-in; the
        // position read from the displayed value is allowed a small rounding error.
        EXPECT_EQ(value->getStoredNormalized(), c.stored);
        EXPECT_NEAR(value->getNormalizedValue(), c.stored, 1e-6);
    }
    value->release();
}

TEST(PluxParamValue, keepsTrimmedTextsAndNormalisesOverItsMaximum) {
    auto* value =
        new PluxParamValue(nullptr, infoOf(new Plux::RangeParameter(u"  Gain\t", 0, u" dB ", -60., 12., 0.)),
                           PluxCtrlEffect::kParamTagBase, 0);
    EXPECT_TRUE(value->getTitle() == u"Gain");
    EXPECT_TRUE(value->getUnits() == u"dB");
    // Setting 0.5 stores the plain value 16383.5, and dividing by the maximum of 32767 gives 0.5
    // again.
    value->setNormalizedValue(0.5);
    EXPECT_NEAR(value->getNormalizedValue(), 0.5, 1e-6);
    EXPECT_FLOAT_EQ(value->getLastSetValue(), 0.5f * 32767.f);
    value->release();

    auto* empty = new PluxParamValue(nullptr, infoOf(new Plux::StringListParameter(u"Empty", 2)),
                                     PluxCtrlEffect::kParamTagBase, 0);
    // The maximum is 0 here, so a plain division would be 0 / 0 and yield NaN, which would fail
    // this comparison.
    EXPECT_EQ(empty->getNormalizedValue(), 0.) << "an empty range has no normalised position";
    empty->release();
}

struct FlagCase {
    const char* what;
    int32 flags;
    bool automatable;
    bool enabled;
    bool notListened;
    bool flag4000;
    bool sendEditMessages;
    bool wraps;
};

// Read-only decides whether the value is enabled: with 0x3 it stays automatable, yet it is
// disabled, not listened to and without kFlag4000. Edit messages are wanted just for a parameter
// that is neither automatable nor read-only.
TEST(PluxParamValue, appliesTheParameterFlags) {
    const FlagCase cases[] = {
        {"automatable", 0x1, true, true, false, true, false, false},
        {"neither automatable nor read-only", 0x0, false, true, false, true, true, false},
        {"read-only", 0x2, false, false, true, false, false, false},
        {"read-only and automatable", 0x3, true, false, true, false, false, false},
        {"wrap-around", 0x5, true, true, false, true, false, true},
        {"bypass and program change are kept", 0x18001, true, true, false, true, false, false},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* value = new PluxParamValue(nullptr, plainInfo(0, c.flags), PluxCtrlEffect::kParamTagBase, 0);
        // The flags come back unmasked, so 0x18001 keeps its high bits although no other
        // expectation in the table depends on them.
        EXPECT_EQ(value->getParameterFlags(), c.flags);
        EXPECT_EQ(value->isAutomatable(), c.automatable);
        EXPECT_EQ(value->hasFlag(UValue::kValueEnabled), c.enabled);
        EXPECT_EQ(value->hasFlag(UValue::kNotListened), c.notListened);
        EXPECT_EQ(value->hasFlag(UValue::kFlag4000), c.flag4000);
        EXPECT_EQ(value->hasFlag(UValue::kSendEditMessages), c.sendEditMessages);
        EXPECT_EQ(value->isWrapping(), c.wraps);
        value->release();
    }
}

TEST(PluxParamValue, withoutOwnerShowsAPercentage) {
    auto* value = new PluxParamValue(nullptr, plainInfo(0), PluxCtrlEffect::kParamTagBase, 0);
    String text;
    // The percentage is rounded, not truncated: 0.505 is 50.5 percent and shows as 51.
    value->textForNormalized(0.505f, text);
    EXPECT_TRUE(text == "51");
    value->setNormalizedValue(0.25);
    value->toString(text);
    EXPECT_TRUE(text == "25");
    // The edit state is kept in the value itself, so beginning and ending an edit has to work with
    // a null owner too.
    value->beginEdit();
    EXPECT_TRUE(value->getStateFlags() & PluxParamValue::kEditBegun);
    value->endEdit(true);
    value->release();
}

// A controller device over the SDK's own controller with a gain parameter and one unit with a
// program list of two programs.
class OwnedValues : public ::testing::Test {
protected:
    // The order is fixed by what each step needs: the SDK controller gets its parameter, unit and
    // list first, the holder is initialised before it is asked for the parameter record, and the
    // device has its controller before the value is built on it.
    void SetUp() override {
        auto* sdk = new Plux::EditControllerEx1();
        sdk->getParameters().addParameter(new Plux::RangeParameter(u"Gain", 0, u"dB", -60., 12., 0.));
        auto* list = new Plux::ProgramList(u"Programs", 5, 1);
        list->addProgram(u"Unity");
        list->addProgram(u"Half");
        // The last argument ties the unit to the program list with id 5, the link the program list
        // test reads back as programListId.
        sdk->addUnit(new Plux::Unit(u"Main", 1, Plux::kRootUnitId, 5));
        sdk->addProgramList(list);
        FUID cid(0x11223344, 1, 2, 3);
        auto* description =
            new FComponentDescription(PluxPlugInfoManager::kControllerCategory, u"Fake", 0, nullptr, &cid);
        // The inner cast selects the FUnknown base that belongs to IPluxEditController, so the
        // conversion names one definite base.
        holder = new PluxEditController(static_cast<FUnknown*>(static_cast<IPluxEditController*>(sdk)),
                                        description);
        sdk->release();
        description->release();
        ASSERT_TRUE(holder->initialize());
        device = new PluxCtrlEffect("fx", u"Fx");
        device->setEditController(holder);
        Plux::ParameterInfo info{};
        ASSERT_TRUE(holder->getParameterInfo(0, info));
        value = new PluxParamValue(device, info, PluxCtrlEffect::kParamTagBase, 0);
    }
    // Releases in the reverse order of creation, so the value goes before the device it refers to.
    // The null checks cover a SetUp that stopped at a failed assertion and a test that has already
    // released the device.
    void TearDown() override {
        if (value) value->release();
        if (device) device->release();
        if (holder) holder->release();
    }

    PluxEditController* holder = nullptr;
    PluxCtrlEffect* device = nullptr;
    PluxParamValue* value = nullptr;
};

TEST_F(OwnedValues, convertTextsThroughThePlugin) {
    EXPECT_EQ(value->getController(), static_cast<CmObject*>(device));
    // On the range -60..12 dB, -6 lies at (-6 + 60) / 72 = 0.75.
    value->plugSetText(u"-6");
    EXPECT_NEAR(value->getNormalizedValue(), 54. / 72., 1e-4);
    String text;
    value->toString(text);
    EXPECT_NE(text.length(), 0);
    EXPECT_TRUE(text.text16()[0] == u'-') << "the plug-in's text of -6 dB";
    value->plugSetText(u"not a number");
    EXPECT_NEAR(value->getNormalizedValue(), 54. / 72., 1e-4) << "a text the plug-in refuses changes nothing";

    // The flag alone switches the source of the text: 0.5 would be -24 dB in the plug-in's own
    // terms, but now it is shown as 50.
    device->setPluginFlags(PluxCtrlEffect::kOlderFormat);
    value->textForNormalized(0.5f, text);
    EXPECT_TRUE(text == "50") << "a plug-in of the older format shows a percentage";
}

// Typed text is an edit: the owner hears of it and hands the value to the plug-in (a plain set
// would leave the plug-in, and what is heard, at the old value while the host shows the new one).
TEST_F(OwnedValues, typedTextReachesThePluginAsAnEdit) {
    value->plugSetText(u"-6");
    // Asks the holder and not the value, since the value would show the new position even if the
    // edit had never left it. The gain starts at 0 dB, or 60 / 72, so 0.75 is a real change.
    EXPECT_NEAR(holder->getNormalizedValue(Plux::ParamID(value->getParameterId())), 54. / 72., 1e-4);
}

TEST_F(OwnedValues, aCopyObservesTheOwnerAndForgetsItWhenTheOwnerGoes) {
    auto* copy = static_cast<PluxParamValue*>(value->clone());
    EXPECT_TRUE(copy->getStateFlags() & PluxParamValue::kRegisteredCopy);
    EXPECT_EQ(copy->getOwner(), device);
    // The fixture's value outlives the device here and is detached by hand. The copy is
    // deliberately left attached, because the test is about it noticing the owner's end by itself.
    value->detach();
    device->release();
    // Keeps TearDown from releasing the device a second time.
    device = nullptr;
    EXPECT_EQ(copy->getOwner(), nullptr);
    EXPECT_FALSE(copy->getStateFlags() & PluxParamValue::kRegisteredCopy);
    String text;
    copy->textForNormalized(0.25f, text);
    EXPECT_TRUE(text == "25") << "without its owner the copy shows a percentage";
    copy->release();
}

TEST_F(OwnedValues, aProgramListNamesThePluginsPrograms) {
    PluxUnitInfos infos;
    ASSERT_TRUE(infos.readUnitInfos(device->getPluginUnitInfo(), false));
    ASSERT_EQ(infos.getUnits().size(), 1u);
    const Plux::ProgramListInfo* listInfo = infos.findProgramListInfo(5);
    ASSERT_NE(listInfo, nullptr);
    EXPECT_EQ(infos.findProgramListInfo(6), nullptr);
    ASSERT_NE(infos.findUnitInfo(1), nullptr);
    EXPECT_EQ(infos.findUnitInfo(1)->programListId, 5);

    auto* list = new PluxUnitProgramList(*listInfo, device);
    EXPECT_EQ(list->countPresets(), 2);
    EXPECT_TRUE(list->getPresetName(1) == u"Half");
    EXPECT_TRUE(list->getPresetName(7).isEmpty()) << "a program the plug-in does not know";

    // A record with a foreign id is refused. With the matching id 5 the new count is taken from
    // the record as it stands, so 4 is accepted although the plug-in itself has two programs.
    Plux::ProgramListInfo other = *listInfo;
    other.id = 9;
    EXPECT_FALSE(list->updateFromInfo(other));
    other.id = 5;
    other.programCount = 4;
    EXPECT_TRUE(list->updateFromInfo(other));
    EXPECT_EQ(list->countPresets(), 4);

    auto* unit = new PluxUnitNode("1", u"Main", nullptr, device, 1, nullptr);
    unit->setProgramList(list);
    // A unit without a program value has nowhere to keep a selection: the index reads 0 and
    // selecting is refused.
    EXPECT_EQ(list->getCurrentIndex(unit), 0) << "no program value";
    EXPECT_FALSE(list->selectPreset(1, unit));
    // Three steps give the plain values 0..3, one for each of the four programs now counted, so
    // selecting program 2 sets the value to 2.
    auto* programs = new PluxParamValue(nullptr, plainInfo(3), PluxCtrlEffect::kParamTagBase, 0);
    unit->setProgramValue(programs);
    EXPECT_TRUE(list->selectPreset(2, unit));
    EXPECT_EQ(list->getCurrentIndex(unit), 2);
    list->release();
    unit->release();
    programs->release();
}

} // namespace
