// The interfaces through which a track connection reaches the mixer, which lies above the model:
//
// - `IMixerChannel`, answered by a mixer channel (a device node) through its queryInterface: its
//   track provider, mixer index, routing state, the track's loop handler, colour controller and
//   channel extension it is lent while its track is active, and the setup hooks a connection
//   calls while it hands its stored settings to a newly allocated channel;
// - `IChannelAllocator`, answered by a device that hands out numbered channels (the mixer):
//   a connection opens an allocation, asks for the channel with its stored number, and gives the
//   channel back when it disconnects.
//
// The model declares them; the mixer's channel and device classes answer them; tests use fakes.
// Both are borrowed from their node: the helpers below answer them without a reference, valid
// for as long as the node lives. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmArchive;
class FAttributes;
class FStream;
class PDeviceNode;
class TrackLoopHandler;

class IMixerChannel : public FUnknown {
public:
    // {5C0E8A31-7D42-4B9E-9F16-2A6B3C8D4E71}
    static constexpr TUID iid = makeTUID(0x5C0E8A31, 0x7D424B9E, 0x9F162A6B, 0x3C8D4E71);

    // Parameters of a channel the track drives or shows: its selection, its monitor switch and
    // its record enable.
    static constexpr int32 kSelectionTag = 4000;
    static constexpr int32 kMonitorTag = 4001;
    static constexpr int32 kRecordEnableTag = 4002;
    // The channel's stream count, which an audio track reads as its record state.
    static constexpr int32 kStreamCountTag = 4003;
    // The names of the monitor switch, the record enable and the mixer index among the channel's
    // values.
    static constexpr const char8* kMonitorName = "monitor";
    static constexpr const char8* kRecordEnableName = "recordEnable";
    static constexpr const char8* kMixerIndexName = "mixerIndex";
    // The message that has a channel connect its engine to values a restore set.
    static constexpr const char8* kUpdateStateMessage = "UpdateState";

    // The object that answers the channel's questions about its track; the channel keeps a
    // reference of its own. Null detaches it.
    virtual void setTrackProvider(FUnknown* provider) = 0;
    virtual void setMixerIndex(int32 index) = 0;
    virtual int32 getMixerIndex() = 0;
    // The routing of the channel's inputs and outputs as an attribute tree.
    virtual bool getRoutingState(FAttributes& out) = 0;
    virtual bool setRoutingState(FAttributes& state) = 0;
    // What the track lends the channel while it is active and coupled with it (borrowed, not
    // counted): its loop handler, its colour controller's interface and its channel extension's
    // interface (null when it has none). The track hands null for each before the coupling ends.
    virtual void setLoopHandler(TrackLoopHandler* handler) = 0;
    virtual void setColorControllerInterface(FUnknown* controller) = 0;
    virtual void setChannelExtensionInterface(FUnknown* extension) = 0;

    // --- setup hooks, called in the connection's order while it connects ---

    // The allocation data the connection kept for the channel (an object stored with the
    // project, often a stream), with the settings that follow it (null when none follow).
    virtual void applyAllocationData(FObject* data, FAttributes* attributes) = 0;
    // The allocation data with an older binary channel setup, rewound by the caller.
    virtual void applyAllocationStream(FObject* data, FStream* stream) = 0;
    // Settings copied from another track (mode 1 or 2 while connecting, 3 while a connected
    // connection restores); false when they do not apply.
    virtual bool restoreDuplicate(FAttributes& attributes, int32 mode) = 0;
    // An older binary channel setup copied from another track.
    virtual bool loadDuplicate(CmArchive& archive, int32 mode) = 0;
    // Completes a restore from copied or template settings.
    virtual void finishRestore() = 0;
    // Back to the settings of a new channel.
    virtual void resetState() = 0;

protected:
    ~IMixerChannel() = default;
};

class IChannelAllocator : public FUnknown {
public:
    // {9A4F2B17-3E6C-4D85-B0A9-71C5E2D83F06}
    static constexpr TUID iid = makeTUID(0x9A4F2B17, 0x3E6C4D85, 0xB0A971C5, 0xE2D83F06);

    virtual void beginAllocation() = 0;
    // The channel with that number, borrowed from the device; null when it cannot be had.
    virtual PDeviceNode* allocateChannel(int32 channel) = 0;
    virtual void releaseChannel(PDeviceNode* channel) = 0;
    virtual void endAllocation() = 0;

protected:
    ~IChannelAllocator() = default;
};

// The node's mixer-channel interface, borrowed; null for a null node or one that is no channel.
IMixerChannel* getMixerChannel(PDeviceNode* node);
// The node's channel allocator, borrowed; null for a null node or one that allocates nothing.
IChannelAllocator* getChannelAllocator(PDeviceNode* node);
