// `SlotHostTest`: the gain road (`GainChannels`) on the running dummy device with what the slots'
// plug-in host needs: the host context, the stored forms' storage, the test plug-in module in the
// fixture's registry, the controller device's class, the plug-in insert devices, the slots'
// registry, a fake question box and the counting editor windows. `setUpSlotHost` comes first in
// a fixture's SetUp (a fatal failure when the dummy or the module does not come up);
// `tearDownSlotHost` last in its TearDown, after the fixture's own slots have gone, and puts back
// what was installed before.
#pragma once

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "tests/plugins/engine/gainchannels.h"
#include "tests/support/plugins/countingwindows.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

class SlotHostTest : public gainchannels::GainChannels {
protected:
    void setUpSlotHost(AlertHook alert) {
        GainChannels::SetUp();
        startDummy();
        if (HasFatalFailure()) return;
        FModule::setHostContext(&FHostContext::instance());
        // The program installs the stored forms' storage at start-up; the slots' stored forms
        // need it.
        installBaseStorage();
        ASSERT_TRUE(hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE));
        PluxCtrlInternalEffect::registerClass();
        previousDevices = IInsertDevices::install(&PluxInsertDevices::install());
        APluginSlot::setComponentRegistry(&registry);
        previousAlert = setAlertHook(alert);
        previousWindows = PluxCtrlEffect::getEditorWindows();
        PluxCtrlEffect::setEditorWindows(&windows);
    }
    void tearDownSlotHost() {
        setAlertHook(previousAlert);
        PluxCtrlEffect::setEditorWindows(previousWindows);
        APluginSlot::setComponentRegistry(nullptr);
        IInsertDevices::install(previousDevices);
        PluxCtrlInternalEffect::unregisterCreator();
        registry.unloadAll();
        GainChannels::TearDown();
    }

    IInsertDevices* previousDevices = nullptr;
    AlertHook previousAlert = nullptr;
    CountingWindows windows;
    PluxCtrlEffect::IEditorWindows* previousWindows = nullptr;
};
