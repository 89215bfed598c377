// The channel compressor as a controller device over the compressor component: the table of its
// eleven control names, the values they publish, the boolean queries, the fallback to the
// defaults without a default preset, and drops of another compressor's setting.
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The fixture holds one reference to a fresh compressor for each test, so edits made in one test
// don't reach the next. No engine runs here: edits go straight from the controller to its
// processor through edit().
class CompressorTest : public ::testing::Test {
protected:
    // The update handler is fetched before the device is made. A failed assertion here skips the
    // test body, but TearDown still runs and releases the compressor.
    void SetUp() override {
        UpdateHandler::instance(true);
        compressor = new PluxCtrlCompressor;
        ASSERT_TRUE(compressor->isLoaded()) << "the component is made by class id";
    }
    // The device goes first, then the deferred changes are delivered, including any queued during
    // the release. The handler is shared between tests, so this order keeps one test's changes out
    // of the next.
    void TearDown() override {
        compressor->release();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }
    // findValue returns the base type UValue, so the type is checked before the downcast. An
    // unknown name and a value of another type both give null, which callers must test.
    static PluxParamValue* control(PluxCtrlCompressor* which, const char8* name) {
        UValue* value = which->findValue(name);
        return value && value->isTypeOf("PluxParamValue", true) ? static_cast<PluxParamValue*>(value)
                                                                : nullptr;
    }
    // Edits a control as the strip does; the processor takes it as the engine's block would.
    static void edit(PluxCtrlCompressor* which, const char8* name, double normalized) {
        // A missing control records a fatal failure but returns from this helper alone; the
        // calling test goes on after it.
        PluxParamValue* value = control(which, name);
        ASSERT_NE(value, nullptr) << name;
        value->setNormalizedValue(normalized);
        value->valueEdited();
        // The qualified name picks the base class's getEngineOperator, whatever the compressor
        // declares under the same name. Without an operator the edit stays in the controller and
        // nothing is flushed.
        if (PluxOpEffect* effect = which->PluxCtrlInternalEffect::getEngineOperator())
            effect->flushParameters();
    }

    PluxCtrlCompressor* compressor = nullptr;
};

TEST_F(CompressorTest, theElevenNamesArePublishedWithTheirTags) {
    const char8* const* names = PluxCtrlCompressor::controlNames();
    const std::vector<PluxCtrlCompressor::NameEntry>& table = compressor->getCompParamNames();
    ASSERT_EQ(table.size(), size_t(PluxCtrlCompressor::kControlNameCount));
    // One index ties three numberings together: the position in the name list, the component's
    // parameter id and the controller's tag, which is the id plus 4201. "Comp:Threshold" is 0, 0
    // and 4201, "Comp:ResetGainReductionMax" is 10, 10 and 4211. Reordering the names therefore
    // breaks the ids as well.
    for (int32 i = 0; i < PluxCtrlCompressor::kControlNameCount; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(table[size_t(i)].name, names[i]) << "in lookup order";
        EXPECT_EQ(table[size_t(i)].id, i) << "the component's id";
        UValue* value = compressor->findValue(names[i]);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, compressor->getParameterValue(i + 4201));
        EXPECT_TRUE(compressor->checkCondition(("hasParam:" + std::string(names[i])).c_str()));
    }
    EXPECT_STREQ(names[0], "Comp:Threshold");
    EXPECT_STREQ(names[10], "Comp:ResetGainReductionMax");
    // What follows "hasParam:" is taken whole as the name, though names contain a colon
    // themselves: "hasParam:Comp:Ratio" asks for "Comp:Ratio". The match is case-sensitive, and an
    // empty name is answered with no.
    const struct {
        const char8* query;
        bool expected;
    } queries[] = {
        {"hasOperator", true},         {"hasParam:Comp:Ratio", true}, {"hasParam:comp:ratio", false},
        {"hasParam:Comp:Knee", false}, {"hasParam:", false},
    };
    for (const auto& q : queries) EXPECT_EQ(compressor->checkCondition(q.query), q.expected) << q.query;
    EXPECT_EQ(compressor->findCompParamId("Comp:Knee"), -1) << "the default entry";
    EXPECT_EQ(compressor->findCompParamId(nullptr), -1);
    EXPECT_STREQ(compressor->getName(), "Channel Compressor");
    EXPECT_TRUE(compressor->isOn());
}

TEST_F(CompressorTest, theTableIsBuiltOnceAfterEveryRestore) {
    // The constructor has already filled the table, so these are the second and third builds. A
    // build that appended would leave 33 entries instead of eleven.
    compressor->buildCompParamNames();
    compressor->buildCompParamNames();
    EXPECT_EQ(compressor->getCompParamNames().size(), size_t(PluxCtrlCompressor::kControlNameCount));
    // The ratio is set to a known value before storing, so that the check on the restored device
    // has something to find.
    edit(compressor, "Comp:Ratio", 0.5);
    auto* stored = new FAttributes;
    ASSERT_TRUE(compressor->storeAttributes(*stored));
    auto* again = new PluxCtrlCompressor;
    // The lists are rewound after writing, so that the restore reads them from their start.
    stored->rewindLists();
    EXPECT_TRUE(again->restoreAttributes(*stored));
    // This device filled its table when it was made and has been restored since; a restore that
    // added the names again would give 22.
    EXPECT_EQ(again->getCompParamNames().size(), size_t(PluxCtrlCompressor::kControlNameCount));
    ASSERT_NE(control(again, "Comp:Ratio"), nullptr);
    EXPECT_NEAR(control(again, "Comp:Ratio")->getNormalizedValue(), 0.5, 1e-4);
    EXPECT_TRUE(again->isOn());
    again->release();
    stored->release();
}

// Without the component (a registry that has none) the table stays empty and every name falls
// through to the base, which knows none of them.
TEST_F(CompressorTest, withoutItsComponentTheNamesResolveToNothing) {
    // This registry has no components registered, so the lookup by class id fails in the
    // constructor. It is released after the device built on it and so outlives it.
    auto* empty = new FComponentRegistry;
    auto* bare = new PluxCtrlCompressor(empty);
    EXPECT_FALSE(bare->isLoaded());
    EXPECT_TRUE(bare->getCompParamNames().empty());
    EXPECT_EQ(bare->findValue("Comp:Threshold"), nullptr);
    EXPECT_FALSE(bare->checkCondition("hasParam:Comp:Threshold"));
    // The operator query doesn't depend on the component: it is still answered with yes when
    // nothing was loaded.
    EXPECT_TRUE(bare->checkCondition("hasOperator"));
    bare->release();
    empty->release();
}

// No default preset: the seven settings go back to their defaults, the reading and holding
// controls stay as they are, and the fallback reports success.
TEST_F(CompressorTest, theDefaultFallbackResetsTheSevenSettings) {
    const char8* const* names = PluxCtrlCompressor::controlNames();
    for (int32 i = 0; i < PluxCtrlCompressor::kControlNameCount; ++i) {
        PluxParamValue* value = control(compressor, names[i]);
        ASSERT_NE(value, nullptr) << names[i];
        // Each writable control is moved by at least 0.4, so a reset can be told from a value that
        // was left alone: 1.0 becomes 0.1, 0.5 becomes 0.9. Read-only controls are skipped.
        if (!value->isReadOnly()) value->setNormalizedValue(value->getNormalizedValue() > 0.5 ? 0.1 : 0.9);
    }
    // The values are read back after the edits instead of being assumed, so the later comparison
    // of untouched controls can be exact even where a control rounds what it is given.
    std::vector<double> before;
    for (int32 i = 0; i < PluxCtrlCompressor::kControlNameCount; ++i)
        before.push_back(control(compressor, names[i])->getNormalizedValue());
    EXPECT_TRUE(compressor->loadDefaultPreset());
    for (int32 i = 0; i < PluxCtrlCompressor::kControlNameCount; ++i) {
        SCOPED_TRACE(names[i]);
        PluxParamValue* value = control(compressor, names[i]);
        int32 fallback = 0;
        ASSERT_TRUE(value->getDefault(fallback));
        // This relies on the reset controls standing first in controlNames(): indices below
        // kResetNameCount must return to their default, the rest must keep the value recorded
        // above. A new setting added at the end of the list would count as left alone.
        if (i < PluxCtrlCompressor::kResetNameCount)
            EXPECT_EQ(value->getValue(), fallback) << "reset to its default";
        else
            EXPECT_EQ(value->getNormalizedValue(), before[size_t(i)]) << "left alone";
    }
}

// A drop of another compressor copies the whole setting; a move (no "duplicate") switches the
// source's bypass on, a copy ("duplicate" 1) leaves it; a drop of the compressor itself or of
// another kind of processor does nothing. Every drop is answered as handled.
TEST_F(CompressorTest, sectionDropsCopyAnotherCompressorsSetting) {
    enum Source { kOther, kSelf, kInputFilter };
    const struct Case {
        const char* what;
        Source source;
        bool duplicate;
        bool copied;
        bool sourceBypassed;
    } cases[] = {
        {"a move from another channel", kOther, false, true, true},
        {"a copy from another channel", kOther, true, true, false},
        {"a drop of itself", kSelf, false, false, false},
        {"a drop of an input filter", kInputFilter, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Target and source get opposite settings in every round, 0.25 against 0.75 and 0 against
        // 1, so the result shows which one survived. The target must be set again each time
        // because an earlier case may have overwritten it.
        edit(compressor, "Comp:Threshold", 0.25);
        edit(compressor, "Comp:Ratio", 0.);
        auto* other = new PluxCtrlCompressor;
        edit(other, "Comp:Threshold", 0.75);
        edit(other, "Comp:Ratio", 1.);
        auto* filter = new PluxCtrlInputFilter;
        // The casts give the three branches of the conditional one common type, which the message
        // attribute takes.
        CmObject* source = c.source == kOther  ? static_cast<CmObject*>(other)
                           : c.source == kSelf ? static_cast<CmObject*>(compressor)
                                               : static_cast<CmObject*>(filter);
        auto* message = new FMessage(ASlotFolder::kSectionDropMessage);
        message->setObject(ASlotFolder::kSourceDeviceAttribute, source, 2);
        // A move is marked by the absence of the attribute, not by a 0.
        if (c.duplicate) message->setInt(ASlotFolder::kDuplicateAttribute, 1);
        EXPECT_EQ(compressor->handleMessage(message), 1);
        message->release();
        EXPECT_NEAR(control(compressor, "Comp:Threshold")->getNormalizedValue(), c.copied ? 0.75 : 0.25,
                    1e-4);
        EXPECT_NEAR(control(compressor, "Comp:Ratio")->getNormalizedValue(), c.copied ? 1. : 0., 1e-4);
        ASSERT_NE(other->getBypassValue(), nullptr);
        // In the last two cases this second compressor is not the source; it must then stay
        // switched on like any uninvolved device.
        EXPECT_EQ(other->getBypassValue()->getNormalizedValue() > 0.5, c.sourceBypassed);
        // In the self-drop case this also shows that the compressor does not treat itself as a
        // moved source and bypass itself.
        EXPECT_EQ(compressor->getBypassValue()->getNormalizedValue(), 0.) << "the target stays on";
        filter->release();
        other->release();
    }
}

} // namespace

namespace {

// The displays lie above the plug-ins: the controllers make them through the installed makers.
struct DisplayCall {
    UIViewElement* element = nullptr;
    IController* controller = nullptr;
    int32 calls = 0;
};
// The makers are installed as plain function pointers, which can't carry state, so the recorder
// writes to this variable.
DisplayCall displayCall;
// This is just a recognisable address to compare with. No view lies behind it, so it must not be
// dereferenced or released.
UView* const kMadeDisplay = reinterpret_cast<UView*>(&displayCall);

UView* recordDisplay(UIViewElement* element, IController* controller) {
    displayCall.element = element;
    displayCall.controller = controller;
    displayCall.calls++;
    return kMadeDisplay;
}

TEST_F(CompressorTest, theDisplaysAreMadeByTheInstalledMakers) {
    // The element is handed on untouched; the controllers never read it themselves.
    alignas(8) char elementStorage[8] = {};
    auto* element = reinterpret_cast<UIViewElement*>(elementStorage);
    auto* filter = new PluxCtrlInputFilter;
    const struct Case {
        const char* what;
        PluxCtrlInternalEffect* device;
        const char8* name;
        bool installed;
        bool made;
    } cases[] = {
        {"the compressor's display", compressor, "CompressorDisplay", true, true},
        {"the input filter's display", filter, "InputFilterDisplay", true, true},
        {"the other processor's display", compressor, "InputFilterDisplay", true, false},
        {"no maker installed", compressor, "CompressorDisplay", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is cleared for each case, so the count below covers a single createView call.
        displayCall = DisplayCall{};
        // The maker is a static setting shared by every device of the class, so the previous one
        // is kept here and put back right after the call, before anything is checked.
        const auto previousCompressor =
            PluxCtrlCompressor::installDisplayMaker(c.installed ? &recordDisplay : nullptr);
        const auto previousFilter =
            PluxCtrlInputFilter::installDisplayMaker(c.installed ? &recordDisplay : nullptr);
        UView* view = c.device->createView(c.name, c.made ? element : nullptr);
        PluxCtrlCompressor::installDisplayMaker(previousCompressor);
        PluxCtrlInputFilter::installDisplayMaker(previousFilter);
        EXPECT_EQ(view == kMadeDisplay, c.made);
        // In the third case both makers are installed and still none may run: a device must refuse
        // the other processor's display name.
        EXPECT_EQ(displayCall.calls, c.made ? 1 : 0);
        if (c.made) {
            EXPECT_EQ(displayCall.element, element);
            EXPECT_EQ(displayCall.controller, c.device->getController());
        }
    }
    filter->release();
}

} // namespace

namespace {

// The context menus of the compressor and the input filter: the bypass entry named after what
// it does, then the processor's own entries and a separator before the device's own items.
TEST_F(CompressorTest, theContextMenusBeginWithTheProcessorsEntries) {
    auto* filter = new PluxCtrlInputFilter;
    const struct Case {
        const char* what;
        PluxCtrlInternalEffect* device;
        bool bypassed;
        std::vector<std::u16string> titles;
    } cases[] = {
        {"compressor on", compressor, false, {u"Deactivate Compressor", u"Open Preset Browser", u"~-~"}},
        {"compressor bypassed", compressor, true, {u"Activate Compressor", u"Open Preset Browser", u"~-~"}},
        {"filter on", filter, false, {u"Deactivate Filter", u"Invert Phase", u"Open Preset Browser", u"~-~"}},
        {"filter bypassed",
         filter,
         true,
         {u"Activate Filter", u"Invert Phase", u"Open Preset Browser", u"~-~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UValue* bypass = c.device->findValue("bypass");
        ASSERT_NE(bypass, nullptr);
        // The bypass is set in every case, so no case depends on the state the one before left
        // behind. The menu reads it to choose between "Activate" and "Deactivate".
        bypass->setValue(c.bypassed ? 1 : 0);
        auto* menu = new UMenu;
        auto* message = new FMessage(kContextMenuMessage);
        message->setInt(ASlotFolder::kInPlaceAttribute, 1);
        message->setObject(kContextMenuKey, menu, 0);
        EXPECT_EQ(c.device->handleMessage(message), 1);
        // The device's own items may follow, so a longer menu passes. The assertion also keeps the
        // getItem calls below within range.
        ASSERT_GE(menu->countItems(), int32(c.titles.size()));
        for (size_t i = 0; i < c.titles.size(); i++)
            EXPECT_EQ(std::u16string(menu->getItem(int32(i))->getTitle().text16()), c.titles[i]) << i;
        message->release();
        menu->release();
    }
    filter->release();
}

// "Flip/Invert" toggles the input filter's phase; asked whether it can, the filter answers yes
// and changes nothing.
TEST_F(CompressorTest, theInputFiltersInvertCommandTogglesThePhase) {
    auto* filter = new PluxCtrlInputFilter;
    auto* action = new GAction(PluxCtrlInternalEffect::kEditCategory, IChannelProcessor::kInvertCommand);
    const struct {
        const char8* message;
        bool inverted;
    } steps[] = {
        {GAction::kCanInterpretMessage, false},
        {GAction::kInterpretMessage, true},
        {GAction::kCanInterpretMessage, true},
        {GAction::kInterpretMessage, false},
    };
    // The steps build on each other with one filter: the question is asked once with the phase
    // normal and once inverted, and each real command flips it, giving false, true, true, false.
    for (const auto& step : steps) {
        auto* message = new FMessage(step.message);
        message->setInt(ASlotFolder::kInPlaceAttribute, 1);
        message->setObject(GAction::kActionAttribute, action, 2);
        EXPECT_EQ(filter->handleMessage(message), 1) << step.message;
        message->release();
        EXPECT_EQ(filter->isInputPhaseInverted(), step.inverted) << step.message;
    }
    // The four messages all referred to this one action, so it is released after the last of them.
    action->release();
    filter->release();
}

} // namespace

namespace {

// Grouped channels link their compressors with their EQs: every parameter of the compressor
// falls in the group category "eq" (without its link name the group linked none of them).
TEST_F(CompressorTest, everyParameterLinksUnderTheEqCategory) {
    // Two of the compressor's own settings and the bypass stand for the parameters here; the
    // bypass has to link as well.
    for (const char8* name :
         {ProcessorComponents::kCompThreshold, ProcessorComponents::kCompRatio, "bypass"}) {
        SCOPED_TRACE(name);
        const int32 tag = compressor->findParameterTag(name);
        ASSERT_GE(tag, 0);
        const char8* category = PMixerGroup::linkCategoryOf(compressor, tag);
        // A null category is replaced by "(none)", so an unlinked parameter fails with a readable
        // text.
        EXPECT_STREQ(category ? category : "(none)", PMixerGroup::kEq);
    }
}

} // namespace
