// What the channel EQ's older-layout harnesses check after a read: every control of the EQ's
// component holds a normalized value in 0..1 (none is NaN), each band's frequency text is a
// finite number within the component's range, and the active state agrees with the bands and
// the bypass (for an EQ that holds the EQ component). The components are registered once, as the start-up
// does.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eqlayoutcheck {

inline void registerOnce() {
    static const bool registered = [] {
        installBaseStorage();
        return ProcessorComponents::registerComponents();
    }();
    if (!registered) fuzz::fail("the processing components cannot be registered");
}

void check(PluxCtrlEQ& eq);

// One input of an older-layout harness: the bytes as the stream, read through a binary archive
// in little-endian order (big-endian when the input's length is odd) by read(eq, archive);
// whatever the bytes, the read ends within the input and the EQ passes check().
template <typename Read> int readLayout(const uint8_t* data, size_t size, Read read) {
    registerOnce();
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    stream.setByteOrder(size % 2 ? 1 : 0);
    auto* eq = new PluxCtrlEQ;
    {
        CmBinaryArchive archive(&stream, false);
        read(*eq, archive);
    }
    if (stream.tell() < 0 || stream.tell() > int64(size)) fuzz::fail("the read left the input");
    check(*eq);
    eq->release();
    return 0;
}

inline void check(PluxCtrlEQ& eq) {
    // A stored state may name a class that does not load: then the EQ holds no EQ component and
    // no controls of its own.
    if (eq.getClassID() != FUID(ProcessorComponents::kEqClass) || !eq.getProcessor() || eq.isMissing()) {
        if (eq.findValue("band1:gain") && eq.getBandParamTags().empty())
            fuzz::fail("a band value without controls");
        return;
    }
    if (eq.getBandParamTags().size() != size_t(PluxCtrlEQ::kControlCount))
        fuzz::fail("the EQ lost its controls");
    for (int32 i = 0; i < PluxCtrlEQ::kControlCount; i++) {
        PluxParamValue* value = eq.findParameterNode(eq.controlTag(i));
        if (!value) fuzz::fail("a control without its value");
        const double normalized = value->getNormalizedValue();
        if (!(normalized >= 0. && normalized <= 1.)) fuzz::fail("a control outside 0..1");
    }
    bool anyOn = false;
    for (int32 b = 1; b <= PluxCtrlEQ::kBandCount; b++) {
        char8 name[16];
        std::snprintf(name, sizeof(name), PluxCtrlEQ::kBandFreqFormat, int(b));
        UValue* freq = eq.findValue(name);
        String text;
        freq->toString(text);
        const double hz = std::strtod(text.text8(), nullptr);
        if (!std::isfinite(hz) || hz < ProcessorComponents::kEqFrequencyMinHz - 0.5 ||
            hz > ProcessorComponents::kEqFrequencyMaxHz + 0.5)
            fuzz::fail("a band frequency outside the component's range");
        std::snprintf(name, sizeof(name), PluxCtrlEQ::kBandOnFormat, int(b));
        anyOn = anyOn || eq.findValue(name)->getValue() != 0;
    }
    PluxParamValue* bypass = eq.getBypassValue();
    const bool active = anyOn && !(bypass && bypass->getValue() != 0);
    if (eq.isInactive() == active) fuzz::fail("the active state disagrees with the bands and the bypass");
}

} // namespace eqlayoutcheck
