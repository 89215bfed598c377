// The plug-in controller device: its class chain and registration, and its defaults before any
// plug-in is loaded.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/base/objects/metaclass.h"

#include <gtest/gtest.h>

TEST(PluxCtrlInternalEffect, registersBelowTheEffectControllerWhichRegistersBelowTheDevice) {
    struct Case {
        const char8* name;
        bool withBases;
        bool answer;
    };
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
    EXPECT_EQ(device->getStateFlags(), static_cast<uint32>(PluxCtrlEffect::kStateNoMidiChanges));
    EXPECT_EQ(device->getProcessor(), nullptr);
    EXPECT_EQ(device->getEditController(), nullptr);
    EXPECT_EQ(device->getEngineOperator(), nullptr);
    EXPECT_EQ(device->getUndoMode(), -1);
    EXPECT_EQ(device->getIoMode(), PluxCtrlInternalEffect::kNoIoMode);
    EXPECT_EQ(device->getBypassTag(), -1);
    device->release();
}
