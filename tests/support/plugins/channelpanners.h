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

class ChannelPannersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        installBaseStorage();
        ASSERT_TRUE(Plux::registerStandardPanner());
        ASSERT_TRUE(Plux::registerStandardPannerController());
        previous = IChannelPanner::installedMaker();
        PluxCtrlPanner::installMaker();
    }
    void TearDown() override { IChannelPanner::installMaker(previous); }

private:
    IChannelPanner::Maker previous = nullptr;
};
