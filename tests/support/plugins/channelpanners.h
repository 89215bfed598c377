// The channel panners as the program has them: the standard panner's two classes in the
// process-wide component registry and the mixer's panner maker installed, as the start-up
// procedures "PluxPlugPanner", "PluxPlugCtrlerPanner" and "PluxCtrlPanner" do, with the base
// storage the panner's stored class id is written through. A program of
// channel tests registers `ChannelPannersEnvironment` once (a global test environment); the
// maker is removed again at its end, the classes stay for the program's run.
#pragma once

#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"

#include <gtest/gtest.h>

// Registers the classes (when missing) and installs the maker; false when a class would not
// register. A fixture whose program start and shut-down may have changed them calls it again.
inline bool installChannelPanners() {
    installBaseStorage();
    if (!Plux::registerStandardPanner() || !Plux::registerStandardPannerController()) return false;
    PluxCtrlPanner::installMaker();
    return true;
}

class ChannelPannersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        previous = IChannelPanner::installedMaker();
        ASSERT_TRUE(installChannelPanners());
    }
    void TearDown() override { IChannelPanner::installMaker(previous); }

private:
    IChannelPanner::Maker previous = nullptr;
};
