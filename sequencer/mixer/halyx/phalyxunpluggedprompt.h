// `PHalyxUnpluggedPrompt`: what `PHalyxManager` asks when an audio interface is unplugged while
// the program runs: wait for the device, open the same driver again, choose another driver or
// "No Driver".
//
// The prompt installed by default answers "cancel" (wait for the device: the manager reopens
// it when the component reports it back). The unplugged-device dialog replaces it once dialogs
// exist; tests install their own. Installed objects are not owned. Main thread only; `ask` may
// run a modal loop, during which the device may come back.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class PHalyxDevice;

class PHalyxUnpluggedPrompt {
public:
    // The choice for "No Driver".
    static constexpr int32 kNoDriver = -1;

    virtual ~PHalyxUnpluggedPrompt() = default;

    // Asks about the device at child index deviceIndex of the manager. False: cancelled (wait
    // for the device). True: driverIndex holds the chosen driver's index in the manager's
    // driver list, or kNoDriver.
    virtual bool ask(PHalyxDevice* device, int32 deviceIndex, int32& driverIndex);

    // The installed prompt (the cancelling default when none is installed).
    static PHalyxUnpluggedPrompt& current();
    // Null restores the default.
    static void install(PHalyxUnpluggedPrompt* prompt);
};
