// One hardware channel of a driver: its stable name, its display name and its sample buffer.
//
// Reference counted (addRef/release, atomic): the driver holds one reference per channel in
// its lists, and the interface object handed to the program holds another, so a buffer
// pointer bound by the engine stays valid as long as anyone holds the channel. The buffer is
// 64-byte aligned, zeroed when allocated, and only ever grows: a larger capacity allocates a
// new buffer and keeps the old ones until the channel is destroyed.
//
// Threads: names, capacity and activity are changed on non-realtime threads while no cycle
// runs (activity also while one runs); the audio thread reads the buffer and the activity
// flag and calls clearIfDeactivated. The display name may change on one non-realtime thread
// (a JACK reset on the notify thread) while the main thread reads it, so it is copied in and
// out under its own lock, which the audio thread never takes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "sequencer/base/objects/ftypes.h"

namespace halyx {

enum Direction : int32 {
    kCapture = 0,  // the device's output ports: sources the program records from
    kPlayback = 1, // the device's input ports: what the program plays
};

class Channel {
public:
    Channel(int32 direction, int32 index, std::string name, std::u16string displayName, int32 capacity);
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    void addRef() noexcept { refCount.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept;

    int32 getDirection() const { return direction; }
    int32 getIndex() const { return index; }
    const std::string& getName() const { return name; }
    std::u16string getDisplayName() const;
    void setDisplayName(std::u16string text);

    float* getBuffer() const noexcept { return buffer.load(std::memory_order_acquire); }
    int32 getCapacity() const noexcept { return capacity.load(std::memory_order_acquire); }
    // Non-realtime thread, no cycle running. Returns false when memory ran out.
    bool ensureCapacity(int32 frames);

    void setActive(bool on) noexcept;
    bool isActive() const noexcept { return active.load(std::memory_order_acquire); }
    // Audio thread: an inactive channel is zeroed once, so the engine never reads stale audio
    // from a capture channel and a playback channel made active again starts from silence.
    void clearIfDeactivated() noexcept;

private:
    ~Channel();

    std::atomic<int32> refCount{1};
    const int32 direction;
    const int32 index;
    const std::string name;
    mutable std::mutex displayNameLock;
    std::u16string displayName;
    std::atomic<float*> buffer{nullptr};
    std::atomic<int32> capacity{0};
    std::atomic<bool> active{true};
    std::atomic<bool> clearPending{false};
    std::vector<float*> allocations;
};

// Owning pointer over one channel reference.
class ChannelRef {
public:
    ChannelRef() = default;
    // Adopts a reference the caller already holds.
    explicit ChannelRef(Channel* adopted) : channel(adopted) {}
    ChannelRef(const ChannelRef& other) : channel(other.channel) {
        if (channel) channel->addRef();
    }
    ChannelRef(ChannelRef&& other) noexcept : channel(other.channel) { other.channel = nullptr; }
    ChannelRef& operator=(ChannelRef other) noexcept {
        std::swap(channel, other.channel);
        return *this;
    }
    ~ChannelRef() {
        if (channel) channel->release();
    }
    Channel* get() const { return channel; }
    Channel* operator->() const { return channel; }
    explicit operator bool() const { return channel != nullptr; }

private:
    Channel* channel = nullptr;
};

} // namespace halyx
