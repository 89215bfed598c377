/*
 * Both make functions ask the installed maker first and otherwise return an exporter whose run
 * fails at once, so callers get a non-null object and learn from run that nothing was rendered.
 */
#include "sequencer/audio/graph/ifreezeexporters.h"

namespace {

// Not owned and not synchronised: a maker must stay alive until another install replaces it.
FreezeExporters::Maker* freezeExporterMaker = nullptr;

// The program's exporter while no renderer is installed: every render fails.
class FailingFreezeExporter : public IFreezeExporter {
public:
    bool run(double, double, double, int32) override { return false; }
    bool wasCancelled() const override { return false; }
};

} // namespace

FreezeExporters::Maker* FreezeExporters::install(Maker* maker) {
    Maker* previous = freezeExporterMaker;
    freezeExporterMaker = maker;
    return previous;
}

FreezeExporters::Maker* FreezeExporters::installed() {
    return freezeExporterMaker;
}

std::unique_ptr<IFreezeExporter> FreezeExporters::makeInstrumentExporter(const FNPath& folder,
                                                                         IInstrumentFreezeSource& source) {
    // A maker that returns null is treated like no maker at all: the inner test fails and control
    // falls through to the failing exporter.
    if (freezeExporterMaker)
        if (std::unique_ptr<IFreezeExporter> made =
                freezeExporterMaker->makeInstrumentExporter(folder, source))
            return made;
    return std::make_unique<FailingFreezeExporter>();
}

std::unique_ptr<IFreezeExporter>
FreezeExporters::makeChannelExporter(const FNPath& folder, const std::vector<CmObject*>& channels) {
    if (freezeExporterMaker)
        if (std::unique_ptr<IFreezeExporter> made =
                freezeExporterMaker->makeChannelExporter(folder, channels))
            return made;
    return std::make_unique<FailingFreezeExporter>();
}
