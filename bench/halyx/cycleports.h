// The layer's cycle as its copy benchmarks run it: stand-ins for a server's per-cycle port
// buffers (one block per channel), the shared engine with a client that does nothing, and one
// full cycle of it: client hand-over, capture copied in, playback copied out and the playback
// channels zeroed, as the JACK driver's cycle does it. Shared by bench_halyx and bench_engine.
#pragma once

#include "components/halyx/core/channel.h"
#include "components/halyx/core/channelcopy.h"
#include "components/halyx/core/engine.h"

#include <string>
#include <vector>

namespace halyxbench {

struct NullClient final : halyx::ProcessClient {
    int32 onAudioBlock(int64, int64) override { return 0; }
};

// The server's port buffers of captures + playbacks channels and the layer's channels behind
// them.
class PortIo final : public halyx::CycleIo {
public:
    PortIo(int32 captures, int32 playbacks, int32 frames)
        : frames(frames),
          ports(static_cast<size_t>(captures + playbacks), std::vector<float>(frames, 0.25f)) {
        for (int32 i = 0; i < captures; ++i)
            list[0].emplace_back(new halyx::Channel(0, i, "ch" + std::to_string(i), u"", frames));
        for (int32 i = 0; i < playbacks; ++i)
            list[1].emplace_back(new halyx::Channel(1, i, "ch" + std::to_string(i), u"", frames));
    }
    void readCapture(int32 count) noexcept override {
        for (size_t k = 0; k < list[0].size(); ++k)
            halyx::copyCaptureIn(*list[0][k].get(), ports[k].data(), count);
    }
    void writePlayback(int32 count) noexcept override {
        const size_t n = list[0].size();
        for (size_t k = 0; k < list[1].size(); ++k)
            halyx::copyPlaybackOut(*list[1][k].get(), ports[n + k].data(), count, frames);
    }
    void writeSilence(int32) noexcept override {}

    const int32 frames;
    std::vector<std::vector<float>> ports;
    // Capture channels, playback channels.
    std::vector<halyx::ChannelRef> list[2];
};

// The engine started over a PortIo, with the null client in its slot.
class CopyCycle {
public:
    CopyCycle(int32 captures, int32 playbacks, int32 frames) : io(captures, playbacks, frames) {
        engine.setPlaybackChannels(&io.list[1]);
        engine.getClientSlot().exchange(&client);
        engine.setStarted(true);
    }
    ~CopyCycle() {
        engine.setStarted(false);
        engine.getClientSlot().exchange(nullptr);
    }
    CopyCycle(const CopyCycle&) = delete;
    CopyCycle& operator=(const CopyCycle&) = delete;

    // One cycle of io.frames frames.
    void run() {
        engine.runCycle(io, io.frames, 0, position);
        position += io.frames;
    }

    PortIo io;

private:
    halyx::Engine engine;
    NullClient client;
    int64 position = 0;
};

} // namespace halyxbench
