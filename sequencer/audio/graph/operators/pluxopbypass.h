// `PluxOpBypass`: stands in for a bypassed operator. It takes over the bypassed operator's
// buffers, passes each input speaker that the output also has straight through, silences the
// outputs without such an input, and keeps the bypassed operator's latency with a delay of its
// own, so that switching the bypass does not move the signal in time.
//
// The bypass owns its delay ("bypass delay", also its child node) and its private copy buffers;
// the bypassed operator stays the caller's (no reference is held) and must outlive the bypass.
//
// Construction, `setLatency`, arrangements and the connect pass run on the main thread while the
// engine is suspended; `process` on the block thread (no allocation, lock or I/O).
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <memory>
#include <vector>

class DspBufferKernel;
class PluxOpDelay;

class PluxOpBypass : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpBypass, PluxOperator)

    // Without a bypassed operator and without busses (the registered creator's bypass).
    explicit PluxOpBypass(const String& name = String());
    // Mirrors the busses of bypassed: bus 0 with the speakers common to its input and output
    // first (in the input's order) on both sides, the other busses as they are (an operator
    // without input busses, as an instrument, gives a bypass that silences its outputs); its
    // block size; then setLatency with its latency. A null bypassed operator gives the empty
    // bypass.
    PluxOpBypass(const String& name, PluxOperator* bypassed);
    // The given busses (each list holds ASpeakerArrangement entries; bus 0's common speakers
    // are moved to the front as above), no bypassed operator.
    PluxOpBypass(const String& name, CmContainer* inputArrangements, CmContainer* outputArrangements);
    // Every setting and a delay of its own; private buffers come with its own connect pass.
    PluxOpBypass(const PluxOpBypass& other);
    PluxOpBypass& operator=(const PluxOpBypass&) = delete;
    ~PluxOpBypass() override;

    CmObject* clone() const override { return new PluxOpBypass(*this); }

    // With samples > 0: makes the delay (over the common speakers of bus 0, when there are any)
    // or sets the existing one to samples. With samples <= 0 the delay goes.
    void setLatency(int32 samples);

    PluxOperator* getBypassed() const { return target; }
    PluxOpDelay* getDelay() const { return delay; }
    int32 getCommonChannels() const { return commonChannels; }
    // Channels copied through private buffers in the current ring slot.
    int32 getCopyCount() const;

    // --- operator overrides ---

    // The delay first; then each common speaker's input to its output, silence where the input
    // is not produced (also in place: the buffer then holds what its source left there), and
    // silence on every other wanted output. Always true.
    bool process() override;
    // With a bypassed operator: binds its buffers and flags, speaker by speaker; then takes the
    // private buffers and runs the delay in place over the inputs. True.
    bool connectBuffers() override;
    // The node behaviour, then the delay follows the bypassed operator's latency.
    void endSetup() override;

private:
    // Makes one bus per arrangement of each direction (null: an empty bus). Bus 0 gets the
    // speakers its input and output have in common first, in the input's order, on both sides
    // (none when either direction has no bus); commonChannels follows.
    void setBusses(const std::vector<const ASpeakerArrangement*>& inputs,
                   const std::vector<const ASpeakerArrangement*>& outputs);
    void releaseDelay();

    int32 commonChannels = 0;
    PluxOperator* target = nullptr;
    // Held by the bypass and as its child.
    PluxOpDelay* delay = nullptr;
    // Per ring slot: the private buffers of the copied channels.
    std::vector<std::vector<float*>> copyBuffers;
    std::unique_ptr<DspBufferKernel> kernel;
};
