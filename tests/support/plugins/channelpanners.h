// The channel panners and built-in processors as the program has them: the standard panner's two
// classes and the program's processing components (input filter, EQ, compressor) in the
// process-wide component registry, and the mixer's panner, input filter, EQ and compressor makers
// installed, as the start-up procedures "PluxPlugPanner", "PluxPlugCtrlerPanner",
// "ProcessorComponents", "PluxCtrlPanner", "PluxCtrlInputFilter", "PluxCtrlEQ" and
// "PluxCtrlCompressor" do, with the base storage the stored class ids are written through. A
// program of channel tests registers `ChannelPannersEnvironment` once (a global test
// environment); the makers are removed again at its end, the classes stay for the program's run.
#pragma once

#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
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

// The processing components registered (when missing) and the input filter, EQ and compressor
// makers installed.
inline bool installChannelProcessors() {
    if (!ProcessorComponents::registerComponents()) return false;
    PluxCtrlInputFilter::installMaker();
    PluxCtrlEQ::installMaker();
    PluxCtrlCompressor::installMaker();
    return true;
}

class ChannelPannersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        previous = IChannelPanner::installedMaker();
        for (int32 kind = 0; kind < IChannelProcessor::kKindCount; ++kind)
            previousProcessors[kind] = IChannelProcessor::installedMaker(kind);
        ASSERT_TRUE(installChannelPanners());
        ASSERT_TRUE(installChannelProcessors());
    }
    void TearDown() override {
        IChannelPanner::installMaker(previous);
        for (int32 kind = 0; kind < IChannelProcessor::kKindCount; ++kind)
            IChannelProcessor::installMaker(kind, previousProcessors[kind]);
    }

private:
    IChannelPanner::Maker previous = nullptr;
    IChannelProcessor::Maker previousProcessors[IChannelProcessor::kKindCount] = {};
};
