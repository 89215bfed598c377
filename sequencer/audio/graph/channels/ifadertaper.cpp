// The lookup of the fader taper service by its class id.
#include "sequencer/audio/graph/channels/ifadertaper.h"

#include "sequencer/base/objects/metaclass.h"

FaderTaperRef::FaderTaperRef() {
    ClassFactory* factory = ClassFactory::instance();
    FUnknown* service = factory ? factory->createInstance(IFaderTaper::iid) : nullptr;
    if (!service) return;
    service->queryInterface(IFaderTaper::iid, reinterpret_cast<void**>(&taper));
    service->release();
}

FaderTaperRef::~FaderTaperRef() {
    if (taper) taper->release();
}
