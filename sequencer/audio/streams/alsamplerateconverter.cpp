#include "sequencer/audio/streams/alsamplerateconverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

constexpr int32 kPhases = ALSampleRateConverter::kPhasesPerSample;

// A frame count from a double: truncated towards zero and kept inside int32 (NaN gives 0).
int32 toFrameCount(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32>::min();
    return static_cast<int32>(value);
}

// Sizing needs two usable rates; without them there is nothing to size for.
bool ratesUsable(double inputRate, double outputRate) {
    return inputRate > 0 && outputRate > 0 && std::isfinite(inputRate) && std::isfinite(outputRate);
}

int32 zeroCrossingsFor(int32 quality) {
    return quality <= 0 ? 16 : 16 << (std::min(quality, ALSampleRateConverter::kMaxQuality) - 1);
}

// The modified Bessel function of the first kind of order zero, by its power series.
double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    double k = 1.0;
    do {
        const double factor = x / 2.0 / k;
        term *= factor * factor;
        sum += term;
        k += 1.0;
    } while (term >= sum * 1e-21);
    return sum;
}

// Interpolation results: integers are truncated towards zero inside their range.
template <class T> float toSampleValue(double value) {
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>(value);
    } else {
        constexpr double lowest = std::numeric_limits<T>::min();
        constexpr double highest = std::numeric_limits<T>::max();
        return static_cast<float>(static_cast<int32>(std::clamp(value, lowest, highest)));
    }
}

// Filter results: 16-bit values saturate and round half away from zero.
template <class T> T toFilterOutput(float sum) {
    if constexpr (std::is_same_v<T, float>) {
        return sum;
    } else {
        if (sum > 32767.0f) return 32767;
        if (sum < -32768.0f) return -32768;
        const double value = sum;
        return static_cast<T>(static_cast<int32>(value < 0 ? value - 0.5 : value + 0.5));
    }
}

} // namespace

ALSampleRateConverter::ALSampleRateConverter(int32 channels, double inputRate, double outputRate,
                                             int32 quality)
    : inputRate(inputRate), outputRate(outputRate) {
    updateRatio();
    setChannelCount(channels);
    setQuality(quality <= 0 ? quality : 3);
}

ALSampleRateConverter::~ALSampleRateConverter() = default;

void ALSampleRateConverter::updateRatio() {
    if (inputRate == 0 || outputRate == 0) {
        ratio = 0.0;
        return;
    }
    const double old = ratio;
    ratio = inputRate / outputRate;
    if (!(ratio >= 0.01 && ratio <= 100.0)) ratio = 0.0;
    if (ratio != 0.0 && isFilterMode() && ratio != old) {
        phaseStep = kPhases * ratio;
        designFilterForRatio();
    }
}

void ALSampleRateConverter::setChannelCount(int32 channels) {
    if (channels != channelCount) {
        lastFrame.assign(channels > 0 ? channels : 0, 0.0f);
        allocateFrameScratch();
        if (isFilterMode()) allocateHistory(channels);
        channelCount = channels;
    }
    reset();
}

void ALSampleRateConverter::setQuality(int32 newQuality) {
    quality = std::min(newQuality, kMaxQuality);
    zeroCrossings = zeroCrossingsFor(quality);
    if (isFilterMode()) {
        allocateHistory(channelCount);
        phaseStep = kPhases * ratio;
        designFilterForRatio();
    }
    reset();
}

void ALSampleRateConverter::reset() {
    if (lastFrame.empty())
        ratio = 0.0;
    else
        std::fill(lastFrame.begin(), lastFrame.end(), 0.0f);
    runStart = 1.0;
    runRatio = 0.0;
    runOutputs = 0;
    framesTaken = 0;
    inputFramesTotal = 0;
    outputFramesTotal = 0;
    if (isFilterMode()) {
        phase = 0.0;
        firstBlock = true;
        kept = 0;
    }
}

void ALSampleRateConverter::designFilterForRatio() {
    designFilter(ratio > 1.0 ? 0.5 / ratio : 0.5);
}

bool ALSampleRateConverter::designFilter(double cutoff) {
    const double i0Beta = besselI0(kaiserBeta);
    const int32 length = kPhases * zeroCrossings;
    filterTable.assign(length + 1, 0.0f);
    filterDeltas.assign(length + 1, 0.0f);

    filterTable[0] = 1.0f;
    const double omega = 2.0 * M_PI * cutoff / kPhases;
    for (int32 i = 1; i <= length; i++) {
        const double x = omega * i;
        filterTable[i] = static_cast<float>(std::sin(x) / x);
    }
    for (int32 i = 1; i <= length; i++) {
        const double r = static_cast<double>(i) / length;
        const double window = besselI0(kaiserBeta * std::sqrt(1.0 - r * r)) / i0Beta;
        filterTable[i] = static_cast<float>(window * filterTable[i]);
    }
    // The taps on whole input samples sum to 1 over both wings: a constant passes unchanged.
    double wholeSamples = 0.0;
    for (int32 k = 1; k <= zeroCrossings; k++) wholeSamples += filterTable[kPhases * k];
    const float gain = static_cast<float>(1.0 / (2.0 * wholeSamples + filterTable[0]));
    for (float& entry : filterTable) entry *= gain;
    for (int32 i = 0; i < length; i++) filterDeltas[i] = filterTable[i + 1] - filterTable[i];
    filterDeltas[length] = -filterTable[length];

    // Row p (0 ... 512) holds the pairs (table, delta) of the entries p + 512k, k < zeroCrossings.
    const size_t rowLength = 2 * static_cast<size_t>(zeroCrossings);
    phaseRows.assign((kPhases + 1) * rowLength, 0.0f);
    for (int32 p = 0; p <= kPhases; p++) {
        float* row = &phaseRows[p * rowLength];
        for (int32 k = 0; k < zeroCrossings; k++) {
            row[2 * k] = filterTable[p + kPhases * k];
            row[2 * k + 1] = filterDeltas[p + kPhases * k];
        }
    }
    return true;
}

void ALSampleRateConverter::allocateHistory(int32 channels) {
    const size_t size = 2 * static_cast<size_t>(zeroCrossings) + capacity + 1;
    history.assign(channels > 0 ? channels : 0, std::vector<float>(size, 0.0f));
    kept = 0;
}

void ALSampleRateConverter::growHistory(int32 frames) {
    capacity = frames + 1024;
    const size_t size = 2 * static_cast<size_t>(zeroCrossings) + capacity + 1;
    for (std::vector<float>& channel : history) {
        // The kept samples carry over: the stream goes on across the larger call.
        std::vector<float> grown(size, 0.0f);
        std::copy_n(channel.begin(), std::min<size_t>(kept, channel.size()), grown.begin());
        channel.swap(grown);
    }
}

void ALSampleRateConverter::allocateFrameScratch() {
    frameScratch.assign(3 * lastFrame.size(), 0.0f);
}

int32 ALSampleRateConverter::processInt16(const int16* input, int16* output, int32 frames, int32 channels,
                                          bool last) {
    return dispatch(input, output, frames, channels, last);
}

int32 ALSampleRateConverter::processFloat(const float* input, float* output, int32 frames, int32 channels,
                                          bool last) {
    return dispatch(input, output, frames, channels, last);
}

int32 ALSampleRateConverter::processUInt8(const uint8* input, uint8* output, int32 frames, int32 channels) {
    if (channels != 1 && channels != 2) return 0;
    return dispatch(input, output, frames, channels, false);
}

template <class T>
int32 ALSampleRateConverter::dispatch(const T* input, T* output, int32 frames, int32 channels, bool last) {
    if (ratio == 0.0 || channels < 1) return 0;
    if (frames < 0 || output == nullptr || (input == nullptr && frames > 0)) return 0;
    if constexpr (std::is_same_v<T, int16>) {
        if (channels > 2 && !isFilterMode()) {
            setQuality(1);
            if (ratio == 0.0) return 0;
        }
    }
    if constexpr (!std::is_same_v<T, uint8>) {
        if (isFilterMode()) {
            const int32 n = channels == 1 ? 1 : channelCount;
            if (n < 1 || history.size() < static_cast<size_t>(n)) return 0;
            return processFilter(input, output, frames, n, last);
        }
    }
    // The mono and stereo members need that many channels of their own state.
    if (channels == 1) return channelCount >= 1 ? processLinear<T, 1>(input, output, frames, 1) : 0;
    if (channels == 2) return channelCount >= 2 ? processLinear<T, 2>(input, output, frames, 2) : 0;
    return channelCount >= 1 ? processLinear<T, 0>(input, output, frames, channelCount) : 0;
}

template <class T, int32 N>
int32 ALSampleRateConverter::processLinear(const T* input, T* output, int32 frames, int32 n) {
    if (frames == 0) return 0;
    const int32 nc = N > 0 ? N : n;
    if (framesTaken == 0) {
        // A new stream: the first output is the first input frame when upsampling, the second
        // otherwise.
        runStart = ratio < 1.0 ? 0.0 : 1.0;
        runRatio = ratio;
        runOutputs = 0;
    } else if (ratio != runRatio) {
        // A changed rate continues from the position of the next output.
        runStart += static_cast<double>(runOutputs) * runRatio;
        runRatio = ratio;
        runOutputs = 0;
    }
    float* current = frameScratch.data();
    float* held = current + nc;
    float* saved = held + nc;
    std::copy_n(input + static_cast<size_t>(frames - 1) * nc, nc, saved);

    // In place, an output that would cover an input frame still to be read waits one step.
    const bool inPlace = static_cast<const void*>(input) == static_cast<const void*>(output);
    bool holding = false;
    int32 written = 0;
    double position = runStart + static_cast<double>(runOutputs) * runRatio;
    int64 frame = static_cast<int64>(std::floor(position));
    while (frame - framesTaken <= frames - 2) {
        const int32 local = static_cast<int32>(frame - framesTaken);
        const double t = position - static_cast<double>(frame);
        const T* b = input + static_cast<size_t>(local + 1) * nc;
        for (int32 ch = 0; ch < nc; ch++) {
            const double a = local < 0 ? static_cast<double>(lastFrame[ch]) : static_cast<double>(b[ch - nc]);
            current[ch] = toSampleValue<T>(a * (1.0 - t) + static_cast<double>(b[ch]) * t);
        }
        runOutputs++;
        position = runStart + static_cast<double>(runOutputs) * runRatio;
        frame = static_cast<int64>(std::floor(position));
        if (holding) {
            for (int32 ch = 0; ch < nc; ch++)
                output[static_cast<size_t>(written - 1) * nc + ch] = static_cast<T>(held[ch]);
            holding = false;
        }
        if (inPlace && written >= frame - framesTaken) {
            std::copy_n(current, nc, held);
            holding = true;
        } else {
            for (int32 ch = 0; ch < nc; ch++)
                output[static_cast<size_t>(written) * nc + ch] = static_cast<T>(current[ch]);
        }
        written++;
    }
    if (holding) {
        for (int32 ch = 0; ch < nc; ch++)
            output[static_cast<size_t>(written - 1) * nc + ch] = static_cast<T>(held[ch]);
    }
    std::copy_n(saved, nc, lastFrame.data());
    framesTaken += frames;
    return written;
}

// One output sample of G channels at once: each channel keeps its own sum in the order of one
// channel alone (the left wing from the centre outwards, then the right wing), so the result is
// that of one channel at a time; the independent sums only let the processor overlap them.
template <int32 G, class T>
void ALSampleRateConverter::filterChannels(const float* left, const float* right, float f, float g,
                                           int32 centre, int32 first, T* frameOut) const {
    const int32 z = zeroCrossings;
    const float* h[G];
    float sum[G];
    for (int32 j = 0; j < G; j++) {
        h[j] = history[first + j].data() + centre;
        sum[j] = 0.0f;
    }
    for (int32 k = 0; k < z; k++) {
        const float coefficient = f * left[2 * k + 1] + left[2 * k];
        for (int32 j = 0; j < G; j++) sum[j] += coefficient * h[j][-k];
    }
    for (int32 k = 0; k < z; k++) {
        const float coefficient = g * right[2 * k + 1] + right[2 * k];
        for (int32 j = 0; j < G; j++) sum[j] += coefficient * h[j][1 + k];
    }
    for (int32 j = 0; j < G; j++) frameOut[first + j] = toFilterOutput<T>(sum[j]);
}

template <class T>
int32 ALSampleRateConverter::processFilter(const T* input, T* output, int32 frames, int32 n, bool last) {
    const int32 z = zeroCrossings;
    // An empty block that does not end the stream changes nothing (the stream has not begun
    // when it comes first).
    if (frames == 0 && !last) return 0;
    const int64 padding = last ? z : 0;
    const int64 needed = frames + padding;
    if (needed > std::numeric_limits<int32>::max() - 2 * static_cast<int64>(z) - 1 - 1024) return 0;
    if (needed > capacity) growHistory(static_cast<int32>(needed));

    inputFramesTotal += frames;
    if (firstBlock) {
        // The history before the stream is its first sample repeated.
        firstBlock = false;
        for (int32 ch = 0; ch < n; ch++)
            std::fill_n(history[ch].begin(), z, frames > 0 ? static_cast<float>(input[ch]) : 0.0f);
        kept = z;
    }
    for (int32 ch = 0; ch < n; ch++) {
        float* h = history[ch].data() + kept;
        for (int32 i = 0; i < frames; i++) h[i] = static_cast<float>(input[static_cast<size_t>(i) * n + ch]);
        if (last) {
            // The end is padded with the stream's last sample (the history holds it when this
            // block brings none).
            const float edge = frames > 0 ? h[frames - 1] : (kept > 0 ? h[-1] : 0.0f);
            std::fill_n(h + frames, z, edge);
        }
    }
    const int32 available = kept + static_cast<int32>(needed);

    int32 produced = 0;
    int32 centre = z;
    const size_t rowLength = 2 * static_cast<size_t>(z);
    // Moves the centre on while the phase has passed whole input samples; false when the
    // samples the next output needs have not arrived yet.
    auto advance = [&]() {
        while (static_cast<int32>(phase) >= kPhases) {
            if (centre + z >= available) return false;
            phase -= kPhases;
            centre++;
        }
        return true;
    };
    if (advance()) {
        while (centre + z < available) {
            const int32 p = static_cast<int32>(phase);
            const float f = static_cast<float>(phase - p);
            const double rest = kPhases - phase;
            const int32 q = static_cast<int32>(rest);
            const float g = static_cast<float>(rest - q);
            const float* left = &phaseRows[p * rowLength];
            const float* right = &phaseRows[q * rowLength];
            T* frameOut = output + static_cast<size_t>(produced) * n;
            int32 ch = 0;
            for (; ch + 4 <= n; ch += 4) filterChannels<4>(left, right, f, g, centre, ch, frameOut);
            for (; ch + 2 <= n; ch += 2) filterChannels<2>(left, right, f, g, centre, ch, frameOut);
            for (; ch < n; ch++) filterChannels<1>(left, right, f, g, centre, ch, frameOut);
            produced++;
            phase += phaseStep;
            if (!advance()) break;
        }
    }
    // Keep the samples from Z before the centre on for the next call.
    const int32 from = centre - z;
    kept = available - from;
    for (int32 ch = 0; ch < n; ch++) {
        float* h = history[ch].data();
        std::memmove(h, h + from, static_cast<size_t>(kept) * sizeof(float));
    }

    const int64 before = outputFramesTotal;
    outputFramesTotal += produced;
    if (last) {
        // The padding never makes the stream longer than its input scaled by the rates.
        const int64 expected =
            static_cast<int64>(outputRate / inputRate * static_cast<double>(inputFramesTotal));
        if (expected < outputFramesTotal) return static_cast<int32>(std::max<int64>(0, expected - before));
    }
    return produced;
}

int32 ALSampleRateConverter::outputFrameCount(int32 frames, double inputRate, double outputRate) {
    if (!ratesUsable(inputRate, outputRate)) return 0;
    return toFrameCount(outputRate / inputRate * frames);
}

int32 ALSampleRateConverter::inputFrameCount(int32 frames, double inputRate, double outputRate) {
    if (!ratesUsable(inputRate, outputRate)) return 0;
    return toFrameCount(inputRate / outputRate * frames);
}

int32 ALSampleRateConverter::maxOutputFrameCount(int32 frames, double inputRate, double outputRate,
                                                 int32 quality) {
    if (!ratesUsable(inputRate, outputRate)) return 0;
    if (quality <= 0) return toFrameCount((frames + 10.0) * outputRate / inputRate);
    // Every constructed converter filters with 64 zero crossings; a longer filter set later
    // pads its last block with more samples, and the bound grows with it.
    const double padding = std::max(64, zeroCrossingsFor(quality));
    return toFrameCount((frames + padding) * outputRate / inputRate + 20.0);
}
