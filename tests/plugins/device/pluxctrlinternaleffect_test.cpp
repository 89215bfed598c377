// The plug-in controller device without a module: its class chain and registration, its defaults,
// its own values, the effect kind bits, the editor view's size and what it answers without a
// processor.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/cpluginview.h"
#include "sequencer/plugins/sdk/editcontrollerex1.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Drives the controller device directly, mostly through tables of cases, and supplies the few
// counterparts it needs as small subclasses. An SDK controller that hands out sized views is
// wrapped in a PluxEditController for the editor test, and a device that accepts any settings
// serves the paste test. Tests create their own devices and release them, so no device state
// passes from one test to the next. The mixer clipboard is the one shared object: the paste test
// creates it and destroys it again, and the menu test before it runs without one.
TEST(PluxCtrlInternalEffect, registersBelowTheEffectControllerWhichRegistersBelowTheDevice) {
    struct Case {
        const char8* name;
        bool withBases;
        bool answer;
    };
    // Without bases only the exact class name matches, so "PluxCtrlEffect" is refused with false
    // and accepted with true, although the object is the same.
    const Case cases[] = {
        {"PluxCtrlInternalEffect", false, true},
        {"PluxCtrlEffect", false, false},
        {"PluxCtrlEffect", true, true},
        {"PDevice", true, true},
        {"PDeviceNode", true, true},
        {"PDevice", false, false},
    };
    auto* device = new PluxCtrlInternalEffect;
    for (const Case& c : cases)
        EXPECT_EQ(device->isTypeOf(c.name, c.withBases), c.answer) << c.name << " bases " << c.withBases;
    EXPECT_STREQ(PluxCtrlInternalEffect::metaClass.getParent()->getClassName(), "PluxCtrlEffect");
    EXPECT_STREQ(PluxCtrlEffect::metaClass.getParent()->getClassName(), "PDevice");
    device->release();
}

TEST(PluxCtrlInternalEffect, startsEmptyAsAnEffectWithAutomationOnAndTheChangesKnownEmpty) {
    auto* device = new PluxCtrlInternalEffect;
    EXPECT_FALSE(device->getClassID().isValid());
    EXPECT_EQ(device->getKindCode(), PluxCtrlEffect::kKindEffect);
    EXPECT_FALSE(device->isInstrument());
    EXPECT_TRUE(device->isAutomationEnabled());
    EXPECT_FALSE(device->isProcessingActive());
    // The whole flag word is compared, so a device that starts with any further state flag set
    // fails here as well.
    EXPECT_EQ(device->getStateFlags(), static_cast<uint32>(PluxCtrlEffect::kStateNoMidiChanges));
    EXPECT_EQ(device->getProcessor(), nullptr);
    EXPECT_EQ(device->getEditController(), nullptr);
    EXPECT_EQ(device->getEngineOperator(), nullptr);
    EXPECT_EQ(device->getUndoMode(), -1);
    EXPECT_EQ(device->getIoMode(), PluxCtrlInternalEffect::kNoIoMode);
    EXPECT_EQ(device->getBypassTag(), -1);
    device->release();
}

namespace {

// A view of a given size that may or may not be resized.
class SizedView : public CPluginView {
public:
    SizedView(const ViewRect& rect, bool resizable) : CPluginView(&rect), resizable(resizable) {}
    // kResultFalse is a plain "no" here, not an error. The answer decides which side gives way
    // when the stored size and the view's size differ.
    tresult canResize() override { return resizable ? kResultOk : kResultFalse; }

private:
    bool resizable;
};

// An edit controller whose editor view has the size and resizability a test sets.
class ViewController : public Plux::EditControllerEx1 {
public:
    // Each call makes a new view at the original rect, so a size given to one view does not carry
    // over to the next. The caller receives the reference and has to release it. Names other than
    // "editor" give null, which the test below relies on.
    IPluxPlugView* createView(const char8* name) override {
        if (!name || std::strcmp(name, "editor") != 0) return nullptr;
        return new SizedView(rect, resizable);
    }
    ViewRect rect{0, 0, 300, 200};
    bool resizable = false;
};

} // namespace

// The stored editor size: taken from the first view; later a resizable view is brought to it and
// another view's size replaces it.
TEST(PluxCtrlInternalEffect, theEditorViewKeepsOrTakesTheStoredEditorSize) {
    // stored is what the device is given beforehand; storedWidth and storedHeight are what it must
    // hold after the view was created, viewWidth and viewHeight what the view must then measure.
    struct Case {
        const char* what;
        PluxCtrlInternalEffect::EditorRect stored;
        ViewRect view;
        bool resizable;
        int32 storedWidth;
        int32 storedHeight;
        int32 viewWidth;
        int32 viewHeight;
    };
    // With 400 by 250 stored and a view of 300 by 200, a resizable view grows to 400 by 250 while
    // a fixed one turns the stored size into 300 by 200. One empty side voids the stored size as a
    // whole: from 400 by 0 the width is not kept either, and even a resizable view stays at 300 by
    // 200.
    const Case cases[] = {
        {"nothing stored: the view's size is stored",
         {0, 0, 0, 0},
         {0, 0, 300, 200},
         false,
         300,
         200,
         300,
         200},
        {"the same size", {0, 0, 300, 200}, {0, 0, 300, 200}, true, 300, 200, 300, 200},
        {"resizable: brought to the stored size",
         {0, 0, 400, 250},
         {0, 0, 300, 200},
         true,
         400,
         250,
         400,
         250},
        {"fixed: its size replaces the stored one",
         {0, 0, 400, 250},
         {0, 0, 300, 200},
         false,
         300,
         200,
         300,
         200},
        {"an empty stored height counts as nothing",
         {0, 0, 400, 0},
         {0, 0, 300, 200},
         true,
         300,
         200,
         300,
         200},
    };
    for (const Case& c : cases) {
        auto* sdk = new ViewController;
        sdk->rect = c.view;
        sdk->resizable = c.resizable;
        FUID cid(0x11223344, 5, 6, 8);
        auto* description =
            new FComponentDescription(PluxPlugInfoManager::kControllerCategory, u"View", 0, nullptr, &cid);
        // The inner cast names the path to FUnknown: an SDK controller implements several
        // interfaces that each derive from it, and a direct cast would be ambiguous.
        auto* holder = new PluxEditController(static_cast<FUnknown*>(static_cast<IPluxEditController*>(sdk)),
                                              description);
        description->release();
        ASSERT_TRUE(holder->initialize());
        auto* device = new PluxCtrlInternalEffect;
        device->setEditController(holder);
        // The stored size has to be in place before the view is asked for, because the two are
        // compared while the view is created.
        device->setEditorRect(c.stored);
        IPluxPlugView* view = device->createEditorView();
        ASSERT_NE(view, nullptr) << c.what;
        ViewRect size{};
        view->getSize(&size);
        EXPECT_EQ(size.right - size.left, c.viewWidth) << c.what;
        EXPECT_EQ(size.bottom - size.top, c.viewHeight) << c.what;
        const PluxCtrlInternalEffect::EditorRect& stored = device->getEditorRect();
        EXPECT_EQ(stored.right - stored.left, c.storedWidth) << c.what;
        EXPECT_EQ(stored.bottom - stored.top, c.storedHeight) << c.what;
        EXPECT_EQ(device->createEditorView("other"), nullptr) << "only the editor view";
        view->release();
        // The editor windows ask through the base device: the same rule applies.
        IPluxPlugView* windowView = static_cast<PluxCtrlEffect*>(device)->createPluginEditorView();
        // The first call has already settled the stored size. In the fixed 400 by 250 row it is
        // now 300 by 200 and agrees with the new view; in the resizable row the new view starts at
        // 300 by 200 again and has to be enlarged once more.
        ASSERT_NE(windowView, nullptr) << c.what;
        ViewRect windowSize{};
        windowView->getSize(&windowSize);
        EXPECT_EQ(windowSize.right - windowSize.left, c.viewWidth) << c.what << " (editor windows)";
        EXPECT_EQ(windowSize.bottom - windowSize.top, c.viewHeight) << c.what << " (editor windows)";
        windowView->release();
        // The device lets go of the controller first, then the holder is released, and the SDK
        // object it wraps goes last.
        device->setEditController(nullptr);
        device->release();
        holder->release();
        sdk->release();
    }
    auto* empty = new PluxCtrlInternalEffect;
    EXPECT_EQ(empty->createEditorView(), nullptr) << "no edit controller";
    empty->release();
}

// The words of a category add up as bits. "Instrument|Sampler" gives 0x100 and
// "Instrument|Drum|Sampler" gives 0x180, so "Drum" contributes 0x80. "Instrument" next to "Fx"
// gives 0x200, the same bit as "Instrument|Synth", but with "Sampler" or "Drum" that bit stays
// clear.
TEST(PluxCtrlInternalEffect, theCategoryTextGivesTheEffectKindBits) {
    struct Case {
        const char8* category;
        uint32 bits;
    };
    const Case cases[] = {
        {"", 0},
        {"Fx|Dynamics|Stereo", 0x8},
        {"Fx|EQ|Filter", 0x30},
        {"Fx|Analyzer|Delay|Distortion", 0x7},
        {"Fx|Generator|Mastering|Modulation", 0xC40},
        {"Fx|Restoration|Reverb|Spatial|Surround", 0x36000},
        {"Fx|Instrument", 0x200},
        {"Instrument|Drum|Sampler", 0x180},
        {"Instrument|Synth", 0x200},
        {"Instrument|Sampler", 0x100},
        {"Synth|Drum", 0},  // without "Instrument" the instrument words count for nothing
        {"fx|dynamics", 0}, // case matters
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluxCtrlInternalEffect::effectKindFlags(ConstString(c.category)), c.bits) << c.category;
}

TEST(PluxCtrlInternalEffect, itsOwnTwoValuesComeBeforeTheEffectControllersTable) {
    auto* device = new PluxCtrlInternalEffect;
    // The second argument changes its meaning with the first: the count is asked with 0,
    // kParamTagAt takes an index and kParamTitle takes a tag.
    EXPECT_EQ(device->getParameterInfo(kParamCount, 0, nullptr), 2);
    EXPECT_EQ(device->getParameterInfo(kParamTagAt, 0, nullptr), PluxCtrlInternalEffect::kMidiActivityTag);
    EXPECT_EQ(device->getParameterInfo(kParamTagAt, 1, nullptr), PluxCtrlInternalEffect::kSideChainTag);
    EXPECT_EQ(device->getParameterValue(PluxCtrlInternalEffect::kMidiActivityTag),
              device->getMidiActivityValue());
    EXPECT_EQ(device->getParameterValue(PluxCtrlInternalEffect::kSideChainTag), device->getSideChainValue());
    EXPECT_EQ(device->findValue(PluxCtrlInternalEffect::kSideChainName), device->getSideChainValue());
    const auto* title = reinterpret_cast<const char16*>(
        device->getParameterInfo(kParamTitle, PluxCtrlInternalEffect::kMidiActivityTag, nullptr));
    // Checked before use, since the next line builds a String from the pointer.
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(String(title) == u"Input MIDI Signal");
    // The effect controller's switches are still found by tag and name.
    EXPECT_EQ(device->getParameterValue(PluxCtrlEffect::kTagEdit), device->getEditValue());
    EXPECT_EQ(device->findValue(PluxCtrlEffect::kOnName), device->getOnValue());
    // A device made empty is connected to the audio; its side chain is off.
    EXPECT_EQ(device->getAudioConnectedValue()->getValue(), 1);
    // Value and enabled state are separate: the value reads 1 and still cannot be edited.
    EXPECT_FALSE(device->getAudioConnectedValue()->plugIsEnabled());
    EXPECT_EQ(device->getSideChainValue()->getValue(), 0);
    device->release();
}

TEST(PluxCtrlInternalEffect, operationsWithoutAProcessorAnswerFalse) {
    auto* device = new PluxCtrlInternalEffect;
    EXPECT_FALSE(device->activateAudioBus(false, 0, true));
    EXPECT_FALSE(device->supportsBuiltInPanner());
    EXPECT_EQ(device->createMidiInputs(false), 0);
    EXPECT_EQ(device->createMidiOutputs(), 0);
    EXPECT_EQ(device->getEffectKindFlags(), 0u);
    EXPECT_EQ(device->getParameterCount(), 0);
    EXPECT_FALSE(device->instantiateExistingProcessor(PluxCtrlInternalEffect::kNoIoMode));
    // With no plug-in loaded there is nothing to release, and that counts as success, unlike the
    // operations above that need a processor.
    EXPECT_TRUE(device->releasePlugin());
    device->release();
}

namespace {

// A device that recognises every stored setting as its class's.
class MatchingDevice : public PluxCtrlInternalEffect {
public:
    // Takes the class comparison out of play, so that a row of the paste test can fail for its
    // other conditions alone.
    bool settingsMatchClass(FAttributes*) override { return true; }
};

// Copies the texts, so the result does not depend on the menu or its items staying alive.
std::vector<std::u16string> titlesOf(UMenu& menu) {
    std::vector<std::u16string> titles;
    for (int32 i = 0; i < menu.countItems(); ++i) titles.emplace_back(menu.getItem(i)->getTitle().text16());
    return titles;
}

} // namespace

TEST(PluxCtrlInternalEffect, theStandardEditEntriesNameTheDeviceAndTheOtherSetting) {
    struct Case {
        bool onB;
        const char16* toggle;
        const char16* copy;
    };
    for (const Case& c :
         {Case{false, u"Toggle to B", u"Copy A to B"}, Case{true, u"Toggle to A", u"Copy B to A"}}) {
        auto* device = new PluxCtrlInternalEffect(nullptr);
        device->setTitle(u"Comp");
        // The test adds the A/B switch itself and then sets it. Its value picks both texts: 0
        // stands for A and gives "Toggle to B" and "Copy A to B", 1 gives the reverse.
        device->getValueContainer().addBoolValue(device, PluxCtrlInternalEffect::kABToggleTag,
                                                 PluxCtrlInternalEffect::kABToggleName);
        device->getValueContainer()
            .findValueByTag(PluxCtrlInternalEffect::kABToggleTag)
            ->setValue(c.onB ? 1 : 0);
        UMenu menu;
        ASSERT_TRUE(device->addStandardEditItems(&menu));
        // The order is part of the check. Paste is the second entry, and this test and the next
        // one reach it by index 1, so an entry inserted before it would break both.
        const std::vector<std::u16string> expected = {
            u"Copy Comp Preset", u"Paste Comp Preset", u"Reset to Default Preset", u"~-~", c.toggle, c.copy};
        EXPECT_EQ(titlesOf(menu), expected);
        // No clipboard has been created in this test, so the menu has to cope with there being
        // none and still list the entry, disabled.
        EXPECT_FALSE(menu.getItem(1)->isEnabled()) << "nothing to paste";
        device->release();
    }
    auto* device = new PluxCtrlInternalEffect;
    // A null menu is answered with false, not dereferenced.
    EXPECT_FALSE(device->addStandardEditItems(nullptr));
    device->release();
}

TEST(PluxCtrlInternalEffect, pasteIsOfferedOnlyForPluginSettingsOfTheDevicesClass) {
    MixerClipboard::create();
    struct Case {
        int32 kind;
        bool attributes;
        bool matching;
        bool enabled;
    };
    // The first row meets all three conditions and each later row breaks exactly one: the class of
    // the settings, the type of the stored object, then the kind of clipboard content.
    const Case cases[] = {
        {MixerClipboard::kPluginSettings, true, true, true},
        {MixerClipboard::kPluginSettings, true, false, false},
        {MixerClipboard::kPluginSettings, false, true, false},
        {MixerClipboard::kInsertSlot, true, true, false},
    };
    for (const Case& c : cases) {
        // The casts give both branches of the conditional a common type. The test keeps no pointer
        // to the new object, so from here on it is the clipboard's to hold, and the next row's
        // call puts another in its place.
        MixerClipboard::instance()->set(c.kind, c.attributes ? static_cast<CmObject*>(new FAttributes)
                                                             : static_cast<CmObject*>(new UValue));
        // The device is made anew for each row, because the class check is fixed by its type and
        // cannot be switched on an existing device.
        PluxCtrlInternalEffect* device = c.matching ? new MatchingDevice : new PluxCtrlInternalEffect;
        UMenu menu;
        ASSERT_TRUE(device->addStandardEditItems(&menu));
        EXPECT_EQ(menu.getItem(1)->isEnabled(), c.enabled) << c.kind << c.attributes << c.matching;
        device->release();
    }
    // Ends the shared clipboard after the last row, so that tests which run later start without
    // its content.
    MixerClipboard::destroy();
}
