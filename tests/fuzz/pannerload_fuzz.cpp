// The channel panner's older binary form (`PluxCtrlPanner::load`): the input is the stream, read
// through a binary archive in little-endian order (big-endian when the input's length is odd).
// Whatever the bytes, the load ends; the positions, stereo mode and bypass it applies stay
// normalized, a surround class it takes is a valid id, the component state it keeps is within the
// form's limit and what the stream held, and the next arrangement hand-over gives it to the
// component and keeps the component's values normalized.
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void checkNormalized(PluxCtrlPanner& panner) {
    for (int32 tag : {IChannelPanner::kTagPanX, IChannelPanner::kTagPanX2, IChannelPanner::kTagPanLaw,
                      PluxCtrlPanner::kTagBypass, PluxCtrlPanner::kTagStereoPanType}) {
        PluxParamValue* value = panner.findParameterNode(tag);
        if (!value) fuzz::fail("the standard panner lost a parameter");
        const double normalized = value->getNormalizedValue();
        if (!(normalized >= 0. && normalized <= 1.)) fuzz::fail("a parameter outside 0..1");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        installBaseStorage();
        return Plux::registerStandardPanner() && Plux::registerStandardPannerController();
    }();
    if (!registered) fuzz::fail("the standard panner cannot be registered");
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    stream.setByteOrder(size % 2 ? 1 : 0);
    auto* panner = new PluxCtrlPanner;
    {
        CmBinaryArchive archive(&stream, false);
        panner->load(archive);
    }
    checkNormalized(*panner);
    if (!panner->getSurroundClassId().isValid()) fuzz::fail("an invalid surround class");
    if (panner->getPannerType() < 0 || panner->getPannerType() > PluxCtrlPanner::kTypeUpperBound)
        fuzz::fail("a panner type outside the table");
    if (PluxOperator* effect = panner->getEngineOperator())
        effect->setArrangements(ASpeakerArrangement::ofChannels(1), ASpeakerArrangement::ofChannels(2));
    if (panner->hasSavedComponentState()) fuzz::fail("the kept state never reached the component");
    checkNormalized(*panner);
    panner->release();
    return 0;
}
