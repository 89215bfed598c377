// The freeze exporters: what renders a frozen instrument (or its channels) into files that freeze
// players then play in its place. An instrument exporter is made for a folder and the instrument
// it renders (`IInstrumentFreezeSource`, the instrument slot), whose freeze players it creates,
// one per output, for the files it wrote; a channel exporter for a folder and a list of mixer
// channels. run(start, length, end, flags) renders the range [start, start + length), carrying on
// to end for the tail (seconds); cancelled tells whether the user stopped it.
//
// The renderers belong to the export subsystem, which is not built yet: until it installs its
// maker (`FreezeExporters::install`), the program's exporters answer "render failed" (run false,
// not cancelled). Tests install an exporter of their own.
//
// Main thread: making, running (the renderers hand the work to their own thread) and releasing.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <memory>
#include <vector>

class ASpeakerArrangement;
class AudioStream;
class CmObject;
class FNPath;
class PluxOpFreezePlayer;

class IInstrumentFreezeSource {
public:
    // The instrument's audio outputs and the arrangement of output index (null past them).
    virtual int32 countFreezeOutputs() = 0;
    virtual const ASpeakerArrangement* getFreezeOutputArrangement(int32 index) = 0;
    // A freeze player for output index playing file (the player holds its own reference to the
    // file); the instrument keeps the player. Null for an index past the outputs.
    virtual PluxOpFreezePlayer* createFreezePlayer(int32 index, AudioStream* file) = 0;

protected:
    ~IInstrumentFreezeSource() = default;
};

class IFreezeExporter {
public:
    virtual ~IFreezeExporter() = default;
    virtual bool run(double start, double length, double end, int32 flags) = 0;
    virtual bool wasCancelled() const = 0;
};

class FreezeExporters {
public:
    // What makes the exporters; the export subsystem (or a test) installs it.
    class Maker {
    public:
        virtual std::unique_ptr<IFreezeExporter> makeInstrumentExporter(const FNPath& folder,
                                                                        IInstrumentFreezeSource& source) = 0;
        virtual std::unique_ptr<IFreezeExporter>
        makeChannelExporter(const FNPath& folder, const std::vector<CmObject*>& channels) = 0;

    protected:
        ~Maker() = default;
    };
    // Installs the maker (null removes it); answers the one it replaces.
    static Maker* install(Maker* maker);
    static Maker* installed();

    // The installed maker's exporters, else one that answers "render failed".
    static std::unique_ptr<IFreezeExporter> makeInstrumentExporter(const FNPath& folder,
                                                                   IInstrumentFreezeSource& source);
    static std::unique_ptr<IFreezeExporter> makeChannelExporter(const FNPath& folder,
                                                                const std::vector<CmObject*>& channels);
};
