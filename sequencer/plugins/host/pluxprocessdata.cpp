/*
 * Builds and frees the bus tables of one plug-in processor and gives its unconnected channels
 * memory to read from and write into. prepare compares the tables with the component and rebuilds
 * them if they differ; sizeSilentInput provides the silent and discard buffers. Both have to run
 * before the bind methods can point channels at those buffers, and binding has to be repeated
 * after a rebuild or a resize. ownsBuffers decides whether channel memory is freed here and
 * whether binding is allowed.
 */
#include "sequencer/plugins/host/pluxprocessdata.h"

#include <cstdlib>
#include <cstring>

namespace {

int32 sampleBytes(int32 sampleSize) {
    return sampleSize == Plux::kSample64 ? 8 : 4;
}

// The bus count a plug-in reports, taken as 0 when it is negative or beyond what the tables are
// sized for (the plug-in reads the count back from the process data).
int32 boundedBusCount(IPluxComponent* component, int32 direction) {
    int32 count = component ? component->getBusCount(Plux::kAudio, direction) : 0;
    return count < 0 || count > PluxProcessData::kMaxBusses ? 0 : count;
}

// The channel count of a bus; known is false when the plug-in does not answer or answers a count
// no speaker arrangement has.
int32 busChannels(IPluxComponent* component, int32 direction, int32 index, bool& known) {
    Plux::BusInfo info{};
    // The component is not checked here: callers come only with an index below a count from
    // boundedBusCount, which is 0 without a component.
    known = component->getBusInfo(Plux::kAudio, direction, index, &info) == kResultOk;
    if (info.channelCount < 0 || info.channelCount > PluxProcessData::kMaxChannels) known = false;
    return known ? info.channelCount : 0;
}

} // namespace

PluxProcessData::PluxProcessData() : Plux::ProcessData{} {}

PluxProcessData::~PluxProcessData() {
    unprepare();
}

bool PluxProcessData::needsReallocation(IPluxComponent* component, int32 blockSize, int32 sampleSize) const {
    if (ownsBuffers != (blockSize > 0) || symbolicSampleSize != sampleSize) return true;
    if (boundedBusCount(component, Plux::kInput) != numInputs ||
        boundedBusCount(component, Plux::kOutput) != numOutputs)
        return true;
    const Plux::AudioBusBuffers* tables[2] = {inputs, outputs};
    const int32 counts[2] = {numInputs, numOutputs};
    // The loop index doubles as the direction code given to the plug-in, so the inputs must sit at
    // the index equal to kInput.
    for (int32 direction = 0; direction < 2; direction++) {
        for (int32 i = 0; i < counts[direction]; i++) {
            bool known = false;
            int32 channels = busChannels(component, direction, i, known);
            // A bus that gives no usable answer does not force a rebuild, which would only leave
            // it empty.
            if (known && channels != tables[direction][i].numChannels) return true;
        }
    }
    return false;
}

int32 PluxProcessData::createBuffers(IPluxComponent* component, Plux::AudioBusBuffers*& table,
                                     int32 direction, int32 blockSize) {
    table = nullptr;
    int32 count = boundedBusCount(component, direction);
    if (count <= 0) return count;
    table = new Plux::AudioBusBuffers[count]{};
    for (int32 i = 0; i < count; i++) {
        bool known = false;
        int32 channels = busChannels(component, direction, i, known);
        if (!known) continue;
        table[i].numChannels = channels;
        if (channels == 0) continue;
        table[i].channelBuffers32 = new float* [channels] {};
        if (blockSize < 1) continue;
        // The pointer array is typed float for both sample sizes; only the byte count differs. 512
        // samples take 512 * 8 = 4096 bytes with kSample64, otherwise 512 * 4 = 2048.
        size_t bytes = size_t(blockSize) * size_t(sampleBytes(symbolicSampleSize));
        for (int32 c = 0; c < channels; c++)
            table[i].channelBuffers32[c] = static_cast<float*>(std::malloc(bytes));
    }
    return count;
}

void PluxProcessData::destroyBuffers(Plux::AudioBusBuffers*& table, int32& count) {
    if (table) {
        for (int32 i = 0; i < count; i++) {
            Plux::AudioBusBuffers& bus = table[i];
            // Without ownership the pointers belong to the host or to the silent and discard
            // buffers, so only the array that holds them is freed. The loop needs numChannels to
            // be still the count the array was made with.
            if (ownsBuffers && bus.channelBuffers32) {
                for (int32 c = 0; c < bus.numChannels; c++) std::free(bus.channelBuffers32[c]);
            }
            delete[] bus.channelBuffers32;
        }
        delete[] table;
        table = nullptr;
    }
    count = 0;
}

bool PluxProcessData::prepare(IPluxComponent* component, int32 blockSize, int32 sampleSize) {
    if (needsReallocation(component, blockSize, sampleSize)) {
        // The old tables go first, while ownsBuffers still describes them; with the new value in
        // place, host pointers could be freed or owned buffers leaked. symbolicSampleSize is set
        // before createBuffers, which computes its byte counts from it.
        destroyBuffers(inputs, numInputs);
        destroyBuffers(outputs, numOutputs);
        symbolicSampleSize = sampleSize;
        ownsBuffers = blockSize > 0;
        numInputs = createBuffers(component, inputs, Plux::kInput, blockSize);
        numOutputs = createBuffers(component, outputs, Plux::kOutput, blockSize);
        // The rebuilt tables no longer point at the silent buffer.
        silentBound = false;
    } else {
        for (int32 i = 0; i < numInputs; i++) inputs[i].silenceFlags = 0;
        for (int32 i = 0; i < numOutputs; i++) outputs[i].silenceFlags = 0;
    }
    return true;
}

void PluxProcessData::unprepare() {
    destroyBuffers(inputs, numInputs);
    destroyBuffers(outputs, numOutputs);
    ownsBuffers = false;
    std::free(silentInput);
    std::free(discardOutput);
    silentInput = nullptr;
    discardOutput = nullptr;
    silentSamples = 0;
    silentBound = false;
}

bool PluxProcessData::sizeSilentInput(int32 maxSamples, int32 sampleSize) {
    if (maxSamples < 1) return false;
    int32 bytesPerSample = sampleBytes(sampleSize);
    if (silentInput && maxSamples == silentSamples && bytesPerSample == silentSampleBytes) return true;
    // Both new buffers are obtained before anything is changed, so when one fails the old pair and
    // the channels bound to it stay usable.
    void* sized = std::calloc(size_t(maxSamples), size_t(bytesPerSample));
    void* discard = std::calloc(size_t(maxSamples), size_t(bytesPerSample));
    if (!sized || !discard) {
        std::free(sized);
        std::free(discard);
        return false;
    }
    // Channels bound to the old buffers would point at freed memory: they are unbound, and the
    // host binds again before its next call.
    Plux::AudioBusBuffers* tables[2] = {inputs, outputs};
    int32 counts[2] = {numInputs, numOutputs};
    for (int32 d = 0; d < 2; d++) {
        for (int32 i = 0; i < counts[d]; i++) {
            Plux::AudioBusBuffers& bus = tables[d][i];
            for (int32 c = 0; bus.channelBuffers32 && c < bus.numChannels; c++) {
                void* channel = bus.channelBuffers32[c];
                // Only pointers to the two old buffers are cleared; those the host filled in stay.
                // The comparison must come before the frees below.
                if (channel && (channel == silentInput || channel == discardOutput))
                    bus.channelBuffers32[c] = nullptr;
            }
        }
    }
    silentBound = false;
    std::free(silentInput);
    std::free(discardOutput);
    silentInput = sized;
    discardOutput = discard;
    silentSamples = maxSamples;
    silentSampleBytes = bytesPerSample;
    return true;
}

bool PluxProcessData::bindSilentInput(int32 bus, int32 channel) {
    // A channel with a sample buffer of this record's own keeps it.
    if (!silentInput || ownsBuffers || bus < 0 || bus >= numInputs) return false;
    Plux::AudioBusBuffers& entry = inputs[bus];
    if (channel < 0 || channel >= entry.numChannels || !entry.channelBuffers32) return false;
    entry.channelBuffers32[channel] = static_cast<float*>(silentInput);
    entry.silenceFlags |= uint64(1) << (channel % 32);
    silentBound = true;
    return true;
}

bool PluxProcessData::bindDiscardOutput(int32 bus, int32 channel) {
    // Unlike bindSilentInput, this sets no silence bit and no bound flag, so the discard buffer is
    // not cleared between calls.
    if (!discardOutput || ownsBuffers || bus < 0 || bus >= numOutputs) return false;
    Plux::AudioBusBuffers& entry = outputs[bus];
    if (channel < 0 || channel >= entry.numChannels || !entry.channelBuffers32) return false;
    entry.channelBuffers32[channel] = static_cast<float*>(discardOutput);
    return true;
}

void PluxProcessData::clearBoundSilentInput(int32 numSamples) {
    if (!silentBound || !silentInput || numSamples <= 0) return;
    // A longer block is cut to the buffer: with 1024 samples of 4 bytes, a call for 2000 clears
    // 1024 * 4 = 4096 bytes.
    if (numSamples > silentSamples) numSamples = silentSamples;
    std::memset(silentInput, 0, size_t(numSamples) * size_t(silentSampleBytes));
}
