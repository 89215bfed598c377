// Seeds of the channel processors' stored form harness (processorcontrollers_fuzz.cpp), written
// by the controllers' own attribute writers: the input filter and the compressor at their
// defaults and with their controls moved. The first byte of a seed picks the controller (0 input
// filter, 1 compressor), the rest is the attribute tree in its binary archive form. Included by
// the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/plugins/device/pluxparamvalue.h"

#include <string>

namespace processorcontrollerseeds {

// The controller of kind which (0 input filter, 1 compressor) over the process-wide registry.
inline PluxCtrlInternalEffect* makeController(int which) {
    if (which == 0) return new PluxCtrlInputFilter;
    return new PluxCtrlCompressor;
}

// The tree the controller stores, in its binary archive form.
inline std::string storedForm(PluxCtrlInternalEffect& device) {
    auto* tree = new FAttributes;
    device.storeAttributes(*tree);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree->save(writer);
    }
    tree->release();
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// Every plug-in value of the device moved, and the processor given the moves as a block would.
inline void moveValues(PluxCtrlInternalEffect& device) {
    int32 step = 0;
    for (PluxParamValue* value : device.getAllParamValues()) {
        if (value->isReadOnly()) continue;
        value->setNormalizedValue(double(++step % 5) / 4.);
        value->valueEdited();
    }
    if (PluxOpEffect* effect = device.getEngineOperator()) effect->flushParameters();
}

template <typename Seed> void write(Seed seed) {
    installBaseStorage();
    ProcessorComponents::registerComponents();
    const char* names[2] = {"inputfilter", "compressor"};
    for (int which = 0; which < 2; ++which) {
        PluxCtrlInternalEffect* device = makeController(which);
        seed("processorcontrollers", std::string(names[which]) + "-default",
             std::string(1, char(which)) + storedForm(*device));
        moveValues(*device);
        seed("processorcontrollers", std::string(names[which]) + "-moved",
             std::string(1, char(which)) + storedForm(*device));
        device->release();
    }
}

} // namespace processorcontrollerseeds
